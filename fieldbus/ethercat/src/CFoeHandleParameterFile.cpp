#include "CFoeHandleParameterFile.h"

#include "CProcessor.h"
#include "CStatusMessage.h"
#include "CStringCharBuf.h"
#include "CmdStatus.h"
#include "Log.h"

namespace EtherCat {

namespace {
constexpr const char* TEXT_INVALID_FILE = "Invalid parameter file, status=%d";
constexpr const char* FOE_HANDLE_PARAMETER_FILE_TEXT_FINISHED = "Finished processing file";
constexpr const char* TEXT_FAILED = "Failed processing parameter file: %s";
constexpr const char* ERROR_INVALID_FILE = "Invalid parameter file.";
constexpr EStatus STATUS_INCOMPLETE = CmdStatus::NvFileIncomplete;
}  // namespace

std::uint32_t CFoeHandleParameterFile::Begin()
{
    Reset();
    return 0;
}

void CFoeHandleParameterFile::Close()
{
    Reset();
}

void CFoeHandleParameterFile::Reset()
{
    m_parser.Reset();
    m_header_found = false;
    ClearError();
}

void CFoeHandleParameterFile::Write(const std::uint8_t* data, std::uint32_t length)
{
    // A refused file takes no more data (its error is reported once).
    if (HasError()) {
        return;
    }
    if (data != nullptr) {
        m_parser.Append(data, length);
    }
    if (!m_header_found) {
        const EStatus status = m_parser.CheckHeader();
        if (status == STATUS_INCOMPLETE) {
            return;
        }
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, TEXT_INVALID_FILE, static_cast<int>(status));
            SetError(ERROR_INVALID_FILE, ERROR_INVALID_PARAMETER_FILE);
            return;
        }
        m_header_found = true;
    }
    m_result_text.clear();
    EStatus status = STATUS_SUCCESS;
    if (m_service != nullptr) {
        CStringCharBuf reply(REPLY_CAPACITY);
        NvParameters::CProcessor processor(*m_service, &reply);
        status = processor.Process(m_parser);
        if (status != STATUS_SUCCESS && status != STATUS_INCOMPLETE) {
            m_result_text = reply.GetCollected();
            m_result_text += reply.GetView();
            m_result_text += ": ";
            m_result_text += CStatusMessage::GetText(status);
        }
    }
    if (m_service != nullptr && (status == STATUS_SUCCESS || status == STATUS_INCOMPLETE)) {
        VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, FOE_HANDLE_PARAMETER_FILE_TEXT_FINISHED);
        return;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_FAILED, m_result_text.c_str());
    SetError(m_result_text, ERROR_PROCESSING_FAILED);
}

}  // namespace EtherCat
