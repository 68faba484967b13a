#include "CProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFileParser.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "CManager.h"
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
            line.status = ApplyFileLine(line);
            if (line.status != STATUS_SUCCESS) {
                return Report(lines, lines.size(), STATUS_SUCCESS);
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
            lines[i].status = ApplyFileLine(lines[i]);
        }
        begin = i + 1;
    }
    return Report(lines, lines.size(), tail);
}

void CProcessor::LoadLines(std::vector<SFileLine>& lines, std::size_t begin, std::size_t end)
{
    const auto value_line = [](const SFileLine& line) {
        return line.command != nullptr && !line.values.empty() && !line.version_line;
    };
    // Of several lines for one keyword or element the last one counts, as
    // in one pass in file order; the earlier ones are applied in the first
    // pass only. A scalar is keyed by its keyword alone (element -1).
    std::set<std::pair<const CCommand*, std::int32_t>> set_later;
    for (std::size_t i = end; i-- > begin;) {
        SFileLine& line = lines[i];
        if (!value_line(line)) {
            continue;
        }
        bool all_later = true;
        for (std::size_t k = 0; k < line.values.size(); ++k) {
            const std::int32_t element = line.element.has_value() ? static_cast<std::int32_t>(*line.element + k) : -1;
            all_later = !set_later.emplace(line.command, element).second && all_later;
        }
        line.superseded = all_later;
    }
    // Every pass goes through the lines in file order. The first pass
    // writes every line, as typing the lines would, with every effect a
    // write has (a write at the value a keyword holds included); a line that
    // writes no value (a read, an unknown keyword) runs in it only. The
    // later ones apply the value lines again in the units and limits all of
    // them have set: a line whose write stored nothing (once another line
    // was written since), whose value converts otherwise now, or whose
    // keyword no longer holds what its write stored (or reads it otherwise),
    // is written again, and each line answers as its last write did; an
    // earlier line for what later lines set is applied in the first pass
    // only. A pass that leaves every value line
    // as the pass before left it ends the load: another would do the same.
    std::vector<SHeldValue> before;
    std::vector<SHeldValue> after;
    std::vector<SHeldValue> held;
    // Value lines written with success so far: a line whose write failed
    // and stored nothing is written again only after another line was
    // written, which may let it through; its failure's effects (a log line)
    // are not repeated for nothing.
    std::uint64_t written = 0;
    for (std::uint32_t pass = 0; pass < MAX_PASSES; ++pass) {
        for (std::size_t i = begin; i < end; ++i) {
            SFileLine& line = lines[i];
            if (line.version_line || (pass > 0 && (line.superseded || !value_line(line)))) {
                continue;
            }
            if (!value_line(line)) {
                line.status = ApplyFileLine(line);
                continue;
            }
            ReadHeldValues(line, held);
            if (pass > 0 && (line.stored.has_value() ? held == *line.stored && Readable(held)
                                                     : line.written_before == written)) {
                continue;
            }
            if (WriteValueLine(line, held)) {
                ++written;
            }
            line.written_before = written;
        }
        after.clear();
        for (std::size_t i = begin; i < end; ++i) {
            if (value_line(lines[i]) && !lines[i].superseded) {
                ReadHeldValues(lines[i], held);
                after.insert(after.end(), held.begin(), held.end());
            }
        }
        if (after.empty() || (pass > 0 && after == before)) {
            break;
        }
        before.swap(after);
    }
}

bool CProcessor::WriteValueLine(SFileLine& line, std::vector<SHeldValue>& held)
{
    line.status = ApplyFileLine(line);
    const bool written = line.status == STATUS_SUCCESS;
    std::vector<SHeldValue> now;
    ReadHeldValues(line, now);
    // A refused write that stored the line's value anyway answers its
    // failure, and is not written again while its keyword holds that value
    // (a write at the value held may be taken). So does one that failed at
    // what the write does where the keyword held the value already (a log
    // the card refuses, equal compare modulo boundaries). Only a refusal of
    // the value itself, which stored nothing where the keyword holds the
    // line's value already, lost nothing (a motor value locked by the
    // auto-set that the listing carries, say, or a position shown in a
    // modulo range above the limit writes are checked against).
    bool holds = line.status == STATUS_SUCCESS;
    if (!holds) {
        holds = HoldsLineValue(line);
        line.stored_while_refused = line.stored_while_refused || (holds && now != held);
        if (holds && !line.stored_while_refused && RefusesValueOnly(line.status)) {
            line.status = STATUS_SUCCESS;
        }
    }
    if (holds) {
        line.stored = std::move(now);
    } else {
        line.stored.reset();
    }
    return written;
}

