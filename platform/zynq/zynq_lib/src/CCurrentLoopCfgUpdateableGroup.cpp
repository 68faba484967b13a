#include "CCurrentLoopCfgUpdateableGroup.h"

#include <array>
#include <cstring>

#include "CCurrentLoopCfgFactoryGroup.h"
#include "CFpgaCurrentLoop.h"

namespace {
using CurrentLoopCfgUpdateableGroupConfig = SCurrentLoopUpdateableConfig;
using EdsRecord::Field;

constexpr const char* CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH = "base/src/CCurrentLoopCfgUpdateableGroup";

constexpr std::uint32_t CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN = 10;
constexpr std::uint32_t CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX = 140;
constexpr std::uint32_t PEAK_PERCENT_MIN = 1;
constexpr std::uint32_t PEAK_PERCENT_MAX = 100;

EStatus CurrentLoopCfgUpdateableGroupCheckRange(std::uint64_t value, std::uint32_t minimum, std::uint32_t maximum, const char* too_low,
                   const char* too_high)
{
    if (value < minimum) {
        VRX_LOG(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error, too_low, static_cast<int>(minimum), static_cast<int>(value));
        return CmdStatus::BelowMinimum;
    }
    if (value > maximum) {
        VRX_LOG(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error, too_high, static_cast<int>(maximum), static_cast<int>(value));
        return CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

EStatus CheckDeadTime(std::uint64_t value)
{
    if (value % CFpgaCurrentLoop::DEAD_TIME_UNIT_NS != 0) {
        VRX_LOG(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error, "Invalid PwmDeadTime (Not mod %d), value = %d",
                static_cast<int>(CFpgaCurrentLoop::DEAD_TIME_UNIT_NS), static_cast<int>(value));
        return CmdStatus::InvalidData;
    }
    if (value > CFpgaCurrentLoop::DEAD_TIME_MAX_NS) {
        VRX_LOG(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH, Log::Thread, Log::Error,
                "Invalid PwmDeadTime (Too High) - max value = %d, actual value = %d",
                static_cast<int>(CFpgaCurrentLoop::DEAD_TIME_MAX_NS), static_cast<int>(value));
        return CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

EStatus CheckPwmFrequency(std::uint64_t value)
{
    return CurrentLoopCfgUpdateableGroupCheckRange(
        value, CCurrentLoopCfgUpdateableGroup::PWM_FREQUENCY_MIN, CCurrentLoopCfgUpdateableGroup::PWM_FREQUENCY_MAX,
        "Invalid PwmFrequency (Too Low) - min value = %d, actual value = %d",
        "Invalid PwmFrequency (Too High) - max value = %d, actual value = %d");
}

EStatus CheckTemperatureFault(std::uint64_t value)
{
    return CurrentLoopCfgUpdateableGroupCheckRange(value, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX,
                      "Invalid TemperatureFault (Too Low) - min value = %d, actual value = %d",
                      "Invalid TemperatureFault (Too High) - max value = %d, actual value = %d");
}

EStatus CheckTemperatureWarning(std::uint64_t value)
{
    return CurrentLoopCfgUpdateableGroupCheckRange(value, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MIN, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_TEMPERATURE_MAX,
                      "Invalid TemperatureWarning (Too Low) - min value = %d, actual value = %d",
                      "Invalid TemperatureWarning (Too High) - max value = %d, actual value = %d");
}

EStatus CheckPeakPercent(std::uint64_t value)
{
    return CurrentLoopCfgUpdateableGroupCheckRange(value, PEAK_PERCENT_MIN, PEAK_PERCENT_MAX,
                      "Invalid IPeakPercent (Too Low) - min value = %d, actual value = %d",
                      "Invalid IPeakPercent (Too High) - max value = %d, actual value = %d");
}

enum CurrentLoopCfgUpdateableGroupEField : std::size_t { ILOOP_ID, DEAD_TIME, FREQUENCY, FREQUENCY_HIGH, PEAK_PERCENT, TEMP_FAULT, TEMP_WARNING };

// In the order of the file.
const std::array<EdsRecord::SField<CurrentLoopCfgUpdateableGroupConfig>, 7> CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS{{
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::ILoopId>("ILoopId", ParamType::U8, "Invalid ILoopId length: %d", CheckCurrentLoopId),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::PwmDeadTime>("PwmDeadTime", ParamType::U16, "Invalid PwmDeadTime length: %d",
                                        CheckDeadTime),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::PwmFrequency>("PwmFrequency", ParamType::U32,
                                         "Invalid PwmFrequency length, type = %d length = %d", CheckPwmFrequency, 2),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::PwmFrequencyHigh>("PwmFrequencyHigh", ParamType::U32,
                                             "Invalid PwmFrequencyHigh length, type = %d length = %d",
                                             CheckPwmFrequency, 2),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::IPeakPercent>("IPeakPercent", ParamType::U8, "Invalid IPeakPercent, type = %d length = %d",
                                         CheckPeakPercent, 2),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::TemperatureFault>("TemperatureFault", ParamType::U8,
                                             "Invalid TemperatureFault length: type = %d, length = %d",
                                             CheckTemperatureFault, 2),
    Field<CurrentLoopCfgUpdateableGroupConfig, &CurrentLoopCfgUpdateableGroupConfig::TemperatureWarning>("TemperatureWarning", ParamType::U8,
                                               "Invalid TemperatureWarning length: type = %d, length = %d",
                                               CheckTemperatureWarning, 2),
}};

// The field a record name selects: "PwmFrequency" and "IPeakPercent" whole,
// the others by their leading characters.
const EdsRecord::SField<CurrentLoopCfgUpdateableGroupConfig>* CurrentLoopCfgUpdateableGroupSelect(const char* name)
{
    if (std::strcmp(name, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[FREQUENCY].name) == 0) {
        return &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[FREQUENCY];
    }
    if (std::strcmp(name, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[PEAK_PERCENT].name) == 0) {
        return &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[PEAK_PERCENT];
    }
    for (const std::size_t index : {ILOOP_ID, DEAD_TIME, FREQUENCY_HIGH, TEMP_FAULT, TEMP_WARNING}) {
        if (EdsRecord::NameIs(name, CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[index].name)) {
            return &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[index];
        }
    }
    return nullptr;
}
}  // namespace

CCurrentLoopCfgUpdateableGroup::CCurrentLoopCfgUpdateableGroup() : CRecordListGroup(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_ASSERT_PATH, IlConfig{})
{
    SetCount(1);
}

void CCurrentLoopCfgUpdateableGroup::SetCount(std::uint8_t count)
{
    m_records.assign(count, IlConfig{});
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_records[i].ILoopId = CId(static_cast<std::uint16_t>(i + 1));
    }
}

const CCurrentLoopCfgUpdateableGroup::IlConfig* CCurrentLoopCfgUpdateableGroup::FindRecord(CId loop_id) const
{
    for (const IlConfig& record : m_records) {
        if (record.ILoopId == loop_id) {
            return &record;
        }
    }
    return nullptr;
}

EStatus CCurrentLoopCfgUpdateableGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                                      const std::uint8_t* data)
{
    const Field* field = CurrentLoopCfgUpdateableGroupSelect(name);
    if (field == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (field == &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[ILOOP_ID] && m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Current loops counts not set");
        return CmdStatus::UnknownFault;
    }
    const bool temperature = field == &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[TEMP_FAULT] || field == &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[TEMP_WARNING];
    if (temperature && !HasShape(*field, type, byte_count) && type == ParamType::U8 && byte_count == 1) {
        return ApplySingleTemperature(*field,
                                      field == &CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS[TEMP_FAULT]
                                          ? "Old EDS with only one TemperatureFault, using for both axis' values"
                                          : "Old EDS with only one TemperatureWarning, using for both axis' values",
                                      data[0]);
    }
    return ApplyArray(*field, type, byte_count, data);
}

EStatus CCurrentLoopCfgUpdateableGroup::ApplySingleTemperature(const Field& field, const char* old_eds_message,
                                                               std::uint8_t value)
{
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "%s", old_eds_message);
    const EStatus status = field.check(value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    for (IlConfig& record : m_records) {
        field.set(record, value);
    }
    return STATUS_SUCCESS;
}

EStatus CCurrentLoopCfgUpdateableGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessPlainByText(CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS, request, reply);
}

EStatus CCurrentLoopCfgUpdateableGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteFields(writer, "", CURRENT_LOOP_CFG_UPDATEABLE_GROUP_FIELDS);
}
