#include "CFpgaCurrentLoop.h"

#include <cmath>

#include "CDebugVariable.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CId.h"
#include "CmdStatus.h"
#include "HwInterfaceBits.h"
#include "Log.h"

namespace {
constexpr const char* FPGA_CURRENT_LOOP_LOG_PATH = "platform/zynq/zynq_lib/src/CFpgaCurrentLoop";
constexpr std::uint32_t STAGE_2_BASE = 0x40000;
constexpr CFpgaCurrentLoop::CyclicIndices STAGE_INDICES[2] = {
    {{60, 61, 56, 57, 33, 32, 14, 26, 28, 30}, 58, 59, 54, 55, 36},
    {{52, 53, 48, 49, 35, 34, 15, 27, 29, 31}, 50, 51, 46, 47, 37}};
constexpr double GAIN_FACTOR = 1473156.4587217127;
constexpr double BANDWIDTH_TO_REGISTER = 0.5270717853328913;
constexpr double REGISTER_TO_BANDWIDTH = 1.8972747694479863;
constexpr std::uint16_t STATUS_NOT_READY_BIT = 0x40;

// value x constant as a fixed-point product: a 31-bit mantissa of the
// constant and a power-of-two shift, truncated.
std::uint16_t FixedPointProduct(std::uint16_t value, double constant)
{
    int exponent = 0;
    const double fraction = std::frexp(constant, &exponent);  // constant = fraction x 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 31));
    const int shift = 31 - exponent;
    const std::uint64_t product = std::uint64_t{value} * mantissa;
    return static_cast<std::uint16_t>(shift >= 0 ? product >> shift : product << -shift);
}
}  // namespace

CFpgaCurrentLoop::CFpgaCurrentLoop(CHwInterface& hw, std::uint16_t id)
    : m_id(CId(id).Get()), m_hw(hw), m_axis_bit(0), m_register_base(0), m_indices(STAGE_INDICES[id == 2 ? 1 : 0])
{
    if (id == 1 || id == 2) {
        m_axis_bit = 1u << (id - 1);
        m_register_base = id == 2 ? STAGE_2_BASE : 0;
    } else {
        VRX_LOG(FPGA_CURRENT_LOOP_LOG_PATH, Log::Thread, Log::Error, "Invalid power stage id : %d", static_cast<int>(id));
        m_axis_bit = 1;
    }
}

void CFpgaCurrentLoop::WriteMasked(std::uint32_t offset, std::uint32_t value, std::uint8_t byte_enables)
{
    (void)m_hw.GetRmmFake().WriteMasked(m_register_base + offset, value, byte_enables);
}

void CFpgaCurrentLoop::WriteDeadTimeByte(std::uint8_t value)
{
    WriteMasked(REG_DEAD_TIME, value, 0x1);
    m_dead_time = value;
}

void CFpgaCurrentLoop::WritePwmPeriod(std::uint16_t period)
{
    WriteMasked(REG_PWM_PERIOD, period, 0x3);
    m_pwm_period = period;
}

void CFpgaCurrentLoop::WritePwmMode(std::uint16_t mode)
{
    WriteMasked(REG_PWM_MODE, mode, 0x3);
    m_pwm_mode = mode;
}

void CFpgaCurrentLoop::ClearVoltageModeBit()
{
    m_control_word = static_cast<std::uint16_t>(m_control_word & ~CONTROL_VOLTAGE_MODE);
    (void)m_hw.GetRmmFake().WriteFromIsr(m_register_base + REG_CONTROL, m_control_word);
}

void CFpgaCurrentLoop::ClearVoltageLoop()
{
    m_voltage_loop = 0;
    WriteMasked(REG_VOLTAGE_LOOP, 0, 0x3);
}

void CFpgaCurrentLoop::WriteCurrentScales(std::uint16_t iu_scale, std::uint16_t iv_scale)
{
    WriteMasked(REG_IU_SCALE, iu_scale, 0x3);
    WriteMasked(REG_IV_SCALE, iv_scale, 0x3);
    m_iu_scale = iu_scale;
    m_iv_scale = iv_scale;
}

