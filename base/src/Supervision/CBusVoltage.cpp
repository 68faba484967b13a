#include "CBusVoltage.h"

#include <cmath>
#include <functional>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMutex.h"
#include "CPowerBoard.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "CmdStatus.h"

namespace {

constexpr std::uint32_t BUS_VOLTAGE_CALIBRATION_GAIN_MIN = 93549;
constexpr std::uint32_t BUS_VOLTAGE_CALIBRATION_GAIN_MAX = 106401;
constexpr std::int32_t BUS_VOLTAGE_CALIBRATION_OFFSET_LIMIT = 32000;
// Keyword access level of the calibration keywords (high flag word).
constexpr std::uint32_t BUS_VOLTAGE_CALIBRATION_ACCESS = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr const char* BUS_VOLTAGE_UNITS_VDC = " [Vdc]";
constexpr std::uint16_t BUS_VOLTAGE_PRIVILEGED_MAXIMUM = 1000;

// A 16-bit value that reads negative as signed 16-bit counts as 0.
std::uint16_t BusVoltageNotNegative(std::uint16_t value)
{
    return static_cast<std::int16_t>(value) < 0 ? 0 : value;
}

// Limits read at each check from their owners. A minimum above the maximum
// (a board description can set that for the under-voltage fault threshold)
// refuses the write with "greater than maximum" instead of stopping the drive.
class CBusVoltageLimits : public ICommandLimitsMinMax<std::uint16_t>
{
public:
    using Function = std::function<std::uint16_t()>;
    CBusVoltageLimits(Function minimum, Function maximum)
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

CBusVoltage::CBusVoltage(CHwInterface& hw, UserMgmt::CDriveUserManager& users) : m_hw(hw), m_users(users) {}

void CBusVoltage::SetOverVoltageFaultThreshold(std::uint16_t volts)
{
    m_ov_fault = volts;
    m_ov_fault_counts = static_cast<std::uint16_t>(CHwInterface::BusVoltsToCounts(volts));
}

bool CBusVoltage::IsInOperatingRange() const
{
    return m_uv_fault <= m_present && m_present <= m_ov_fault;
}

void CBusVoltage::Step(std::int16_t v, bool relay_closed, std::uint32_t& fault, std::uint32_t& warning,
                       bool over_voltage_check)
{
    fault = 0;
    warning = 0;
    m_present = v;
    if (m_startup_window) {
        ++m_startup_count;
        if (v > 0 || m_startup_count > STARTUP_WINDOW_STEPS) {
            m_startup_window = false;
        }
    }

    m_filtered = static_cast<std::uint16_t>(m_average.Add(v));

    if (m_reading_out_of_range) {
        fault |= FAULT_READING_OUT_OF_RANGE;
    }
    if (over_voltage_check && v > m_ov_fault) {
        fault |= FAULT_OVER_VOLTAGE;
    }

    // Over-voltage warning with a hysteresis of 1/32 of the threshold.
    if (m_ov_warning == 0) {
        m_ov_warning_active = false;
    } else {
        if (v > m_ov_warning) {
            m_ov_warning_active = true;
        } else if (m_ov_warning_active && v < m_ov_warning - m_ov_warning / 32) {
            m_ov_warning_active = false;
        }
        if (m_ov_warning_active) {
            warning |= WARNING_OVER_VOLTAGE;
        }
    }

    if (static_cast<std::int16_t>(m_filtered) > static_cast<std::int16_t>(m_motor_voltage_limit)) {
        if (m_motor_voltage_count < MOTOR_VOLTAGE_STEPS) {
            ++m_motor_voltage_count;
        } else {
            fault |= FAULT_MOTOR_VOLTAGE;
        }
    } else {
        m_motor_voltage_count = 0;
    }

    if (m_uv_warning != 0 && v < m_uv_warning && !m_startup_window) {
        ++m_uv_warning_count;
        if (m_uv_warning_count >= UNDER_VOLTAGE_WARNING_STEPS) {
            warning |= WARNING_UNDER_VOLTAGE;
            m_uv_warning_count = UNDER_VOLTAGE_WARNING_STEPS;
        }
    } else {
        m_uv_warning_count = 0;
        warning &= ~WARNING_UNDER_VOLTAGE;
    }

    if (v > m_uv_fault + UNDER_VOLTAGE_HYSTERESIS || m_startup_window) {
        m_uv_fault_active = false;
        return;
    }
    bool check = false;
    if (m_uv_mode == UnderVoltageMode::Always) {
        check = true;
    } else if (m_uv_mode == UnderVoltageMode::WhileEnabled) {
        check = (m_common_disable_sources & 0xFFF5) == 0;
    } else {
        m_uv_fault_active = false;
    }
    if (!check) {
        return;
    }
    if (v < m_uv_fault || !relay_closed) {
        m_uv_fault_active = true;
        fault |= FAULT_UNDER_VOLTAGE;
    } else if (m_uv_fault_active) {
        fault |= FAULT_UNDER_VOLTAGE;
    }
}

std::uint8_t CBusVoltage::EncodeOffset(std::int32_t millivolts, std::uint16_t vbus_scale)
{
    const double scaled = static_cast<double>(millivolts) * 128.0 * 256.0 /
                          (static_cast<double>(vbus_scale * 256U) * 15.751008064516128 * 16.0);
    return static_cast<std::uint8_t>((static_cast<std::int32_t>(scaled + 64.0) >> 7) & 0xFF);
}

std::int32_t CBusVoltage::DecodeOffset(std::uint8_t byte, std::uint16_t vbus_scale)
{
    const auto s = static_cast<std::int8_t>(byte);
    return static_cast<std::int32_t>(s * 16 * static_cast<double>(vbus_scale) * 0.01575100806451613 * 1000.0);
}

std::uint8_t CBusVoltage::EncodeGain(std::uint32_t thousandths_percent)
{
    const double scaled = (static_cast<double>(thousandths_percent) / 100000.0 - 1.0) * 253952.0 + 64.0;
    const auto word = static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
    return static_cast<std::uint8_t>((word >> 7) & 0xFF);
}

std::uint32_t CBusVoltage::DecodeGain(std::uint8_t byte)
{
    const auto s = static_cast<std::int8_t>(byte);
    return static_cast<std::uint32_t>((static_cast<double>(s) * 100.0 / 1984.0 + 100.0) * 1000.0);
}

std::uint16_t CBusVoltage::VBusScale() const
{
    const std::uint16_t scale = m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale();
    return scale == 0 ? 1 : scale;
}

std::uint16_t CBusVoltage::UnderVoltageMinimum() const
{
    if (m_users.RoleLevel() >= 1) {
        return 0;
    }
    CSystemInfo& info = m_hw.GetSystemInfo();
    const std::uint16_t operational_min = info.GetPowerFactoryParams().GetVBusOperationalMin();
    return BusVoltageNotNegative(operational_min != CPowerFactoryParams::NOT_SET
                                     ? operational_min
                                     : info.GetPowerUpdateableParams().GetVUnder());
}

std::uint16_t CBusVoltage::UnderVoltageMaximum() const
{
    if (m_users.RoleLevel() >= 1) {
        return BUS_VOLTAGE_PRIVILEGED_MAXIMUM;
    }
    return m_hw.GetSystemInfo().GetPowerUpdateableParams().GetVOver();
}

EStatus CBusVoltage::WriteCalibrationOffset(std::int32_t millivolts)
{
    const std::uint8_t byte = EncodeOffset(millivolts, VBusScale());
    return m_hw.GetPowerBoard().WriteRegisterLanes(CALIBRATION_REGISTER, byte, 0x1);
}

EStatus CBusVoltage::WriteCalibrationGain(std::uint32_t thousandths_percent)
{
    const std::uint8_t byte = EncodeGain(thousandths_percent);
    // Right-aligned data; the byte enable selects the high byte.
    return m_hw.GetPowerBoard().WriteRegisterLanes(CALIBRATION_REGISTER, byte, 0x2);
}

std::int32_t CBusVoltage::ReadCalibrationOffset()
{
    std::uint32_t word = 0;
    (void)m_hw.GetPowerBoard().ReadRegister(CALIBRATION_REGISTER, word);
    return DecodeOffset(static_cast<std::uint8_t>(word & 0xFF), VBusScale());
}

std::uint32_t CBusVoltage::ReadCalibrationGain()
{
    // The register is read into the hardware interface's power-board read
    // word, under its hardware mutex.
    std::uint32_t word = 0;
    {
        vrx::CMutexLock lock(m_hw.GetHardwareMutex());
        std::uint32_t& read_word = m_hw.GetPowerBoardReadWord();
        read_word = 0;
        (void)m_hw.GetPowerBoard().ReadRegister(CALIBRATION_REGISTER, read_word);
        word = read_word;
    }
    return DecodeGain(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

void CBusVoltage::RegisterCommands(CCommandList& list)
{
    CSystemInfo& info = m_hw.GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const CPowerUpdateableParams& updateable = info.GetPowerUpdateableParams();

    // Default under-voltage fault threshold: 0.79 of the AC nominal's peak
    // rectified level when the board gives one, else its VUnder.
    const std::uint16_t ac_nominal = factory.GetVBusAcNominal();
    const std::uint16_t uv_default = BusVoltageNotNegative(
        ac_nominal != CPowerFactoryParams::NOT_SET ? static_cast<std::uint16_t>(ac_nominal * 0.7916666666666666)
                                              : updateable.GetVUnder());
    SetUnderVoltageFaultThreshold(uv_default);
    SetUnderVoltageWarningThreshold(static_cast<std::uint16_t>(uv_default + 10));
    SetOverVoltageWarningThreshold(0);
    SetUnderVoltageMode(UnderVoltageMode::WhileEnabled);
    SetOverVoltageFaultThreshold(updateable.GetVOver());

    using Self = CBusVoltage;
    // The thresholds, stored and read as they are (volts).
    const auto threshold = [this](std::uint16_t id, const char* name, std::uint16_t default_value,
                                  std::uint64_t flags, bool check_default, std::uint16_t (Self::*get)() const,
                                  void (Self::*set)(std::uint16_t), std::shared_ptr<CCommandLimits> limits) {
        auto* command = new CReadWriteCommand<std::uint16_t>(
            id, name, 1, default_value, flags, 0, FieldbusDataType::Integer, check_default,
            Supervision::Getter<std::uint16_t, Self>(this, [get](Self* s) { return (s->*get)(); }),
            CmdPolicy::Store<std::uint16_t, Self>(this, [set](Self* s, std::uint16_t v) { (s->*set)(v); }),
            std::move(limits));
        command->SetUnits(BUS_VOLTAGE_UNITS_VDC);
        return command;
    };

    list.RegisterCommand(threshold(ID_VBUS_UVFTHRESH, "VBUS.UVFTHRESH", uv_default, ATT_NV, false,
                                   &Self::GetUnderVoltageFaultThreshold, &Self::SetUnderVoltageFaultThreshold,
                                   std::make_shared<CBusVoltageLimits>([this] { return UnderVoltageMinimum(); },
                                                                       [this] { return UnderVoltageMaximum(); })));
    list.RegisterCommand(threshold(ID_VBUS_UVWTHRESH, "VBUS.UVWTHRESH", static_cast<std::uint16_t>(uv_default + 10),
                                   ATT_NV, true, &Self::GetUnderVoltageWarningThreshold,
                                   &Self::SetUnderVoltageWarningThreshold, Supervision::Limits<std::uint16_t>(0, 900)));

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        ID_VBUS_UVMODE, "VBUS.UVMODE", 1, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint8_t, Self>(
            this, [](Self* s) { return static_cast<std::uint8_t>(s->GetUnderVoltageMode()); }),
        CmdPolicy::Store<std::uint8_t, Self>(
            this, [](Self* s, std::uint8_t v) { s->SetUnderVoltageMode(static_cast<UnderVoltageMode>(v)); }),
        Supervision::Limits<std::uint8_t>(0, 1)));

    // Bounded by the drive's bus-voltage value; read-only until a role logs in.
    m_ovfthresh_command = threshold(
        ID_VBUS_OVFTHRESH, "VBUS.OVFTHRESH", updateable.GetVOver(), 0, false, &Self::GetOverVoltageFaultThreshold,
        &Self::SetOverVoltageFaultThreshold,
        std::make_shared<CBusVoltageLimits>(
            [] { return std::uint16_t{0}; },
            [this] { return m_bus_voltage_source != nullptr ? *m_bus_voltage_source : std::uint16_t{0}; }));
    m_ovfthresh_command->SetReadOnly();
    list.RegisterCommand(m_ovfthresh_command);
    list.RegisterCommand(threshold(ID_VBUS_OVWTHRESH, "VBUS.OVWTHRESH", 0, ATT_NV, true,
                                   &Self::GetOverVoltageWarningThreshold, &Self::SetOverVoltageWarningThreshold,
                                   Supervision::Limits<std::uint16_t>(0, 900)));

    auto* cap = new CReadOnlyCommand<std::uint32_t>(
        ID_VBUS_CAP, "VBUS.CAP", 1, 0, 0, 0, FieldbusDataType::Integer,
        Supervision::Getter<std::uint32_t, Self>(
            this, [](Self* s) { return s->m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusCap(); }));
    cap->SetUnits(" [uF]");
    list.RegisterCommand(cap);

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        ID_VBUS_IN_RANGE, "", 1, 0, 0, 0, FieldbusDataType::Integer,
        Supervision::Getter<bool, Self>(this, [](Self* s) { return s->IsInOperatingRange(); })));

