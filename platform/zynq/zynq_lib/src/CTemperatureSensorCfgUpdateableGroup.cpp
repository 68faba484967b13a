#include "CTemperatureSensorCfgUpdateableGroup.h"

#include <cstring>

namespace {
using TemperatureSensorCfgUpdateableGroupConfig = STemperatureSensorUpdateableConfig;
using EdsRecord::Field;

constexpr const char* TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_ASSERT_PATH = "base/src/CTemperatureSensorCfgUpdateableGroup";
constexpr const char* TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_GROUP = "TempSensor";
constexpr std::uint64_t TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN = 10;
constexpr std::uint64_t TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX = 140;

EStatus CheckTemperature(std::uint64_t value, const char* too_low, const char* too_high)
{
    if (value < TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN) {
        VRX_LOG(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error, too_low, static_cast<int>(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN),
                static_cast<int>(value));
        return CmdStatus::BelowMinimum;
    }
    if (value > TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX) {
        VRX_LOG(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error, too_high, static_cast<int>(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX),
                static_cast<int>(value));
        return CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

EStatus CheckFault(std::uint64_t value)
{
    return CheckTemperature(value, "Invalid FaultTemp: min value = %d, actual value = %d",
                            "Invalid FaultTemp: max value = %d, actual value = %d");
}

EStatus CheckWarning(std::uint64_t value)
{
    return CheckTemperature(value, "Invalid WarningTemp: min value = %d, actual value = %d",
                            "Invalid WarningTemp: max value = %d, actual value = %d");
}

// In flag order, which is also the order of the file.
const std::array<EdsRecord::SField<TemperatureSensorCfgUpdateableGroupConfig>, 4> TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS{{
    Field<TemperatureSensorCfgUpdateableGroupConfig, &TemperatureSensorCfgUpdateableGroupConfig::FullFanSpeedTemp>(
        "FullFanSpeedTemp", ParamType::U8, "Invalid FullFanSpeedTemp: type = %d, byte_count = %d, items = %d",
        nullptr, 3),
    Field<TemperatureSensorCfgUpdateableGroupConfig, &TemperatureSensorCfgUpdateableGroupConfig::LowFanSpeedTemp>(
        "LowFanSpeedTemp", ParamType::U8, "Invalid LowFanSpeedTemp: type = %d, byte_count = %d, items = %d",
        nullptr, 3),
    Field<TemperatureSensorCfgUpdateableGroupConfig, &TemperatureSensorCfgUpdateableGroupConfig::FaultTemp>("FaultTemp", ParamType::U8,
                                      "Invalid FaultTemp: type = %d, byte_count = %d, items = %d", CheckFault, 3),
    Field<TemperatureSensorCfgUpdateableGroupConfig, &TemperatureSensorCfgUpdateableGroupConfig::WarningTemp>(
        "WarningTemp", ParamType::U8, "Invalid WarningTemp: type = %d, byte_count = %d, items = %d", CheckWarning, 3),
}};
}  // namespace

CTemperatureSensorCfgUpdateableGroup::CTemperatureSensorCfgUpdateableGroup()
    : CRecordListGroup(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_ASSERT_PATH, TemperatureSensorCfgUpdateableGroupConfig{})
{
}

void CTemperatureSensorCfgUpdateableGroup::InitFromFactory(std::size_t count, const std::vector<std::uint8_t>& ids)
{
    m_records.assign(count, m_default);
    m_ids.assign(count, 0);
    for (std::size_t i = 0; i < count && i < ids.size(); ++i) {
        m_records[i].Id = ids[i];
        m_ids[i] = ids[i];
    }
}

EStatus CTemperatureSensorCfgUpdateableGroup::SetFromRecord(const char* name, std::uint8_t type,
                                                            std::uint16_t byte_count, const std::uint8_t* data)
{
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Updateable TempSensor param set before factory TempSensor.Count");
        return CmdStatus::UnknownFault;
    }
    for (std::size_t i = 0; i < TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS.size(); ++i) {
        if (EdsRecord::NameIs(name, TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS[i].name)) {
            const EStatus status = ApplyArray(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS[i], type, byte_count, data);
            if (status == STATUS_SUCCESS) {
                m_set[i] = true;
            }
            return status;
        }
    }
    return SkipUnknown(name, type, byte_count);
}

EStatus CTemperatureSensorCfgUpdateableGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (!SplitGroupName(request.name.c_str(), group, parameter) || std::strcmp(group, TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_GROUP) != 0) {
        return CmdStatus::DataNotFound;
    }
    const Field* field = FindField(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS, parameter);
    if (field == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (!request.values.empty()) {
        return ApplyText(parameter, ParamType::U8, request);
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "CTempSensorCfgGroup data not initialized");
        return CmdStatus::InvalidData;
    }
    PrintField(*field, reply);
    return STATUS_SUCCESS;
}

EStatus CTemperatureSensorCfgUpdateableGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteFields(writer, std::string(TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_GROUP) + ".", TEMPERATURE_SENSOR_CFG_UPDATEABLE_GROUP_FIELDS);
}
