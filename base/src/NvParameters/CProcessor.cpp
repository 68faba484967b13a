#include "CProcessor.h"

#include <cstring>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFileParser.h"
#include "Log.h"

namespace NvParameters {

namespace {
constexpr const char* LOG_PATH = "base/src/NvParameters/CProcessor";
constexpr EStatus STATUS_COMMAND_NOT_FOUND = 85;
}  // namespace

EStatus CProcessor::Process(CFileParser& parser)
{
    if (parser.AtEnd()) {
        return STATUS_SUCCESS;
    }
    do {
        const char* line = nullptr;
        EStatus status = parser.ReadLine(line);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (line[0] == '\0' || line[0] == '#') {
            continue;
        }
        status = ApplyLine(line);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    } while (!parser.AtEnd());
    return STATUS_SUCCESS;
}

EStatus CProcessor::ApplyLine(const char* line)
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
        status = m_service.CheckAccessAndDispatch(request, length, m_context);
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Warning, "Failed converting command %s, status %d", line,
                static_cast<int>(status));
        return status;
    }
    if (request.id == 0) {
        return STATUS_SUCCESS;
    }
    m_instance = m_context.command->GetInstance();
    CCommand* command = m_service.GetCommandList()->GetCommandInstance(request.id, m_instance);
    status = command != nullptr ? command->Execute(request) : STATUS_COMMAND_NOT_FOUND;
    if (status != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Warning, "Failed setting command %s, status %d", line,
                static_cast<int>(status));
    }
    return status;
}

}  // namespace NvParameters
