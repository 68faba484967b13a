#include "CFpgaCurrentLoop.h"

#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CId.h"
#include "Log.h"

namespace {
constexpr const char* LOG_PATH = "platform/zynq/zynq_lib/src/CFpgaCurrentLoop";
constexpr std::uint32_t STAGE_2_BASE = 0x40000;
}  // namespace

CFpgaCurrentLoop::CFpgaCurrentLoop(CHwInterface& hw, std::uint16_t id)
    : m_id(CId(id).Get()), m_hw(hw), m_axis_bit(0), m_register_base(0)
{
    if (id == 1 || id == 2) {
        m_axis_bit = 1u << (id - 1);
        m_register_base = id == 2 ? STAGE_2_BASE : 0;
    } else {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid power stage id : %d", static_cast<int>(id));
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