void CFpgaCurrentLoop::ClearRegister24BC()
{
    m_register_24BC = 0;
    WriteMasked(REG_24BC, 0, 0x3);
}

void CFpgaCurrentLoop::UpdatePwmScaling(std::uint16_t vbus_scale)
{
    const std::uint32_t counts = (m_control_word & CONTROL_DOUBLE_PERIOD) != 0 ? m_pwmCounts * 2 : m_pwmCounts;
    m_period_counts = static_cast<std::uint16_t>(counts);
    const std::uint32_t period = counts & ~0x3Fu;
    if (period == 0) {
        // No PWM period known yet: a scale over a zero period has no meaning.
        return;
    }
    const std::uint32_t scale = vbus_scale & 0xFFu;
    const float feedback_factor = static_cast<float>(scale) * 436906.66f;
    const std::int64_t command_factor =
        static_cast<std::int64_t>(static_cast<double>(scale) * 25e6 * 2.0 / 68502.0 * 1024.0);
    m_voltage_feedback_scale = feedback_factor / static_cast<float>(period);
    m_voltage_feedback_reciprocal = m_voltage_feedback_scale != 0.0f ? 1.0f / m_voltage_feedback_scale : 0.0f;
    m_voltage_command_scale = static_cast<std::int32_t>(command_factor / period);
}

void CFpgaCurrentLoop::ClearControlEnable()
{
    m_enable_word = static_cast<std::uint16_t>(m_enable_word & ~1u);
    (void)m_hw.GetRmmFake().WriteFromIsr(m_register_base + REG_ENABLE, m_enable_word);
    m_enabled = 0;
}

void CFpgaCurrentLoop::SetDeadTime(std::uint16_t nanoseconds)
{
    const auto value = static_cast<std::uint8_t>(nanoseconds / DEAD_TIME_UNIT_NS);
    WriteMasked(REG_DEAD_TIME, value, 0x1);
    m_dead_time = value;
}

std::uint16_t CFpgaCurrentLoop::GetDeadTime()
{
    std::uint32_t value = 0;
    (void)m_hw.GetRmmFake().Read(m_register_base + REG_DEAD_TIME, value);
    return static_cast<std::uint16_t>((value & 0xFFu) * DEAD_TIME_UNIT_NS);
}

void CFpgaCurrentLoop::SetVoltageMode(bool on)
{
    m_control_word = on ? static_cast<std::uint16_t>(m_control_word | CONTROL_VOLTAGE_MODE)
                        : static_cast<std::uint16_t>(m_control_word & ~CONTROL_VOLTAGE_MODE);
    (void)m_hw.GetRmmFake().WriteFromIsr(m_register_base + REG_CONTROL, m_control_word);
}

void CFpgaCurrentLoop::SetVoltageBandwidth(std::uint16_t value)
{
    m_voltage_loop = GetVoltageMode() ? FixedPointProduct(value, BANDWIDTH_TO_REGISTER) : 0;
    WriteMasked(REG_VOLTAGE_LOOP, m_voltage_loop, 0x3);
}

std::uint16_t CFpgaCurrentLoop::GetVoltageBandwidth() const
{
    return FixedPointProduct(m_voltage_loop, REGISTER_TO_BANDWIDTH);
}

void CFpgaCurrentLoop::SetVoltageGain(std::uint16_t value)
{
    m_voltage_loop = GetVoltageMode() ? value : 0;
    WriteMasked(REG_VOLTAGE_LOOP, m_voltage_loop, 0x3);
}

void CFpgaCurrentLoop::SetIntegratorEnable(bool on)
{
    std::uint32_t value = 0;
    (void)m_hw.GetRmmFake().Read(m_register_base + REG_INTEGRATOR, value);
    value = on ? (value & ~1u) : (value | 1u);
    m_integrator_word = static_cast<std::uint16_t>(value);
    (void)m_hw.GetRmmFake().Write(m_register_base + REG_INTEGRATOR, value);
}

