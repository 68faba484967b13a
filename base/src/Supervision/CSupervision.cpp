#include "CSupervision.h"

#include <functional>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CFpgaFaults.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "CDebugVariable.h"

#include <algorithm>
#include "CFaultHandler.h"
#include "CmdStatus.h"
#include "HwInterfaceBits.h"
#include "Log.h"

namespace {

constexpr std::uint16_t SUPERVISION_EDS_NOT_SET = 0xFFFF;
constexpr std::uint32_t CALIBRATION_GAIN_MIN = 93549;
constexpr std::uint32_t CALIBRATION_GAIN_MAX = 106401;
constexpr std::int32_t CALIBRATION_OFFSET_LIMIT = 32000;
// Keyword access level of the calibration keywords (high flag word).
constexpr std::uint32_t ACCESS_LEVEL_CALIBRATION = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr const char* SUPERVISION_UNITS_VDC = " [Vdc]";
constexpr const char* SUPERVISION_LOG_PATH = "base/src/Supervision/CSupervision";
constexpr double SQRT2 = 1.4142135623730951;
constexpr std::uint32_t SUPPLY_FAULT_MASK_ALWAYS = 0x200 | 0x4000 | 0x20000;
constexpr std::uint16_t ENABLED_MASK = 0xFFF5;
constexpr std::uint16_t COMMON_DISABLE_SOURCES = 0x0ABF;

// A 16-bit value that reads negative as signed 16-bit counts as 0.
std::uint16_t NotNegative(std::uint16_t value)
{
    return static_cast<std::int16_t>(value) < 0 ? 0 : value;
}

// The under-voltage fault limits are read at each write; a minimum above
// the maximum (a board description can set that) refuses the write with
// "greater than maximum" instead of stopping the drive.
class CUnderVoltageLimits : public ICommandLimitsMinMax<std::uint16_t>
{
public:
    using Function = std::function<std::uint16_t()>;
    CUnderVoltageLimits(Function minimum, Function maximum)
        : m_minimum(std::move(minimum)), m_maximum(std::move(maximum))
    {
    }
    EStatus Check(const std::uint64_t& value) override
    {
        const std::uint16_t minimum = m_minimum();
        const std::uint16_t maximum = m_maximum();
        if (maximum < minimum) {
            return CmdStatus::AboveMaximum;
        }
        return CmdCheckMinMax<std::uint16_t>(value, minimum, maximum);
    }
    EStatus Query(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Maximum: GetMax(request.value); return STATUS_SUCCESS;
        case CmdOperation::Minimum: GetMin(request.value); return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    void GetMax(std::uint64_t& value) override { value = CCommandValue::From<std::uint16_t>(m_maximum()); }
    void GetMin(std::uint64_t& value) override { value = CCommandValue::From<std::uint16_t>(m_minimum()); }

private:
    Function m_minimum;
    Function m_maximum;
};

}  // namespace

std::uint16_t CSupervision::VBusScale() const
{
    const std::uint16_t scale = m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusScale();
    return scale == 0 ? 1 : scale;
}

std::uint16_t CSupervision::UnderVoltageMinimum() const
{
    if (m_users->RoleLevel() >= 1) {
        return 0;
    }
    CSystemInfo& info = m_hw->GetSystemInfo();
    const std::uint16_t operational_min = info.GetPowerFactoryParams().GetVBusOperationalMin();
    return NotNegative(operational_min != SUPERVISION_EDS_NOT_SET ? operational_min
                                                      : info.GetPowerUpdateableParams().GetVUnder());
}

std::uint16_t CSupervision::UnderVoltageMaximum() const
{
    if (m_users->RoleLevel() >= 1) {
        return 1000;
    }
    return m_hw->GetSystemInfo().GetPowerUpdateableParams().GetVOver();
}

EStatus CSupervision::WriteBusCalibrationOffset(std::int32_t millivolts)
{
    const std::uint8_t byte = CBusVoltage::EncodeOffset(millivolts, VBusScale());
    return m_hw->GetPowerBoard().WriteRegisterLanes(CBusVoltage::CALIBRATION_REGISTER, byte, 0x1);
}

EStatus CSupervision::WriteBusCalibrationGain(std::uint32_t thousandths_percent)
{
    const std::uint8_t byte = CBusVoltage::EncodeGain(thousandths_percent);
    // Right-aligned data; the byte enable selects the high byte.
    return m_hw->GetPowerBoard().WriteRegisterLanes(CBusVoltage::CALIBRATION_REGISTER, byte, 0x2);
}

std::int32_t CSupervision::ReadBusCalibrationOffset()
{
    std::uint32_t word = 0;
    (void)m_hw->GetPowerBoard().ReadRegister(CBusVoltage::CALIBRATION_REGISTER, word);
    return CBusVoltage::DecodeOffset(static_cast<std::uint8_t>(word & 0xFF), VBusScale());
}

std::uint32_t CSupervision::ReadBusCalibrationGain()
{
    std::uint32_t word = 0;
    (void)m_hw->GetPowerBoard().ReadRegister(CBusVoltage::CALIBRATION_REGISTER, word);
    return CBusVoltage::DecodeGain(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

void CSupervision::RegisterBusCommands(CCommandList& list)
{
    CSystemInfo& info = m_hw->GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const CPowerUpdateableParams& updateable = info.GetPowerUpdateableParams();
    m_bus_voltage = CBusVoltage(VBusScale() == 2 ? 19 : 20);

    // Default under-voltage fault threshold: 0.79 of the AC nominal's peak
    // rectified level when the board gives one, else its VUnder.
    const std::uint16_t ac_nominal = factory.GetVBusAcNominal();
    const std::uint16_t uv_default = NotNegative(
        ac_nominal != SUPERVISION_EDS_NOT_SET ? static_cast<std::uint16_t>(ac_nominal * 0.7916666666666666)
                                  : updateable.GetVUnder());
    m_bus_voltage.SetUnderVoltageFaultThreshold(uv_default);
    m_bus_voltage.SetUnderVoltageWarningThreshold(static_cast<std::uint16_t>(uv_default + 10));
    m_bus_voltage.SetOverVoltageWarningThreshold(0);
    m_bus_voltage.SetUnderVoltageMode(CBusVoltage::UnderVoltageMode::WhileEnabled);
    m_bus_voltage.SetOverVoltageFaultThreshold(updateable.GetVOver());

    using Self = CSupervision;
    auto* uvf = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_UVFTHRESH, "VBUS.UVFTHRESH", 1, uv_default, ATT_NV, 0, FieldbusDataType::Integer, false,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetUnderVoltageFaultThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetUnderVoltageFaultThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CUnderVoltageLimits>([this] { return UnderVoltageMinimum(); },
                                              [this] { return UnderVoltageMaximum(); }));
    uvf->SetUnits(SUPERVISION_UNITS_VDC);
    list.RegisterCommand(uvf);

    auto* uvw = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_UVWTHRESH, "VBUS.UVWTHRESH", 1, static_cast<std::uint16_t>(uv_default + 10), ATT_NV, 0,
        FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetUnderVoltageWarningThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetUnderVoltageWarningThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 900));
    uvw->SetUnits(SUPERVISION_UNITS_VDC);
    list.RegisterCommand(uvw);

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        ID_VBUS_UVMODE, "VBUS.UVMODE", 1, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint8_t>>(
            this, [](Self* s) { return static_cast<std::uint8_t>(s->m_bus_voltage.GetUnderVoltageMode()); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint8_t>>(
            this,
            [](Self* s, std::uint8_t v) {
                s->m_bus_voltage.SetUnderVoltageMode(static_cast<CBusVoltage::UnderVoltageMode>(v));
                return EStatus{STATUS_SUCCESS};
            }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));

    auto* ovf = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_OVFTHRESH, "VBUS.OVFTHRESH", 1, updateable.GetVOver(), 0, 0, FieldbusDataType::Integer, false,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetOverVoltageFaultThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetOverVoltageFaultThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 1000));
    ovf->SetUnits(SUPERVISION_UNITS_VDC);
    ovf->SetReadOnly();
    list.RegisterCommand(ovf);
    m_ovfthresh_command = ovf;

    auto* ovw = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_OVWTHRESH, "VBUS.OVWTHRESH", 1, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetOverVoltageWarningThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetOverVoltageWarningThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 900));
    ovw->SetUnits(SUPERVISION_UNITS_VDC);
    list.RegisterCommand(ovw);

    auto* cap = new CReadOnlyCommand<std::uint32_t>(
        ID_VBUS_CAP, "VBUS.CAP", 1, 0, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint32_t>>(
            this, [](Self* s) { return s->m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusCap(); }));
    cap->SetUnits(" [uF]");
    list.RegisterCommand(cap);

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        ID_VBUS_IN_RANGE, "", 1, 0, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, bool>>(
            this, [](Self* s) { return s->m_bus_voltage.IsInOperatingRange(); })));

    auto* gain = new CReadWriteCommand<std::uint32_t>(
        ID_VBUS_CALGAIN, "VBUS.CALGAIN", 1, 100000, ATT_FLOAT, ACCESS_LEVEL_CALIBRATION, 2, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint32_t>>(
            this, [](Self* s) { return s->ReadBusCalibrationGain(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint32_t>>(
            this, [](Self* s, std::uint32_t v) { return s->WriteBusCalibrationGain(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(CALIBRATION_GAIN_MIN, CALIBRATION_GAIN_MAX));
    gain->SetUnits(" [%]");
    list.RegisterCommand(gain);

    const std::int32_t offset_limit = CALIBRATION_OFFSET_LIMIT * VBusScale();
    auto* offset = new CReadWriteCommand<std::int32_t>(
        ID_VBUS_CALOFFSET, "VBUS.CALOFFSET", 1, 0, ATT_FLOAT, ACCESS_LEVEL_CALIBRATION, 2, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::int32_t>>(
            this, [](Self* s) { return s->ReadBusCalibrationOffset(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::int32_t>>(
            this, [](Self* s, std::int32_t v) { return s->WriteBusCalibrationOffset(v); }),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-offset_limit, offset_limit));
    offset->SetUnits(SUPERVISION_UNITS_VDC);
    list.RegisterCommand(offset);

    // VBUS.OVFTHRESH is writable only while a role is logged in.
    m_bus_access.Subscribe(*m_users, {&m_ovfthresh_command});
}

CSupervision::CSupervision() = default;

CSupervision::CSupervision(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users)
{
    Build(hw, axes, users);
}

CSupervision::~CSupervision()
{
    ReleaseSpecialists();
}

// In reverse order of construction.
void CSupervision::ReleaseSpecialists()
{
    m_bus_access.Unsubscribe();
    m_fans.reset();
    m_capacitors.reset();
    m_supply.reset();
    m_regen.reset();
    m_inrush.reset();
    m_sensor_manager.reset();
}

void CSupervision::Build(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users)
{
    ReleaseSpecialists();
    m_hw = &hw;
    m_axes = &axes;
    m_users = &users;
    m_ovfthresh_command = nullptr;
    m_fault_bits = 0;
    m_power_fpga_not_configured = 0;
    m_sensor_manager = std::make_unique<CTemperatureSensorManager>();
    m_bus_voltage = CBusVoltage(VBusScale() == 2 ? 19 : 20);
    m_inrush = std::make_unique<CInRush>(hw);
    m_regen = std::make_unique<CRegenControl>(hw, *m_inrush);
    m_supply = std::make_unique<CSupplyMonitor>(hw.GetPowerBoard(), hw.GetSystemInfo(), *m_inrush);
    m_capacitors = std::make_unique<CBusCapacitorOverload>(hw);
    m_fans = std::make_unique<CFans>(hw, *m_sensor_manager, *m_regen);

    CDebugVariable::Register("CSupervision", "m_fault_bits", &m_fault_bits, CDebugVariable::TYPE_U32);
    m_regen->SetChangeGuard([this] { return RegenChangeGuard(); });
    m_regen->SetKeywordAccessRolesObserver(users);
    m_inrush->SetKeywordAccessRolesObserver(users);
    m_capacitors->SetKeywordAccessRolesObserver(users);
}

EStatus CSupervision::RegenChangeGuard() const
{
    return m_axes != nullptr && m_axes->IsAnyAxisEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
}

void CSupervision::RegisterCommands(CCommandList& list)
{
    if (!IsBuilt()) {
        return;
    }
    RegisterBusCommands(list);
    m_inrush->RegisterCommands(list);
    m_regen->RegisterCommands(list);
    m_supply->RegisterCommands(list);
    m_capacitors->RegisterCommands(list);
    m_sensor_manager->RegisterCommands(list);
    if (m_sensor_manager->HasTwoPowerSensors()) {
        m_sensor_manager->RegisterSecondPowerSensorCommands(list);
    }
    m_sensor_manager->RegisterHardwareCommands(list);
    for (const std::unique_ptr<CFanControl>& fan : m_fans->GetFanControls()) {
        fan->RegisterCommands(list);
    }
    if (m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusAcNominal() != SUPERVISION_EDS_NOT_SET) {
        RegisterNominalCommands(list);
    }
}

void CSupervision::RegisterNominalCommands(CCommandList& list)
{
    const CPowerFactoryParams& factory = m_hw->GetSystemInfo().GetPowerFactoryParams();
    const std::uint16_t ac_nominal = factory.GetVBusAcNominal();
    const std::uint16_t operational_min = factory.GetVBusOperationalMin();
    const bool has_min = operational_min != SUPERVISION_EDS_NOT_SET;
    const auto ac_min = has_min ? static_cast<std::uint16_t>(operational_min * 1.2 / SQRT2) : std::uint16_t{0};
    const auto dc_min = has_min ? static_cast<std::uint16_t>(Supervision::RoundHalfAway(ac_min * SQRT2))
                                : std::uint16_t{0};
    const auto dc_max = static_cast<std::uint16_t>(Supervision::RoundHalfAway(ac_nominal * SQRT2));

    using Self = CSupervision;
    auto* ac = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_ACNOMINAL, "VBUS.ACNOMINAL", 1, ac_nominal, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint16_t, Self>(this, [](Self* s) { return s->GetAcNominal(); }),
        Supervision::Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetAcNominal(v); }),
        Supervision::Limits<std::uint16_t>(std::min(ac_min, ac_nominal), ac_nominal));
    ac->SetUnits(" [Vrms]");
    ac->SetInUseCallback([this] { return !m_supply->IsDcOperation(); });
    list.RegisterCommand(ac);

    auto* dc = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_DCNOMINAL, "VBUS.DCNOMINAL", 1, dc_max, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint16_t, Self>(this, [](Self* s) { return s->GetDcNominal(); }),
        Supervision::Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetDcNominal(v); }),
        Supervision::Limits<std::uint16_t>(std::min(dc_min, dc_max), dc_max));
    dc->SetUnits(" [V]");
    dc->SetInUseCallback([this] { return m_supply->IsDcOperation(); });
    list.RegisterCommand(dc);
}

std::uint16_t CSupervision::GetAcNominal() const
{
    return m_hw != nullptr ? m_hw->GetSystemInfo().GetMainsVoltage() : 0;
}

std::uint16_t CSupervision::GetDcNominal() const
{
    return static_cast<std::uint16_t>(Supervision::RoundHalfAway(GetAcNominal() * SQRT2));
}

EStatus CSupervision::SetAcNominal(std::uint16_t volts)
{
    if (!IsBuilt()) {
        return CmdStatus::InvalidData;
    }
    if (m_axes->IsAnyAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    m_hw->GetSystemInfo().SetMainsVoltage(volts);
    m_inrush->RescaleToAcNominal(volts);
    m_regen->UpdateThresholds();
    m_supply->UpdateDetectionEnables(volts);
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        m_axes->SetFieldWeakeningBusVoltage(axis, static_cast<float>(volts));
    }
    return STATUS_SUCCESS;
}

EStatus CSupervision::SetDcNominal(std::uint16_t volts)
{
    return SetAcNominal(static_cast<std::uint16_t>(Supervision::RoundHalfAway(volts * (1.0 / SQRT2))));
}

void CSupervision::ApplyPowerBoardParameters()
{
    if (!IsBuilt()) {
        return;
    }
    CSystemInfo& info = m_hw->GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const CPowerUpdateableParams& updateable = info.GetPowerUpdateableParams();

    m_bus_voltage.SetOverVoltageFaultThreshold(updateable.GetVOver());
    (void)WriteBusCalibrationOffset(static_cast<std::int32_t>(factory.GetVBusCalibrationOffsetVolts() * 1000.0));
    (void)WriteBusCalibrationGain(static_cast<std::uint32_t>(factory.GetVBusCalibrationGainPct() * 1000.0));

    const std::uint8_t pwm_frequency = updateable.GetRegenPwmFrequency();
    if (pwm_frequency <= 1) {
        if (pwm_frequency != CHwInterface::s_regeneration_flag) {
            CHwInterface::s_regeneration_flag = pwm_frequency;
            (void)m_hw->SetStatusControlRegister();
        }
    } else {
        VRX_LOG(SUPERVISION_LOG_PATH, Log::Thread, Log::Error, "pwm_frequency unknown: value = %d", static_cast<int>(pwm_frequency));
    }

    m_regen->UpdateThresholds();
    m_inrush->SetNominalThresholds(updateable.GetInRushOn(), updateable.GetInRushOff());
    m_inrush->RescaleToAcNominal(GetAcNominal());

    const std::int32_t limit = CBusCapacitorOverload::ToQ10(updateable.GetBusCapRmsCurrentLimit());
    m_capacitors->SetLimit(limit);
    m_capacitors->SetCapacitanceFactor(
        static_cast<std::uint32_t>((std::uint64_t{factory.GetVBusCap()} * 68718U) >> 16));

    (void)m_hw->GetPowerBoard().WriteRegisterLanes(POWER_BOARD_STATUS_REGISTER, 1, 0x3);
}

void CSupervision::UpdateMeasurements()
{
    if (!IsBuilt()) {
        return;
    }
    CTemperatureSensor* first = nullptr;
    CTemperatureSensor* second = nullptr;
    for (const auto& [location, sensor] : m_sensor_manager->GetSensors()) {
        (void)sensor->Update();
        if (location >= CTemperatureSensorManager::LOCATION_COUNT) {
            continue;
        }
        CTemperatureSensorManager::TemperatureSensorRecord& record = m_sensor_manager->GetRecord(location);
        const auto degrees = static_cast<std::int8_t>(sensor->GetTemperature() >> 7);
        record.degrees = degrees;
        record.thousandths = static_cast<std::int32_t>((std::int64_t{sensor->GetTemperature()} * 1000) / 128);
        record.peak = std::max(record.peak, degrees);
        record.over_fault = sensor->IsOverTemperatureFault();
        record.over_warning = sensor->IsOverTemperatureWarning();
        record.under_fault = sensor->IsUnderTemperatureFault();
        record.under_warning = sensor->IsUnderTemperatureWarning();
        if (location == CTemperatureSensorManager::LOCATION_POWER1) {
            first = sensor.get();
        } else if (location == CTemperatureSensorManager::LOCATION_POWER2 ||
                   location == CTemperatureSensorManager::LOCATION_REGEN) {
            second = sensor.get();
        }
    }
    if (first != nullptr && second != nullptr) {
        m_sensor_manager->SetSimultaneousOverUnder(
            (first->IsOverTemperatureDetected() && second->IsUnderTemperatureDetected()) ||
            (second->IsOverTemperatureDetected() && first->IsUnderTemperatureDetected()));
    }

    std::uint16_t common = COMMON_DISABLE_SOURCES;
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        common &= m_axes->GetDisableSources(axis);
    }
    m_bus_voltage.SetCommonDisableSources(common);

    const std::int32_t millivolts = m_hw->ReadBusVoltage();
    const auto reading = static_cast<std::uint16_t>(millivolts <= 0 ? 0 : millivolts / 1000);
    m_inrush->Step(reading);

    if ((!m_axes->IsAnyAxisEnabled() || m_inrush->IsForcedOpen()) &&
        m_inrush->GetRelayState() != CHwInterface::s_inrush_relay_flag) {
        CHwInterface::s_inrush_relay_flag = m_inrush->GetRelayState();
        (void)m_hw->SetStatusControlRegister();
        m_inrush->SetReportedRelayState(m_inrush->GetRelayState());
    }
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        m_axes->SetInrushActive(axis, m_inrush->GetInrushActive());
    }
}

