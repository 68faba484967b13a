#include "CProcessor.h"

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFileParser.h"
#include "CManager.h"
#include "KeywordListing.h"
#include "Log.h"
#include "NvParameterActivity.h"

namespace NvParameters {

namespace {
constexpr const char* PROCESSOR_LOG_PATH = "base/src/NvParameters/CProcessor";

// Marks a parameter load for the duration of a file, as the NV load does, and
// leaves the mark as it found it (a file applied inside a load keeps it). The
// file is a client's all the same: a keyword whose line it applied counts as
// accessed (`CCommand::MarkAccessed`), so a value it set joins the next save.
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

    // Of several lines for one keyword or element the last one counts, as
    // in one pass in file order; the earlier ones are applied in the first
    // pass only. A scalar is keyed by its keyword alone (element -1).
    std::set<std::pair<const CCommand*, std::int32_t>> set_later;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        Describe(*line);
        if (line->command == nullptr || line->values.empty()) {
            continue;
        }
        bool all_later = true;
        for (std::size_t k = 0; k < line->values.size(); ++k) {
            const std::int32_t element = line->element.has_value() ? static_cast<std::int32_t>(*line->element + k) : -1;
            all_later = !set_later.emplace(line->command, element).second && all_later;
        }
        line->superseded = all_later;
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
    // The first pass goes through every line in file order, the later ones
    // through what failed or does not read back as the file says, now with
    // the units and limits the whole file has set. A pass whose writes
    // changed no keyword's value ends the load: another would do the same.
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (std::uint32_t pass = 0; pass < MAX_PASSES; ++pass) {
        bool changed = false;
        for (SFileLine& line : lines) {
            if (line.version_line || (pass > 0 && line.superseded)) {
                continue;
            }
            // A keyword that already holds what the line says is not written:
            // it has lost nothing, even where a write would be refused (a
            // value shown in a modulo range above the limit writes are
            // checked against) or would land on a neighbouring internal value
            // (a user value that converts with rounding). A line that cannot
            // be compared is applied again only when it failed.
            const bool comparable = MayKeep(line) && ReadValues(line, before);
            if (comparable && before == line.values) {
                line.status = STATUS_SUCCESS;
                line.command->MarkAccessed();
                continue;
            }
            if (!comparable && pass > 0 && line.status == STATUS_SUCCESS) {
                continue;
            }
            line.status = ApplyFileLine(line);
            if (line.status == STATUS_SUCCESS) {
                if (line.command != nullptr) {
                    line.command->MarkAccessed();
                }
                changed = changed || !comparable || !ReadValues(line, after) || after != before;
            }
        }
        if (!changed) {
            break;
        }
    }
    return Report(lines, lines.size(), tail);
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
        return;
    }
    if ((flags & ATT_ARRAY) != 0) {
        // The interpreter's reading of an array line: the element after any
        // number of blanks, then one value per further word.
        if (m_context.argument_count != 1 || m_service.ParseArrayArguments(m_context, request) != STATUS_SUCCESS) {
            return;
        }
        line.element = static_cast<std::uint16_t>(request.argument);
        line.values = m_context.array_texts;
        return;
    }
    TakeEmptyText(m_context);
    if (m_context.argument_count == 1) {
        line.values.push_back(m_context.tokens[1]);
    }
}

bool CProcessor::MayKeep(const SFileLine& line) const
{
    if (line.command == nullptr || line.values.empty() || m_service.CheckRoleAccess(*line.command) != STATUS_SUCCESS) {
        return false;
    }
    return (line.command->GetFlags() & ATT_READONLY) == 0 || line.command->IsNvCandidate();
}

bool CProcessor::ReadValues(const SFileLine& line, std::vector<std::string>& values)
{
    values.resize(line.values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::optional<std::uint16_t> element;
        if (line.element.has_value()) {
            const std::size_t index = *line.element + k;
            if (index > CCommandRequest::MAX_INDEX) {
                return false;
            }
            element = static_cast<std::uint16_t>(index);
        }
        if (FormatKeywordValue(*line.command, element, values[k]) != STATUS_SUCCESS) {
            return false;
        }
    }
    return true;
}

EStatus CProcessor::Report(const std::vector<SFileLine>& lines, std::size_t count, EStatus tail)
{
    EStatus first_failure = STATUS_SUCCESS;
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].status == STATUS_SUCCESS) {
            continue;
        }
        if (m_failure_observer) {
            m_failure_observer(lines[i].status, lines[i].text);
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