bool CFpgaCurrentLoop::GetIntegratorEnable()
{
    std::uint32_t value = 0;
    (void)m_hw.GetRmmFake().Read(m_register_base + REG_INTEGRATOR, value);
    return (value & 1u) == 0;
}

void CFpgaCurrentLoop::ChangeControlBits(bool set, std::uint16_t mask)
{
    // A failed read (no link to the power board) keeps the cached copy, so
    // that successive changes do not undo each other.
    std::uint32_t value = 0;
    if (m_hw.GetRmmFake().Read(m_register_base + REG_CONTROL, value) == STATUS_SUCCESS) {
        m_control_word = static_cast<std::uint16_t>(value);
    }
    m_control_word = static_cast<std::uint16_t>(set ? (m_control_word | mask) : (m_control_word & ~mask));
    (void)m_hw.GetRmmFake().Write(m_register_base + REG_CONTROL, m_control_word);
}

std::uint32_t CFpgaCurrentLoop::GetIPeak() const
{
    const CCurrentLoopCfgFactoryGroup::IlConfig* record =
        m_hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops().FindRecord(CId(m_id));
    return record != nullptr ? record->IPeak : 0;
}

EStatus CFpgaCurrentLoop::SetDeadbandCurrentLimit(std::uint16_t value)
{
    // A description may leave out the stage's record or give an IPeak of 0.
    const std::uint32_t ipeak = GetIPeak();
    if (ipeak == 0) {
        return CmdStatus::InvalidData;
    }
    m_db_ilimit = static_cast<std::uint32_t>(std::uint64_t{value} * CHwInterface::CURRENT_COMMAND_FULL_SCALE / ipeak);
    WriteMasked(REG_DEADBAND_LIMIT, m_db_ilimit, 0x3);
    return STATUS_SUCCESS;
}

void CFpgaCurrentLoop::EngageCurrentLimit(std::uint16_t limit, std::uint16_t enable_bits)
{
    m_db_ilimit = limit;
    WriteMasked(REG_DEADBAND_LIMIT, m_db_ilimit, 0x3);
    m_enabled = 1;
    m_second_flag = 1;
    m_enable_word = static_cast<std::uint16_t>(m_enable_word | enable_bits);
    (void)m_hw.GetRmmFake().WriteFromIsr(m_register_base + REG_ENABLE, m_enable_word);
}

void CFpgaCurrentLoop::ClearEnableBits()
{
    ClearControlEnable();
    m_enable_word = static_cast<std::uint16_t>(m_enable_word & ~2u);
    (void)m_hw.GetRmmFake().WriteFromIsr(m_register_base + REG_ENABLE, m_enable_word);
    m_second_flag = 0;
}

void CFpgaCurrentLoop::ClearFaultRegisters()
{
    WriteMasked(REG_FAULT_1, 0, 0x3);
    WriteMasked(REG_FAULT_2, 0, 0x3);
}

std::uint32_t CFpgaCurrentLoop::GetGainScaleCode() const
{
    return m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale() & 0xFFu;
}

void CFpgaCurrentLoop::WriteGains(std::uint16_t q_gain, std::uint16_t reciprocal, std::uint16_t d_gain)
{
    m_q_gain = q_gain;
    m_reciprocal_gain = reciprocal;
    m_d_gain = d_gain;
    WriteMasked(REG_Q_GAIN, q_gain, 0x3);
    WriteMasked(REG_RECIPROCAL_GAIN, reciprocal, 0x3);
    WriteMasked(REG_D_GAIN, d_gain, 0x3);
}

void CFpgaCurrentLoop::WriteGainTableEntry(std::uint8_t index, std::uint8_t value)
{
    WriteMasked(REG_GAIN_TABLE_INDEX, index, 0x1);
    WriteMasked(REG_GAIN_TABLE_DATA, value, 0x1);
}