EStatus CProcessor::ParseLine(const char* line, CCommandRequest& request)
{
    m_context.SetLine(line);
    m_line_reply.Clear();
    m_context.reply = m_reply != nullptr ? static_cast<CCharBuf*>(&m_line_reply) : &m_context.null_buffer;
    m_context.command = nullptr;
    m_context.handler = nullptr;
    m_context.found = false;
    m_context.argument_count = 0;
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
    const std::uint64_t flags = command.GetFlags();
    if ((flags & (ATT_INFO | ATT_ACTION | ATT_REGISTER | ATT_WRITEONLY)) != 0) {
        line.action = !line.version_line;
        return;
    }
    const bool number = (flags & ATT_STRING) == 0;
    if ((flags & ATT_ARRAY) != 0) {
        // The interpreter's reading of an array line: the element after any
        // number of blanks, then one value per further word.
        if (m_context.argument_count != 1 || m_service.ParseArrayArguments(m_context, request) != STATUS_SUCCESS) {
            return;
        }
        line.element = static_cast<std::uint16_t>(request.argument);
        line.values = m_context.array_texts;
        if (number) {
            line.user_values = m_context.array_values;
        }
        return;
    }
    TakeEmptyText(m_context);
    if (m_context.argument_count == 1) {
        line.values.push_back(m_context.tokens[1]);
        if (number && m_service.ConvertValueText(m_context.tokens[1].c_str(), m_context, request) == STATUS_SUCCESS) {
            line.user_values.push_back(request.value);
        }
    }
}

bool CProcessor::RefusesValueOnly(EStatus status)
{
    return status == CmdStatus::ReadOnly || status == CmdStatus::AboveMaximum || status == CmdStatus::BelowMinimum ||
           status == CmdStatus::OutOfDataRange;
}

bool CProcessor::Readable(const std::vector<SHeldValue>& held)
{
    return std::ranges::all_of(held, [](const SHeldValue& value) { return value.status == STATUS_SUCCESS; });
}

bool CProcessor::HoldsLineValue(const SFileLine& line)
{
    CCommand* command = line.command;
    if (command == nullptr || line.values.empty() || !ReadFreely(*command) ||
        m_service.CheckRoleAccess(*command) != STATUS_SUCCESS) {
        return false;
    }
    const std::uint64_t flags = command->GetFlags();
    // A read-only keyword's line answers as typed, but for a motor value
    // locked by the auto-set, which the listing still carries.
    if ((flags & ATT_READONLY) != 0 && !command->IsNvCandidate()) {
        return false;
    }
    // The line's values as the interpreter takes them for a write, compared
    // with the values held in the same form and the units in force.
    CCommandRequest request;
    if (ParseLine(line.text.c_str(), request) != STATUS_SUCCESS || m_context.command != command) {
        return false;
    }
    const bool text = (flags & ATT_STRING) != 0;
    if (line.element.has_value()) {
        if (m_service.ParseArrayArguments(m_context, request) != STATUS_SUCCESS ||
            m_context.array_values.size() != line.values.size()) {
            return false;
        }
        for (std::size_t k = 0; k < line.values.size(); ++k) {
            std::uint64_t held = 0;
            if (command->GetValue(held, *line.element + k) != STATUS_SUCCESS ||
                (text ? line.values[k] != ServiceFormat::TextOf(held) : held != m_context.array_values[k])) {
                return false;
            }
        }
        return true;
    }
    if (text) {
        std::string held;
        return FormatKeywordValue(*command, std::nullopt, held) == STATUS_SUCCESS && held == line.values[0];
    }
    std::uint64_t held = 0;
    return m_service.ConvertValueText(line.values[0].c_str(), m_context, request) == STATUS_SUCCESS &&
           command->GetListedValue(held) == STATUS_SUCCESS && held == request.value;
}

bool CProcessor::ReadFreely(const CCommand& command)
{
    return command.IsNvCandidate();
}

