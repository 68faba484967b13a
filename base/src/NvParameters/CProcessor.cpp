#include "CProcessor.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFileParser.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "CManager.h"
#include "CSave.h"
#include "KeywordListing.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "SecretWords.h"
#include "ServiceFormatting.h"

namespace NvParameters {

namespace {
constexpr const char* PROCESSOR_LOG_PATH = "base/src/NvParameters/CProcessor";
}  // namespace

EStatus CProcessor::Process(CFileParser& parser)
{
    std::vector<std::string> header_lines = parser.TakeHeaderLines();
    if (parser.AtEnd() && header_lines.empty()) {
        return STATUS_SUCCESS;
    }
    CLoadRunning load;
    return ProcessLines(parser, std::move(header_lines));
}

EStatus CProcessor::ProcessLines(CFileParser& parser, std::vector<std::string> header_lines)
{
    std::vector<SFileLine> lines;
    const auto take = [&lines](std::string text) {
        if (!text.empty() && text[0] != '#') {
            lines.emplace_back();
            lines.back().text = std::move(text);
        }
    };
    for (std::string& text : header_lines) {
        take(std::move(text));
    }
    EStatus tail = STATUS_SUCCESS;
    while (!parser.AtEnd()) {
        const char* line = nullptr;
        const EStatus status = parser.ReadLine(line);
        if (status != STATUS_SUCCESS) {
            // The rest of the data is no whole line; it is not applied.
            tail = status;
            break;
        }
        take(line);
    }

    for (SFileLine& line : lines) {
        Describe(line);
    }
    // A listing of another NV version is not applied at all: the version
    // lines are applied before any other line, wherever the file holds them.
    for (SFileLine& line : lines) {
        if (line.version_line) {
            ApplyFileLine(line);
            if (line.status != STATUS_SUCCESS) {
                return Report(lines, STATUS_SUCCESS);
            }
        }
    }
    // An action line runs once, where the file puts it: after the lines
    // before it have taken effect (a DRV.NVSAVE saves what they set, a
    // DRV.RSTVAR resets it) and before the lines after it.
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !lines[i].action) {
            continue;
        }
        LoadLines(lines, begin, i);
        if (i < lines.size()) {
            ApplyFileLine(lines[i]);
        }
        begin = i + 1;
    }
    return Report(lines, tail);
}

void CProcessor::LoadLines(std::vector<SFileLine>& lines, std::size_t begin, std::size_t end)
{
    bool any = false;
    for (std::size_t i = begin; i < end && !any; ++i) {
        any = !lines[i].version_line;
    }
    if (!any) {
        return;
    }
    // Every pass types every line in file order; a pass that leaves the
    // saved state as it found it ends the load: another would do the same.
    CCommandList& list = *m_service.GetCommandList();
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    CSave::CollectSavedState(m_service, list, before, value);
    for (std::uint32_t pass = 0; pass < MAX_PASSES; ++pass) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!lines[i].version_line && !(lines[i].kept.has_value() && StillKept(lines[i]))) {
                ApplyFileLine(lines[i]);
            }
        }
        CSave::CollectSavedState(m_service, list, after, value);
        if (after == before) {
            break;
        }
        before.swap(after);
    }
}

EStatus CProcessor::ParseLine(const char* line, CCommandRequest& request)
{
    m_context.SetLine(line);
    m_line_reply.Clear();
    m_context.reply = m_reply != nullptr ? static_cast<CCharBuf*>(&m_line_reply) : &m_context.null_buffer;
    return m_service.ParseLine(request, m_context);
}

void CProcessor::Describe(SFileLine& line)
{
    CCommandRequest request;
    if (ParseLine(line.text.c_str(), request) != STATUS_SUCCESS || m_context.command == nullptr) {
        return;
    }
    CCommand& command = *m_context.command;
    line.command = &command;
    line.version_line = command.GetId() == CManager::ID_NVVER;
    line.action = !line.version_line &&
                  (command.GetFlags() & (ATT_INFO | ATT_ACTION | ATT_REGISTER | ATT_WRITEONLY)) != 0;
}

bool CProcessor::RefusesValueOnly(EStatus status)
{
    return status == CmdStatus::ReadOnly || status == CmdStatus::AboveMaximum || status == CmdStatus::BelowMinimum ||
           status == CmdStatus::OutOfDataRange;
}

bool CProcessor::StillKept(const SFileLine& line)
{
    std::uint8_t stored_type = 0;
    std::vector<std::uint8_t> held;
    return line.command != nullptr && line.command->IsNvCandidate() &&
           CSave::SerializeValue(*line.command, stored_type, held) == STATUS_SUCCESS && held == *line.kept;
}

