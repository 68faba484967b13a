#include "CProcessor.h"

#include <cstring>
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
    if (parser.AtEnd()) {
        return STATUS_SUCCESS;
    }
    CLoadRunning load;
    return ProcessLines(parser);
}

EStatus CProcessor::ProcessLines(CFileParser& parser)
{
    std::vector<SFileLine> lines;
    EStatus tail = STATUS_SUCCESS;
    do {
        const char* line = nullptr;
        const EStatus status = parser.ReadLine(line);
        if (status != STATUS_SUCCESS) {
            // The rest of the data is no whole line; it is not applied.
            tail = status;
            break;
        }
        if (line[0] != '\0' && line[0] != '#') {
            lines.emplace_back();
            lines.back().text = line;
        }
    } while (!parser.AtEnd());

    // Of several lines for one keyword or element the last one counts, as
    // in one pass in file order; the earlier ones are applied in the first
    // pass only.
    std::set<std::pair<const CCommand*, std::string>> set_later;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        Describe(*line);
        line->superseded = line->command != nullptr && !set_later.emplace(line->command, line->element).second;
    }
    // The first pass goes through every line in file order, the later ones
    // through what failed or does not read back as the file says, now with
    // the units and limits the whole file has set. A pass whose writes
    // changed no keyword's value ends the load: another would do the same.
    std::string before;
    std::string after;
    for (std::uint32_t pass = 0; pass < MAX_PASSES; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SFileLine& line = lines[i];
            if (pass > 0 && line.superseded) {
                continue;
            }
            // A keyword that already holds what the line says is not written:
            // it has lost nothing, even where a write would be refused (a
            // value shown in a modulo range above the limit writes are
            // checked against) or would land on a neighbouring internal value
            // (a user value that converts with rounding). A line whose keyword
            // cannot be listed is applied again only when it failed.
            const bool listable = ListKeyword(line, before);
            if (listable && Lists(before, line.text)) {
                line.status = STATUS_SUCCESS;
                line.command->MarkAccessed();
                continue;
            }
            if (!listable && pass > 0 && line.status == STATUS_SUCCESS) {
                continue;
            }
            bool version_line = false;
            line.status = ApplyFileLine(line, version_line);
            // A listing of another NV version is not applied at all.
            if (line.status != STATUS_SUCCESS && version_line) {
                return Report(lines, i + 1, STATUS_SUCCESS);
            }
            if (line.status == STATUS_SUCCESS) {
                if (line.command != nullptr) {
                    line.command->MarkAccessed();
                }
                changed = changed || !listable || !ListKeyword(line, after) || after != before;
            }
        }
        if (!changed) {
            break;
        }
    }
    return Report(lines, lines.size(), tail);
}

void CProcessor::Describe(SFileLine& line)
{
    const std::size_t name_end = line.text.find(' ');
    line.name = line.text.substr(0, name_end);
    std::uint16_t id = 0;
    std::uint16_t instance = 1;
    if (!m_service.FindKeyword(line.name.c_str(), id, instance)) {
        return;
    }
    line.command = m_service.GetCommandList()->GetCommandInstance(id, instance);
    if (line.command != nullptr && (line.command->GetFlags() & ATT_ARRAY) != 0 && name_end != std::string::npos) {
        const std::size_t element_end = line.text.find(' ', name_end + 1);
        line.element = line.text.substr(name_end + 1, element_end == std::string::npos ? std::string::npos
                                                                                        : element_end - name_end - 1);
    }
}

bool CProcessor::ListKeyword(const SFileLine& line, std::string& listed)
{
    listed.clear();
    return line.command != nullptr &&
           CollectKeywordLines(*line.command, line.name.c_str(), "", listed) == STATUS_SUCCESS;
}

bool CProcessor::Lists(const std::string& listed, const std::string& line)
{
    const std::string wanted = line + "\r\n";
    return listed.compare(0, wanted.size(), wanted) == 0 || listed.find("\r\n" + wanted) != std::string::npos;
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

EStatus CProcessor::ApplyFileLine(SFileLine& file_line, bool& version_line)
{
    const EStatus status = ApplyLine(file_line.text.c_str(), version_line);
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

EStatus CProcessor::ApplyLine(const char* line, bool& version_line)
{
    CCommandRequest request;
    m_context.SetLine(line);
    m_line_reply.Clear();
    m_context.reply = m_reply != nullptr ? static_cast<CCharBuf*>(&m_line_reply) : &m_context.null_buffer;
    m_context.command = nullptr;
    m_context.handler = nullptr;
    m_context.found = false;
    m_context.argument_count = 0;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(line));
    EStatus status = m_service.ParseLine(request, m_context);
    if (status == STATUS_SUCCESS) {
        version_line = m_context.command != nullptr && m_context.command->GetId() == CManager::ID_NVVER;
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
