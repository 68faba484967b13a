#include "CFanCfgUpdateableGroup.h"

#include <array>

namespace {
using Config = SFanConfig;
using EdsRecord::Field;

constexpr const char* ASSERT_PATH = "base/src/CFanCfgUpdateableGroup";

const std::array<EdsRecord::SField<Config>, 4> FIELDS{{
    Field<Config, &Config::FanMinDutyCycle>(
        "FanMinDutyCycle", ParamType::U8, "Invalid FanMinDutyCycle: type = %d, byte_count = %d, item count = %d",
        nullptr, 3),
    Field<Config, &Config::FanDecelTime>(
        "FanDecelTime", ParamType::U8, "Invalid FanDecelTime: type = %d, byte_count = %d, item count = %d", nullptr,
        3),
    Field<Config, &Config::FanDutyOverSpeedRatio>(
        "FanDutyOverSpeedRatio", ParamType::U16,
        "Invalid FanDutyOverSpeedRatio: type = %d, byte_count = %d, item count = %d", nullptr, 3),
    Field<Config, &Config::FanTempSensors>(
        "FanTempSensors", ParamType::U16, "Invalid FanTempSensors: type = %d, byte_count = %d, items = %d", nullptr,
        3),
}};
constexpr std::size_t TEMP_SENSORS = 3;
}  // namespace

CFanCfgUpdateableGroup::CFanCfgUpdateableGroup() : CRecordListGroup(ASSERT_PATH, Config{}) {}

void CFanCfgUpdateableGroup::SetFanCount(std::uint8_t count) { m_records.assign(count, m_default); }

EStatus CFanCfgUpdateableGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                              const std::uint8_t* data)
{
    const Field* field = FindField(FIELDS, name);
    if (field == nullptr) {
        return 2;
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s",
                field == &FIELDS[TEMP_SENSORS] ? "Invalid fan param order, FanTempSensors set before Fan"
                                               : "No storage allocated for fan updateable parameters");
        return 1;
    }
    return ApplyArray(*field, type, byte_count, data);
}

EStatus CFanCfgUpdateableGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessPlainByText(FIELDS, request, reply);
}

EStatus CFanCfgUpdateableGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteFields(writer, "", FIELDS);
}
