#include "CFoeHandleParameterFile.h"

#include <cstring>

#include "CCommand.h"
#include "CCommandList.h"
#include "CService.h"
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
        std::string reply;
        status = RunLines(reply);
        if (status != STATUS_SUCCESS && status != STATUS_INCOMPLETE) {
            m_result_text = reply + ": " + CStatusMessage::GetText(status);
        }
    }
    if (m_service != nullptr && (status == STATUS_SUCCESS || status == STATUS_INCOMPLETE)) {
        VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, FOE_HANDLE_PARAMETER_FILE_TEXT_FINISHED);
        return;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_FAILED, m_result_text.c_str());
    SetError(m_result_text, ERROR_PROCESSING_FAILED);
}

EStatus CFoeHandleParameterFile::RunLines(std::string& reply)
{
    CService::CommandContext context;
    CStringCharBuf reply_buffer(REPLY_CAPACITY);
    while (!m_parser.AtEnd()) {
        const char* line = nullptr;
        EStatus status = m_parser.ReadLine(line);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (line[0] == '\0' || line[0] == '#') {
            continue;
        }
        reply_buffer.Clear();
        CCommandRequest request;
        context.SetLine(line);
        context.reply = &reply_buffer;
        context.command = nullptr;
        context.handler = nullptr;
        context.found = false;
        context.argument_count = 0;
        status = m_service->ParseLine(request, context);
        if (status == STATUS_SUCCESS) {
            status = m_service->CheckAccessAndDispatch(request, static_cast<std::uint32_t>(std::strlen(line)),
                                                       context);
        }
        if (status == STATUS_SUCCESS && request.id != 0) {
            CCommand* command =
                m_service->GetCommandList()->GetCommandInstance(request.id, context.command->GetInstance());
            status = command != nullptr ? command->Execute(request) : CmdStatus::DataNotFound;
        }
        if (status != STATUS_SUCCESS) {
            reply = reply_buffer.GetCollected() + std::string(reply_buffer.GetView());
            return status;
        }
    }
    return STATUS_INCOMPLETE;
}

}  // namespace EtherCat
