#include "CEEOCfgGroup.h"

#include <array>

namespace {
using EEOCfgGroupConfig = SEeoConfig;
using EdsRecord::Field;

constexpr const char* EEO_CFG_GROUP_ASSERT_PATH = "base/src/CEEOCfgGroup";
constexpr const char* EEO_CFG_GROUP_GROUP = "EEO";

EStatus EEOCfgGroupCheckId(std::uint64_t value)
{
    if (value == 0) {
        VRX_LOG(EEO_CFG_GROUP_ASSERT_PATH, Log::Thread, Log::Error, "Invalid EEO.Id value can't be 0");
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

const std::array<EdsRecord::SField<EEOCfgGroupConfig>, 5> EEO_CFG_GROUP_FIELDS{{
    Field<EEOCfgGroupConfig, &EEOCfgGroupConfig::Id>("Id", ParamType::U8, "Invalid EEO.Id length: %d", EEOCfgGroupCheckId),
    Field<EEOCfgGroupConfig, &EEOCfgGroupConfig::ConnectorId>("ConnectorId", ParamType::U8, "Invalid EEO.ConnectorId length: %d"),
    Field<EEOCfgGroupConfig, &EEOCfgGroupConfig::AId>("AId", ParamType::U8, "Invalid EEO.AId length: %d"),
    Field<EEOCfgGroupConfig, &EEOCfgGroupConfig::BId>("BId", ParamType::U8, "Invalid EEO.BId length: %d"),
    Field<EEOCfgGroupConfig, &EEOCfgGroupConfig::ZId>("ZId", ParamType::U8, "Invalid EEO.ZId length: %d"),
}};
}  // namespace

CEEOCfgGroup::CEEOCfgGroup(const std::vector<SEeoConfig>& initial) : CRecordListGroup(EEO_CFG_GROUP_ASSERT_PATH, EEOCfgGroupConfig{})
{
    m_records = initial;
}

EStatus CEEOCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                    const std::uint8_t* data)
{
    const bool is_count = EdsRecord::NameIs(name, "Count");
    const EStatus status = ApplyRecord(EEO_CFG_GROUP_FIELDS, name, type, byte_count, data, "Invalid EEO.Count length: %d",
                                       "Invalid EEO param order, parameter set before count");
    if (status != STATUS_SUCCESS && !is_count) {
        ResetRecords("Resetting items vector to empty");
        return CmdStatus::UnknownFault;
    }
    return status;
}

EStatus CEEOCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessRecordsByText(EEO_CFG_GROUP_FIELDS, EEO_CFG_GROUP_GROUP, request, reply, "CEEOCfgGroup data not initialized");
}

EStatus CEEOCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteRecords(writer, EEO_CFG_GROUP_GROUP, EEO_CFG_GROUP_FIELDS);
}
