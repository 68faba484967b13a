#include "CTemperatureSensorCfgGroup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {
using TemperatureSensorCfgGroupConfig = STemperatureSensorConfig;
using EdsRecord::Field;

constexpr const char* TEMPERATURE_SENSOR_CFG_GROUP_ASSERT_PATH = "base/src/CTemperatureSensorCfgGroup";
constexpr const char* TEMPERATURE_SENSOR_CFG_GROUP_GROUP = "TempSensor";
constexpr const char* NAME = "Name";
constexpr const char* MSG_ORDER = "Invalid TempSensor param order, parameter set before count";
constexpr const char* MSG_NOT_INITIALIZED = "CTempSensorCfgGroup data not initialized";
constexpr const char* UNITS_LABEL = " [degC]";

const std::array<EdsRecord::SField<TemperatureSensorCfgGroupConfig>, 6> TEMPERATURE_SENSOR_CFG_GROUP_FIELDS{{
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::Id>("Id", ParamType::U8, "Invalid TempSensor.Id length: %d"),
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::Type>("Type", ParamType::U8, "Invalid TempSensor.Type length: %d"),
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::a0>("a0", ParamType::Double, "Invalid TempSensor.a0 length: %d"),
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::a1>("a1", ParamType::Double, "Invalid TempSensor.a1 length: %d"),
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::a2>("a2", ParamType::Double, "Invalid TempSensor.a2 length: %d"),
    Field<TemperatureSensorCfgGroupConfig, &TemperatureSensorCfgGroupConfig::a3>("a3", ParamType::Double, "Invalid TempSensor.a3 length: %d"),
}};
}  // namespace

CTemperatureSensorCfgGroup::CTemperatureSensorCfgGroup() : CRecordListGroup(TEMPERATURE_SENSOR_CFG_GROUP_ASSERT_PATH, TemperatureSensorCfgGroupConfig{}) {}

EStatus CTemperatureSensorCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                                  const std::uint8_t* data)
{
    if (EdsRecord::NameIs(name, "Count")) {
        const EStatus status = ApplyCount(type, byte_count, data, "Invalid TempSensor.Count length: %d");
        if (status == STATUS_SUCCESS) {
            m_ids.resize(m_records.size(), 0);
        }
        return status;
    }
    const bool is_name = EdsRecord::NameIs(name, NAME);
    const Field* field = is_name ? nullptr : FindField(TEMPERATURE_SENSOR_CFG_GROUP_FIELDS, name);
    if (!is_name && field == nullptr) {
        return SkipUnknown(name, type, byte_count);
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", MSG_ORDER);
        return CmdStatus::UnknownFault;
    }
    if (is_name) {
        return ApplyNames(type, byte_count, data);
    }
    const EStatus status = ApplyArray(*field, type, byte_count, data);
    if (status == STATUS_SUCCESS && field == &TEMPERATURE_SENSOR_CFG_GROUP_FIELDS[0]) {
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            m_ids[i] = m_records[i].Id;
        }
    }
    return status;
}

EStatus CTemperatureSensorCfgGroup::ApplyNames(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data)
{
    if (type != ParamType::String || byte_count >= TemperatureSensorCfgGroupConfig::NAME_SIZE * m_records.size()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid TempSensor.Name length: %d", byte_count);
        return CmdStatus::UnknownFault;
    }
    // One text per record, each ended by its NUL. A name keeps at most 9
    // characters; the next one starts after the text's NUL. Reading stops at
    // the end of the data.
    std::size_t position = 0;
    for (TemperatureSensorCfgGroupConfig& record : m_records) {
        if (position >= byte_count) {
            break;
        }
        std::size_t length = 0;
        while (position + length < byte_count && data[position + length] != 0) {
            ++length;
        }
        const std::size_t kept = std::min(length, TemperatureSensorCfgGroupConfig::NAME_SIZE - 1);
        std::memcpy(record.Name, data + position, kept);
        record.Name[kept] = '\0';
        std::snprintf(record.Label, sizeof record.Label, " (%s)%s", record.Name, UNITS_LABEL);
        position += length + 1;
    }
    return STATUS_SUCCESS;
}

EStatus CTemperatureSensorCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(request.name.c_str(), group, parameter) && std::strcmp(group, TEMPERATURE_SENSOR_CFG_GROUP_GROUP) == 0 &&
        EdsRecord::NameIs(parameter, NAME)) {
        if (!request.values.empty()) {
            return ApplyText(parameter, ParamType::String, request);
        }
        if (m_records.empty()) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", MSG_NOT_INITIALIZED);
            return CmdStatus::InvalidData;
        }
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            reply << (i == 0 ? "" : ",") << m_records[i].Name;
        }
        return STATUS_SUCCESS;
    }
    return AccessRecordsByText(TEMPERATURE_SENSOR_CFG_GROUP_FIELDS, TEMPERATURE_SENSOR_CFG_GROUP_GROUP, request, reply, MSG_NOT_INITIALIZED, 2);
}

EStatus CTemperatureSensorCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    EStatus status = WriteRecords(writer, TEMPERATURE_SENSOR_CFG_GROUP_GROUP, TEMPERATURE_SENSOR_CFG_GROUP_FIELDS);
    if (status != STATUS_SUCCESS || m_records.empty()) {
        return status;
    }
    // The name block holds every name and its NUL, sized to the names.
    std::vector<std::uint8_t> names;
    for (const TemperatureSensorCfgGroupConfig& record : m_records) {
        const std::size_t length = strnlen(record.Name, TemperatureSensorCfgGroupConfig::NAME_SIZE - 1);
        names.insert(names.end(), record.Name, record.Name + length);
        names.push_back(0);
    }
    return writer.WriteData("TempSensor.Name", ParamType::String, names.data(),
                            static_cast<std::uint16_t>(names.size()));
}
