#include "CReset.h"

#include "CCommand.h"
#include "CCommandList.h"
#include "IKeywordTable.h"

#include <utility>
#include <vector>

namespace NvParameters {

namespace {
constexpr std::uint64_t SKIPPED = ATT_HIDDEN | 0x4000 | ATT_MAINTAINER;
constexpr std::uint64_t RESET_BY_RSTVAR = 0x80000;
constexpr std::int32_t GROUP_COUNT = 5;

bool IsArrayType(std::uint8_t data_type)
{
    return data_type == DataType::ArrayS64 || data_type >= DataType::ArrayText;
}
}  // namespace

EStatus CReset::ResetAll()
{
    EStatus result = STATUS_SUCCESS;
    const std::vector<IKeywordTable::SKeywordEntry>& table = m_keywords.GetKeywordTable();
    // One walk of the table sorts the resettable keywords into their groups.
    std::vector<std::pair<CCommand*, const char*>> groups[GROUP_COUNT];
    for (const IKeywordTable::SKeywordEntry& entry : table) {
        CCommand* command = m_list.GetCommandInstance(entry.id, entry.instance);
        if (command == nullptr) {
            continue;
        }
        const std::int32_t group = command->GetNvOrder();
        const std::uint64_t flags = command->GetFlags();
        if (group < 0 || group >= GROUP_COUNT || (flags & SKIPPED) != 0 ||
            (flags & (ATT_NV | RESET_BY_RSTVAR)) == 0) {
            continue;
        }
        groups[group].emplace_back(command, entry.name.c_str());
    }
    for (const auto& group : groups) {
        for (const auto& [command, name] : group) {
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
    }
    return result;
}

}  // namespace NvParameters
