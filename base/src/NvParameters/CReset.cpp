#include "CReset.h"

#include "CCommand.h"
#include "CCommandList.h"
#include "CSave.h"
#include "IKeywordTable.h"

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

EStatus CReset::ResetAll() { return ResetListed(CollectResettable(), nullptr); }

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

EStatus CReset::ResetListed(const std::vector<SResettable>& keywords, ResetTest needed)
{
    EStatus result = STATUS_SUCCESS;
    for (const auto& [command, name] : keywords) {
        if (needed != nullptr && !needed(*command)) {
            continue;
        }
        EStatus status = command->ResetToDefault();
        if (status != STATUS_SUCCESS && !IsArrayType(command->GetDataType())) {
            std::uint64_t value = 0;
            status = command->GetDefaultValue(value);
            if (status == STATUS_SUCCESS) {
                status = command->SetValue(value);
            }
        }
        if (status != STATUS_SUCCESS) {
            ReportStatus(status, name, nullptr, 0);
            result = status;
        }
    }
    return result;
}

}  // namespace NvParameters