std::int32_t CFpgaCurrentLoop::ScaleGain(std::uint32_t raw) const
{
    const std::uint32_t ipeak = GetIPeak();
    if (ipeak == 0) {
        return 0;
    }
    const double vbus_scale = m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale() & 0xFFu;
    return static_cast<std::int32_t>(std::llround(raw * GAIN_FACTOR * vbus_scale / ipeak));
}

std::int32_t CFpgaCurrentLoop::ReadScaledRegister()
{
    std::uint32_t raw = 0;
    (void)m_hw.GetRmmFake().Read(m_register_base + REG_Q_GAIN, raw);
    m_q_gain = static_cast<std::uint16_t>(raw);
    return ScaleGain(m_q_gain);
}

std::int32_t CFpgaCurrentLoop::ReadScaledDRegister()
{
    std::uint32_t raw = 0;
    (void)m_hw.GetRmmFake().Read(m_register_base + REG_D_GAIN, raw);
    m_d_gain = static_cast<std::uint16_t>(raw);
    return ScaleGain(m_d_gain);
}

std::int64_t CFpgaCurrentLoop::VoltageCommandToUser(std::int64_t value) const
{
    return ((value * m_voltage_command_scale) >> 7) * 125;
}

std::int64_t CFpgaCurrentLoop::VoltageCommandToInternal(std::int64_t value) const
{
    const std::int64_t divisor = std::int64_t{m_voltage_command_scale} * 1000;
    return divisor != 0 ? (value * 1024) / divisor : 0;
}

double CFpgaCurrentLoop::VoltageCommandScaleFactor() const
{
    return static_cast<double>(m_voltage_command_scale) * 1000.0 / 1024.0;
}

std::int64_t CFpgaCurrentLoop::VoltageFeedbackToUser(std::int64_t value) const
{
    return static_cast<std::int64_t>(static_cast<float>(value) * m_voltage_feedback_scale);
}

std::int64_t CFpgaCurrentLoop::VoltageFeedbackToInternal(std::int64_t value) const
{
    return static_cast<std::int64_t>(static_cast<float>(value) * m_voltage_feedback_reciprocal);
}

void CFpgaCurrentLoop::WritePhaseOffset(bool phase_v, std::int32_t offset)
{
    const auto raw = static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) * 2U);
    (phase_v ? m_iv_offset : m_iu_offset) = raw;
    WriteMasked(phase_v ? REG_IV_OFFSET : REG_IU_OFFSET, raw, 0x3);
}

std::int32_t CFpgaCurrentLoop::ReadPhaseOffset(bool phase_v)
{
    std::uint32_t raw = phase_v ? m_iv_offset : m_iu_offset;
    (void)m_hw.GetRmmFake().Read(m_register_base + (phase_v ? REG_IV_OFFSET : REG_IU_OFFSET), raw);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw)) / 2;
}

std::int16_t CFpgaCurrentLoop::ReadCyclicChannel(std::uint16_t index)
{
    return static_cast<std::int16_t>(m_hw.GetCyclic().Read16(index));
}

bool CFpgaCurrentLoop::IsPowerStageReady()
{
    if (m_simulated_hardware_bits != nullptr && (*m_simulated_hardware_bits & SimulatedHardware::POWER_STAGE) != 0) {
        return false;
    }
    return (m_hw.GetCyclic().Read16(m_indices.status) & STATUS_NOT_READY_BIT) == 0;
}

void CFpgaCurrentLoop::RegisterDebugVariables()
{
    CDebugVariable::Register("CFpgaCurrentLoop", "m_pwmCounts", &m_pwmCounts, CDebugVariable::TYPE_U32);
    CDebugVariable::Register("CFpgaCurrentLoop", "m_db_ilimit", &m_db_ilimit, CDebugVariable::TYPE_U32);
}
