#include "CFanCfgUpdateableGroup.h"

#include <array>

namespace {
using FanCfgUpdateableGroupConfig = SFanConfig;
using EdsRecord::Field;

constexpr const char* FAN_CFG_UPDATEABLE_GROUP_ASSERT_PATH = "base/src/CFanCfgUpdateableGroup";

const std::array<EdsRecord::SField<FanCfgUpdateableGroupConfig>, 4> FAN_CFG_UPDATEABLE_GROUP_FIELDS{{
    Field<FanCfgUpdateableGroupConfig, &FanCfgUpdateableGroupConfig::FanMinDutyCycle>(
        "FanMinDutyCycle", ParamType::U8, "Invalid FanMinDutyCycle: type = %d, byte_count = %d, item count = %d",
        nullptr, 3),
    Field<FanCfgUpdateableGroupConfig, &FanCfgUpdateableGroupConfig::FanDecelTime>(
        "FanDecelTime", ParamType::U8, "Invalid FanDecelTime: type = %d, byte_count = %d, item count = %d", nullptr,
        3),
    Field<FanCfgUpdateableGroupConfig, &FanCfgUpdateableGroupConfig::FanDutyOverSpeedRatio>(
        "FanDutyOverSpeedRatio", ParamType::U16,
        "Invalid FanDutyOverSpeedRatio: type = %d, byte_count = %d, item count = %d", nullptr, 3),
    Field<FanCfgUpdateableGroupConfig, &FanCfgUpdateableGroupConfig::FanTempSensors>(
        "FanTempSensors", ParamType::U16, "Invalid FanTempSensors: type = %d, byte_count = %d, items = %d", nullptr,
        3),
}};
constexpr std::size_t TEMP_SENSORS = 3;
}  // namespace

CFanCfgUpdateableGroup::CFanCfgUpdateableGroup() : CRecordListGroup(FAN_CFG_UPDATEABLE_GROUP_ASSERT_PATH, FanCfgUpdateableGroupConfig{}) {}

void CFanCfgUpdateableGroup::SetFanCount(std::uint8_t count) { m_records.assign(count, m_default); }

EStatus CFanCfgUpdateableGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                              const std::uint8_t* data)
{
    const Field* field = FindField(FAN_CFG_UPDATEABLE_GROUP_FIELDS, name);
    if (field == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s",
                field == &FAN_CFG_UPDATEABLE_GROUP_FIELDS[TEMP_SENSORS] ? "Invalid fan param order, FanTempSensors set before Fan"
                                               : "No storage allocated for fan updateable parameters");
        return CmdStatus::UnknownFault;
    }
    return ApplyArray(*field, type, byte_count, data);
}

EStatus CFanCfgUpdateableGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessPlainByText(FAN_CFG_UPDATEABLE_GROUP_FIELDS, request, reply);
}

EStatus CFanCfgUpdateableGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteFields(writer, "", FAN_CFG_UPDATEABLE_GROUP_FIELDS);
}
