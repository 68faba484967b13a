#include "CProcessor.h"

#include <cstring>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFileParser.h"
#include "CManager.h"
#include "Log.h"
#include "NvParameterActivity.h"

namespace NvParameters {

namespace {
constexpr const char* PROCESSOR_LOG_PATH = "base/src/NvParameters/CProcessor";

// Marks a parameter load for the duration of a file, as the NV load does, and
// leaves the mark as it found it (a file applied inside a load keeps it).
class CLoadRunning
{
public:
    CLoadRunning() : m_idle_before(IsNoLoadOrSaveRunning()) { SetNoLoadOrSaveRunning(false); }
    ~CLoadRunning() { SetNoLoadOrSaveRunning(m_idle_before); }
    CLoadRunning(const CLoadRunning&) = delete;
    CLoadRunning& operator=(const CLoadRunning&) = delete;

private:
    bool m_idle_before;
};
}  // namespace

EStatus CProcessor::Process(CFileParser& parser)
{
    if (parser.AtEnd()) {
        return STATUS_SUCCESS;
    }
    CLoadRunning load;
    return ProcessLines(parser);
}

EStatus CProcessor::ProcessLines(CFileParser& parser)
{
    EStatus first_failure = STATUS_SUCCESS;
    do {
        const char* line = nullptr;
        EStatus status = parser.ReadLine(line);
        if (status != STATUS_SUCCESS) {
            // The rest of the data is no whole line; it is not applied.
            if (m_failure_observer) {
                m_failure_observer(status, std::string());
            }
            return first_failure != STATUS_SUCCESS ? first_failure : status;
        }
        if (line[0] == '\0' || line[0] == '#') {
            continue;
        }
        bool version_line = false;
        status = ApplyLine(line, version_line);
        if (status == STATUS_SUCCESS) {
            continue;
        }
        if (m_failure_observer) {
            m_failure_observer(status, line);
        }
        if (first_failure == STATUS_SUCCESS) {
            first_failure = status;
        }
        // A listing of another NV version is not applied at all.
        if (version_line) {
            return first_failure;
        }
    } while (!parser.AtEnd());
    return first_failure;
}

EStatus CProcessor::ApplyLine(const char* line, bool& version_line)
{
    CCommandRequest request;
    m_context.SetLine(line);
    m_context.reply = &m_context.null_buffer;
    m_context.command = nullptr;
    m_context.handler = nullptr;
    m_context.found = false;
    m_context.argument_count = 0;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(line));
    EStatus status = m_service.ParseLine(request, m_context);
    if (status == STATUS_SUCCESS) {
        version_line = m_context.command != nullptr && m_context.command->GetId() == CManager::ID_NVVER;
        status = m_service.CheckAccessAndDispatch(request, length, m_context);
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PROCESSOR_LOG_PATH, Log::Thread, Log::Warning, "Failed converting command %s, status %d", line,
                static_cast<int>(status));
        return status;
    }
    if (request.id == 0) {
        return STATUS_SUCCESS;
    }
    m_instance = m_context.command->GetInstance();
    CCommand* command = m_service.GetCommandList()->GetCommandInstance(request.id, m_instance);
    status = command != nullptr ? command->Execute(request) : CmdStatus::NotFound;
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PROCESSOR_LOG_PATH, Log::Thread, Log::Warning, "Failed setting command %s, status %d", line,
                static_cast<int>(status));
    }
    return status;
}

}  // namespace NvParameters
