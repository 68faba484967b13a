#include "CReset.h"

#include "CCommand.h"
#include "CCommandList.h"
#include "CSave.h"
#include "IKeywordTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace NvParameters {

namespace {
constexpr std::uint64_t SKIPPED = ATT_HIDDEN | 0x4000 | ATT_MAINTAINER;
constexpr std::uint64_t RESET_BY_RSTVAR = 0x80000;

bool IsArrayType(std::uint8_t data_type)
{
    return data_type == DataType::ArrayS64 || data_type >= DataType::ArrayText;
}
}  // namespace

EStatus CReset::ResetAll()
{
    // A keyword's reset may lift the lock of others: the feedback selection
    // put back finds a device without the motor memory that held the motor
    // keywords, and frees them with the memory's values. The walk left them
    // out, so it runs again, in the same order over every keyword now
    // resettable, as long as the table holds a resettable one that no walk
    // has reset; a drive reset in one command is as a fresh drive is. Only
    // the last walk's refusals are reported.
    std::vector<SResettable> keywords = CollectResettable();
    std::unordered_set<const CCommand*> walked;
    std::vector<SRefused> refused;
    for (;;) {
        refused = Walk(keywords, nullptr);
        for (const SResettable& keyword : keywords) {
            walked.insert(keyword.command);
        }
        keywords = CollectResettable();
        const bool freed = std::any_of(keywords.begin(), keywords.end(), [&walked](const SResettable& keyword) {
            return !walked.contains(keyword.command);
        });
        if (!freed) {
            return Report(refused);
        }
    }
}

std::vector<CReset::SResettable> CReset::CollectResettable() const
{
    const std::vector<IKeywordTable::SKeywordEntry>& table = m_keywords.GetKeywordTable();
    // One walk of the table sorts the resettable keywords into their groups.
    std::vector<SResettable> groups[CSave::GROUP_COUNT];
    for (const IKeywordTable::SKeywordEntry& entry : table) {
        CCommand* command = m_list.GetCommandInstance(entry.id, entry.instance);
        if (command == nullptr) {
            continue;
        }
        const std::int32_t group = command->GetNvOrder();
        const std::uint64_t flags = command->GetFlags();
        if (group < 0 || group >= CSave::GROUP_COUNT || (flags & SKIPPED) != 0 ||
            (flags & (ATT_NV | RESET_BY_RSTVAR)) == 0) {
            continue;
        }
        groups[group].push_back({command, entry.name.c_str()});
    }
    std::vector<SResettable> ordered = std::move(groups[0]);
    for (std::int32_t group = 1; group < CSave::GROUP_COUNT; ++group) {
        ordered.insert(ordered.end(), groups[group].begin(), groups[group].end());
    }
    return ordered;
}

EStatus CReset::ResetOne(CCommand& command)
{
    EStatus status = command.ResetToDefault();
    if (status != STATUS_SUCCESS && !IsArrayType(command.GetDataType())) {
        std::uint64_t value = 0;
        status = command.GetDefaultValue(value);
        if (status == STATUS_SUCCESS) {
            status = command.SetValue(value);
        }
    }
    return status;
}

EStatus CReset::ResetListed(const std::vector<SResettable>& keywords, ResetTest needed)
{
    return Report(Walk(keywords, needed));
}

std::vector<CReset::SRefused> CReset::Walk(const std::vector<SResettable>& keywords, ResetTest needed)
{
    // A default may be refused only because a keyword later in the walk still
    // holds a value that rules it out (an interpolation method the saved time
    // base does not allow). The refused ones are tried again once the walk is
    // through, as long as a pass puts at least one of them back.
    std::vector<SRefused> refused;
    for (const SResettable& keyword : keywords) {
        if (needed != nullptr && !needed(*keyword.command)) {
            continue;
        }
        const EStatus status = ResetOne(*keyword.command);
        if (status != STATUS_SUCCESS) {
            refused.push_back({keyword, status});
        }
    }
    for (std::size_t before = refused.size() + 1; !refused.empty() && refused.size() < before;) {
        before = refused.size();
        std::erase_if(refused,
                      [](const SRefused& entry) { return ResetOne(*entry.keyword.command) == STATUS_SUCCESS; });
    }
    return refused;
}

EStatus CReset::Report(const std::vector<SRefused>& refused)
{
    EStatus result = STATUS_SUCCESS;
    for (const SRefused& entry : refused) {
        ReportStatus(entry.status, entry.keyword.name, nullptr, 0);
        result = entry.status;
    }
    return result;
}

}  // namespace NvParameters