void CProcessor::ReadHeldValues(const SFileLine& line, std::vector<SHeldValue>& held)
{
    held.clear();
    if (line.command == nullptr || line.values.empty()) {
        return;
    }
    CCommand& command = *line.command;
    const std::uint8_t data_type = command.GetDataType();
    const bool read = ReadFreely(command);
    for (std::size_t k = 0; k < line.values.size(); ++k) {
        SHeldValue value;
        if (k < line.user_values.size()) {
            value.conversion = command.ToInternal(line.user_values[k], &value.converted);
        }
        std::optional<std::uint16_t> element;
        if (line.element.has_value()) {
            const std::size_t index = *line.element + k;
            if (index > CCommandRequest::MAX_INDEX) {
                return;
            }
            element = static_cast<std::uint16_t>(index);
        }
        if (!read) {
            // Its value stays unread.
        } else if (data_type == DataType::Text || data_type == DataType::ArrayText) {
            // A text is held behind a pointer: its characters count.
            value.status = FormatKeywordValue(command, element, value.text);
        } else {
            // A keyword without a direct read of its stored value (one that
            // converts in its own command) is known by its reading alone.
            const EStatus raw = element.has_value() ? command.ReadElementDirect(*element, value.raw)
                                                    : command.ReadDirect(value.raw);
            if (raw != STATUS_SUCCESS) {
                value.raw = 0;
            }
            value.status = element.has_value() ? command.GetValue(value.listed, *element)
                                               : command.GetListedValue(value.listed);
            if (command.GetMinValue(value.minimum) != STATUS_SUCCESS) {
                value.minimum = 0;
            }
            if (command.GetMaxValue(value.maximum) != STATUS_SUCCESS) {
                value.maximum = 0;
            }
        }
        held.push_back(std::move(value));
    }
}

EStatus CProcessor::Report(const std::vector<SFileLine>& lines, std::size_t count, EStatus tail)
{
    EStatus first_failure = STATUS_SUCCESS;
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].status == STATUS_SUCCESS) {
            continue;
        }
        // The text of the step that refused the line's last application.
        const std::string shown = SecretWords::Masked(m_service.GetCommandList(), lines[i].text);
        if (lines[i].executed) {
            VRX_LOG(PROCESSOR_LOG_PATH, Log::Thread, Log::Warning, "Failed setting command %s, status %d",
                    shown.c_str(), static_cast<int>(lines[i].status));
        } else {
            VRX_LOG(PROCESSOR_LOG_PATH, Log::Thread, Log::Warning, "Failed converting command %s, status %d",
                    shown.c_str(), static_cast<int>(lines[i].status));
        }
        if (m_failure_observer) {
            m_failure_observer(lines[i].status, shown);
        }
        if (first_failure == STATUS_SUCCESS) {
            first_failure = lines[i].status;
            if (m_reply != nullptr) {
                *m_reply << lines[i].reply;
            }
        }
    }
    if (tail != STATUS_SUCCESS && m_failure_observer) {
        m_failure_observer(tail, std::string());
    }
    return first_failure != STATUS_SUCCESS ? first_failure : tail;
}

EStatus CProcessor::ApplyFileLine(SFileLine& file_line)
{
    const EStatus status = ApplyLine(file_line.text.c_str());
    // The interpreter counts a line that reaches its keyword as a client's
    // access, whatever the keyword answers.
    file_line.executed = m_context.executed;
    if (file_line.executed && file_line.command != nullptr) {
        file_line.command->MarkAccessed();
    }
    if (m_reply != nullptr) {
        file_line.reply = m_line_reply.GetCollected();
        file_line.reply += m_line_reply.GetView();
    }
    return status;
}

void CProcessor::TakeEmptyText(CService::CommandContext& context)
{
    if (context.command == nullptr || context.argument_count != 0) {
        return;
    }
    const std::uint64_t flags = context.command->GetFlags();
    const std::uint64_t not_written = ATT_ARRAY | ATT_READONLY | ATT_INFO | ATT_ACTION | ATT_REGISTER | ATT_IPADDRESS;
    if ((flags & ATT_STRING) != 0 && (flags & not_written) == 0) {
        context.argument_count = 1;
        context.tokens[1].clear();
    }
}

EStatus CProcessor::ApplyLine(const char* line)
{
    CCommandRequest request;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(line));
    EStatus status = ParseLine(line, request);
    if (status == STATUS_SUCCESS) {
        TakeEmptyText(m_context);
        status = m_service.CheckAccessAndDispatch(request, length, m_context);
    }
    if (status != STATUS_SUCCESS || request.id == 0) {
        return status;
    }
    m_instance = m_context.command->GetInstance();
    CCommand* command = m_service.GetCommandList()->GetCommandInstance(request.id, m_instance);
    if (command == nullptr) {
        return CmdStatus::NotFound;
    }
    m_context.executed = true;
    return command->Execute(request);
}

}  // namespace NvParameters