    auto* gain = new CReadWriteCommand<std::uint32_t>(
        ID_VBUS_CALGAIN, "VBUS.CALGAIN", 1, 100000, ATT_FLOAT, BUS_VOLTAGE_CALIBRATION_ACCESS, 2, true,
        Supervision::Getter<std::uint32_t, Self>(this, [](Self* s) { return s->ReadCalibrationGain(); }),
        Supervision::Setter<std::uint32_t, Self>(this,
                                                 [](Self* s, std::uint32_t v) { return s->WriteCalibrationGain(v); }),
        Supervision::Limits<std::uint32_t>(BUS_VOLTAGE_CALIBRATION_GAIN_MIN, BUS_VOLTAGE_CALIBRATION_GAIN_MAX));
    gain->SetUnits(" [%]");
    list.RegisterCommand(gain);

    const std::int32_t offset_limit = BUS_VOLTAGE_CALIBRATION_OFFSET_LIMIT * VBusScale();
    auto* offset = new CReadWriteCommand<std::int32_t>(
        ID_VBUS_CALOFFSET, "VBUS.CALOFFSET", 1, 0, ATT_FLOAT, BUS_VOLTAGE_CALIBRATION_ACCESS, 2, true,
        Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return s->ReadCalibrationOffset(); }),
        Supervision::Setter<std::int32_t, Self>(this,
                                                [](Self* s, std::int32_t v) { return s->WriteCalibrationOffset(v); }),
        Supervision::Limits<std::int32_t>(-offset_limit, offset_limit));
    offset->SetUnits(BUS_VOLTAGE_UNITS_VDC);
    list.RegisterCommand(offset);

    // VBUS.OVFTHRESH is writable only while a role is logged in.
    m_access.Subscribe(m_users, {&m_ovfthresh_command});
}