void CSupervision::ReportFaults(std::uint8_t source, std::uint8_t axis, std::uint32_t word)
{
    const std::uint8_t reaction = m_axes->GetFaultHandler(axis).SetFaultBits(source, word);
    if (reaction != 0) {
        m_axes->React(axis, reaction);
    }
}

std::uint32_t CSupervision::ExternalFaultWord(std::uint8_t axis, std::uint8_t source) const
{
    const CFpgaFaults* faults = m_hw->GetFpgaFaults();
    if (faults == nullptr || axis == 0 || axis > faults->GetRecords().size() || source >= CFpgaFaults::RECORD_WORDS) {
        return 0;
    }
    return faults->GetRecords()[axis - 1U][source];
}

std::uint32_t CSupervision::CollectFaults()
{
    if (!IsBuilt()) {
        return 0;
    }
    std::uint32_t warning = 0;
    const std::uint8_t axis_count = m_axes->GetAxisCount();

    std::uint16_t smallest = 0xFFFF;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        smallest = std::min(smallest, m_axes->GetMotorVoltMax(axis));
    }
    m_bus_voltage.SetMotorVoltageLimit(static_cast<std::uint16_t>(2 * std::min<std::uint16_t>(MOTOR_VOLTAGE_CAP, smallest)));

    bool short_circuit = false;
    bool over_power = false;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        const std::uint32_t latched = m_axes->GetFaultHandler(axis).GetLatchedWord(6);
        short_circuit = short_circuit || (latched & FAULT_REGEN_SHORT_CIRCUIT) != 0;
        over_power = over_power || (latched & FAULT_REGEN_OVER_POWER) != 0;
    }
    m_regen->SetShortCircuitLatched(short_circuit);
    m_regen->SetOverPowerLatched(over_power);

    const std::int32_t millivolts = m_hw->ReadBusVoltage();
    const auto reading = static_cast<std::int16_t>(millivolts / 1000);
    std::uint32_t bus_fault = 0;
    m_bus_voltage.Step(reading, CHwInterface::s_inrush_relay_flag != 0, bus_fault, warning,
                       CRegenControl::s_over_voltage_check != 0);
    m_fault_bits |= bus_fault;

    constexpr std::uint8_t CONTROL = CTemperatureSensorManager::LOCATION_CONTROL;
    constexpr std::uint8_t REGEN = CTemperatureSensorManager::LOCATION_REGEN;
    const CTemperatureSensorManager& sensors = *m_sensor_manager;
    m_fault_bits |= sensors.IsOverTemperatureFault(CONTROL) ? FAULT_CONTROL_OVER_TEMP : 0U;
    m_fault_bits |= sensors.IsUnderTemperatureFault(CONTROL) ? FAULT_CONTROL_UNDER_TEMP : 0U;
    warning |= sensors.IsOverTemperatureWarning(CONTROL) ? WARNING_CONTROL_OVER_TEMP : 0U;
    warning |= sensors.IsUnderTemperatureWarning(CONTROL) ? WARNING_CONTROL_UNDER_TEMP : 0U;
    if (sensors.GetSensors().count(REGEN) != 0) {
        m_fault_bits |= sensors.IsOverTemperatureFault(REGEN) ? FAULT_REGEN_OVER_TEMP : 0U;
        m_fault_bits |= sensors.IsUnderTemperatureFault(REGEN) ? FAULT_REGEN_UNDER_TEMP : 0U;
        warning |= sensors.IsOverTemperatureWarning(REGEN) ? WARNING_REGEN_OVER_TEMP : 0U;
        warning |= sensors.IsUnderTemperatureWarning(REGEN) ? WARNING_REGEN_UNDER_TEMP : 0U;
    }
    warning |= m_regen->IsEnergyCritical() ? WARNING_REGEN_ENERGY : 0U;
    m_fault_bits |= m_regen->IsOverPower() ? FAULT_REGEN_OVER_POWER : 0U;
    m_fault_bits |= m_capacitors->IsOverloaded() ? FAULT_CAPACITOR_OVERLOAD : 0U;
    warning |= m_fans->AnyStalled() ? WARNING_FAN_STALLED : 0U;

    bool any_enabled = false;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        any_enabled = any_enabled || (m_axes->GetDisableSources(axis) & ENABLED_MASK) == 0;
    }
    if (!m_supply->IsDcOperation()) {
        if (m_supply->IsPhaseLossDetected()) {
            if (any_enabled) {
                m_fault_bits |= FAULT_PHASE_LOSS;
            } else {
                warning |= WARNING_PHASE_LOSS;
            }
        }
        if (m_supply->IsPowerLossDetected()) {
            if (any_enabled) {
                m_fault_bits |= FAULT_POWER_LOSS;
                m_inrush->SetPowerLossOpenRequest(true);
            } else {
                warning |= WARNING_POWER_LOSS;
            }
        }
    }
    if (m_inrush->IsInitialBusAboveRegen()) {
        if (any_enabled) {
            m_fault_bits |= FAULT_INITIAL_BUS_HIGH;
        } else {
            warning |= WARNING_INITIAL_BUS_HIGH;
        }
    }

    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        std::uint32_t word = ExternalFaultWord(axis, 6) | m_fault_bits;
        if (m_axes->IsSupplyFaultMasked(axis)) {
            word &= ~SUPPLY_FAULT_MASK_ALWAYS;
            if (m_bus_voltage.GetUnderVoltageMode() != CBusVoltage::UnderVoltageMode::Always) {
                word &= ~CBusVoltage::FAULT_UNDER_VOLTAGE;
            }
        }
        ReportFaults(6, axis, word);
    }
    m_fault_bits = 0;

    // The power board's own status word, the validity flags of its FPGA
    // images, the board descriptions' check word and the board fault word.
    CPowerBoard& board = m_hw->GetPowerBoard();
    std::uint32_t power_board = board.m_status_flags | board.GetFlash().GetStatusFlags() |
                                m_hw->GetSystemInfo().GetStatus() | m_hw->m_board_fault_word;
    power_board |= m_power_fpga_not_configured != 0 ? FAULT_POWER_FPGA_NOT_CONFIGURED : 0U;
    if ((m_hw->m_simulated_hardware_bits & SimulatedHardware::POWER_FPGA) != 0) {
        power_board &= ~(FAULT_POWER_FPGA_NOT_CONFIGURED | FAULT_POWER_FPGA_VALIDITY);
    }
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        ReportFaults(7, axis, ExternalFaultWord(axis, 7) | power_board);
    }
    return warning;
}

void CSupervision::StepSupplyMonitor()
{
    if (IsBuilt()) {
        (void)m_supply->Step((m_hw->m_simulated_hardware_bits & SimulatedHardware::ANY_SUPPLY) != 0);
    }
}