bool CProcessor::HoldsLineValue(CCommandRequest& request)
{
    if (m_context.command == nullptr || m_context.argument_count != 1) {
        return false;
    }
    CCommand& command = *m_context.command;
    if (!command.IsNvCandidate() || m_service.CheckRoleAccess(command) != STATUS_SUCCESS) {
        return false;
    }
    // The line's values as the interpreter takes them for a write, compared
    // with the values held in the same form and the units in force.
    const std::uint64_t flags = command.GetFlags();
    const bool text = (flags & ATT_STRING) != 0;
    if ((flags & ATT_ARRAY) != 0) {
        if (m_service.ParseArrayArguments(m_context, request) != STATUS_SUCCESS || m_context.array_values.empty()) {
            return false;
        }
        for (std::size_t k = 0; k < m_context.array_values.size(); ++k) {
            std::uint64_t held = 0;
            if (command.GetValue(held, request.argument + k) != STATUS_SUCCESS ||
                (text ? m_context.array_texts[k] != ServiceFormat::TextOf(held) : held != m_context.array_values[k])) {
                return false;
            }
        }
        return true;
    }
    if (text) {
        std::string held;
        return FormatKeywordValue(command, std::nullopt, held) == STATUS_SUCCESS && held == m_context.tokens[1];
    }
    std::uint64_t held = 0;
    return m_service.ConvertValueText(m_context.tokens[1].c_str(), m_context, request) == STATUS_SUCCESS &&
           command.GetListedValue(held) == STATUS_SUCCESS && held == request.value;
}

EStatus CProcessor::Report(const std::vector<SFileLine>& lines, EStatus tail)
{
    EStatus first_failure = STATUS_SUCCESS;
    for (const SFileLine& line : lines) {
        if (line.status == STATUS_SUCCESS) {
            continue;
        }
        // The text of the step that refused the line's last application.
        const std::string shown = SecretWords::Masked(m_service.GetCommandList(), line.text);
        VRX_LOG(PROCESSOR_LOG_PATH, Log::Thread, Log::Warning,
                line.executed ? TEXT_FAILED_SETTING : TEXT_FAILED_CONVERTING, shown.c_str(),
                static_cast<int>(line.status));
        if (m_failure_observer) {
            m_failure_observer(line.status, shown);
        }
        if (first_failure == STATUS_SUCCESS) {
            first_failure = line.status;
            if (m_reply != nullptr) {
                *m_reply << line.reply;
            }
        }
    }
    if (tail != STATUS_SUCCESS && m_failure_observer) {
        m_failure_observer(tail, std::string());
    }
    return first_failure != STATUS_SUCCESS ? first_failure : tail;
}

void CProcessor::ApplyFileLine(SFileLine& line)
{
    CCommandRequest request;
    EStatus status = ParseLine(line.text.c_str(), request);
    if (status == STATUS_SUCCESS) {
        TakeEmptyText(m_context);
        status = m_service.CheckAccessAndDispatch(request, static_cast<std::uint32_t>(line.text.size()), m_context);
    }
    // The handlers of action and information keywords leave the execution
    // to the caller.
    if (status == STATUS_SUCCESS && request.id != 0) {
        CCommand* command = m_service.GetCommandList()->GetCommandInstance(request.id, m_context.command->GetInstance());
        if (command == nullptr) {
            status = CmdStatus::NotFound;
        } else {
            m_context.executed = true;
            status = command->Execute(request);
        }
    }
    // The interpreter counts a line that reaches its keyword as a client's
    // access, whatever the keyword answers.
    line.executed = m_context.executed;
    if (line.executed) {
        m_context.command->MarkAccessed();
    }
    if (m_reply != nullptr) {
        line.reply = m_line_reply.GetCollected();
        line.reply += m_line_reply.GetView();
    }
    line.kept.reset();
    if (status != STATUS_SUCCESS && HoldsLineValue(request)) {
        // A refusal of the value alone stored nothing: the keyword held the
        // line's value already. Any other refusal stored it anyway.
        std::uint8_t stored_type = 0;
        std::vector<std::uint8_t> held;
        if (RefusesValueOnly(status)) {
            status = STATUS_SUCCESS;
        } else if (CSave::SerializeValue(*m_context.command, stored_type, held) == STATUS_SUCCESS) {
            line.kept = std::move(held);
        }
    }
    line.status = status;
}

void CProcessor::TakeEmptyText(CService::CommandContext& context)
{
    if (context.command == nullptr || context.argument_count != 0) {
        return;
    }
    if (context.command->GetDataType() == DataType::Text && context.command->IsNvCandidate()) {
        context.argument_count = 1;
        context.tokens[1].clear();
    }
}

}  // namespace NvParameters
