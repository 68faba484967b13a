#include "CFpgaSynchTimer.h"

#include "CDebugVariable.h"
#include "CFpgaGeneralPurposeDouble.h"
#include "Log.h"

namespace {
constexpr const char* FPGA_SYNCH_TIMER_LOG_PATH = "platform/zynq/zynq_lib/src/CFpgaSynchTimer";
constexpr std::uint32_t CONTROL_HOLD = 0x2;
constexpr std::uint32_t CONTROL_LOAD = 0x4;
constexpr std::uint32_t SCHEDULE_TIME_0 = 0xD00;
constexpr std::uint32_t SCHEDULE_TIME_1 = 0xD04;
constexpr std::uint32_t SCHEDULE_TIME_2 = 0xD08;
constexpr std::uint32_t SCHEDULE_MASK_0 = 0xD80;
constexpr std::uint32_t SCHEDULE_MASK_1 = 0xD84;
constexpr std::uint32_t SCHEDULE_MASK_2 = 0xD88;
constexpr std::uint32_t CYCLE_TIME = 62500;
constexpr std::uint32_t FIXED_EVENT_TIME = 52500;
}  // namespace

CFpgaSynchTimer::CFpgaSynchTimer(CFpgaGeneralPurposeDouble& fpga) : m_fpga(fpga)
{
    RegisterDebugVariables();
}

void CFpgaSynchTimer::RegisterDebugVariables()
{
    const char* cls = "CFpgaSynchTimer";
    CDebugVariable::Register(cls, "m_pll_mode", &m_pll_mode, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(cls, "m_override_cycles_until_fault", &m_override_cycles_until_fault,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(cls, "m_override_fault", &m_override_fault, CDebugVariable::TYPE_S8);
    CDebugVariable::Register(cls, "m_override_warn", &m_override_warn, CDebugVariable::TYPE_S8);
    CDebugVariable::Register(cls, "m_cycle_offset", &m_cycle_offset, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(cls, "m_num_mts_in_fb", &m_num_mts_in_fb, CDebugVariable::TYPE_U32);
}

void CFpgaSynchTimer::WriteDataHalf(std::uint32_t value)
{
    const std::uint32_t control = m_fpga.Read32(REG_PLL_CONTROL);
    m_fpga.Write32(REG_PLL_CONTROL, (control & 0xFFFFu) | ((value & 0xFFFFu) << 16));
}

void CFpgaSynchTimer::SetPllParameter(std::uint32_t parameter, std::uint32_t value)
{
    // Byte lane 0 of the select register only.
    const std::uint32_t select = m_fpga.Read32(REG_PLL_SELECT);
    m_fpga.Write32(REG_PLL_SELECT, select & ~0xFFu);
    WriteDataHalf(value);
    m_fpga.Write32(REG_PLL_SELECT, (select & ~0xFFu) | (parameter & 0xFFu));
}

void CFpgaSynchTimer::Configure(std::uint8_t mode, std::uint32_t cycle, std::uint8_t start_parameter,
                                std::uint32_t schedule_offset)
{
    m_cycle_counter_in_use = 0;
    std::uint32_t e = 0;
    std::uint32_t d = 0;
    switch (mode) {
    case 1:
    case 4:
    case 5:
        e = 25;
        d = 8;
        m_pll_start_parameter = start_parameter;
        break;
    case 2:
        e = 25;
        d = 15;
        m_pll_start_parameter = start_parameter;
        break;
    default: break;
    }
    m_pll_mode = mode;
    m_tracking = 0;
    const std::uint32_t x = e * cycle * 3125u;
    SetPllParameter(13, x / 100);
    SetPllParameter(15, d);
    m_fpga.Write32(REG_PLL_SELECT, m_monitor_index);
    SetPllParameter(9, x / 200);
    SetPllParameter(11, d / 2);
    m_fpga.Write32(REG_PLL_SELECT, m_monitor_index);
    LoadSchedule(schedule_offset);
    m_configured = 1;
}

void CFpgaSynchTimer::LoadSchedule(std::uint32_t offset)
{
    std::uint32_t second_time = 0;
    switch (m_pll_mode) {
    case 1:
    case 2: second_time = CYCLE_TIME - offset; break;
    case 4:
    case 5: second_time = FIXED_EVENT_TIME; break;
    default: return;
    }
    m_fpga.Write32(REG_CONTROL, m_fpga.Read32(REG_CONTROL) | CONTROL_HOLD);
    m_fpga.Write32(SCHEDULE_TIME_0, CYCLE_TIME / 2);
    m_fpga.Write32(SCHEDULE_MASK_0, 0xF8);
    m_fpga.Write32(SCHEDULE_TIME_1, second_time);
    m_fpga.Write32(SCHEDULE_MASK_1, 2);
    m_fpga.Write32(SCHEDULE_TIME_2, CYCLE_TIME);
    m_fpga.Write32(SCHEDULE_MASK_2, 0x305);
    m_fpga.Write32(REG_CONTROL, (m_fpga.Read32(REG_CONTROL) & ~CONTROL_HOLD) | CONTROL_LOAD);
    for (std::uint32_t poll = 0; poll < LOAD_POLL_LIMIT; ++poll) {
        if ((m_fpga.Read32(REG_CONTROL) & CONTROL_LOAD) == 0) {
            return;
        }
    }
    VRX_LOG(FPGA_SYNCH_TIMER_LOG_PATH, Log::Thread, Log::Error, "Failed loading new sync timer schedule");
}

void CFpgaSynchTimer::Start(std::uint8_t parameter_a, std::uint8_t parameter_b)
{
    m_fpga.Write32(REG_START, (std::uint32_t{m_pll_start_parameter} << 8) | 4u);
    std::uint32_t control = m_fpga.Read32(REG_PLL_CONTROL);
    control = (control & ~0x6u) | ((std::uint32_t{parameter_b} << 1) & 0x6u);
    control = (control & ~0xFF00u) | (std::uint32_t{parameter_a} << 8) | 1u;
    m_fpga.Write32(REG_PLL_CONTROL, control);
    m_started = 1;
}

void CFpgaSynchTimer::Stop()
{
    const std::uint32_t control = m_fpga.Read32(REG_PLL_CONTROL);
    m_fpga.Write32(REG_PLL_CONTROL, (control & ~0xFFFFu) | 1u);
}

std::uint32_t CFpgaSynchTimer::ReadStatus()
{
    return m_fpga.Read32(REG_STATUS);
}

std::uint8_t CFpgaSynchTimer::ReloadPllState()
{
    m_pll_state = static_cast<std::uint8_t>((ReadStatus() >> 8) & 0xFFu);
    return m_pll_state;
}

namespace {
bool WithOverride(std::int8_t override_value, bool status_bit)
{
    return override_value > 0 ? override_value == 1 : status_bit;
}
}  // namespace

bool CFpgaSynchTimer::FaultCondition()
{
    return WithOverride(m_override_fault, (ReadStatus() & 0x8u) != 0);
}

bool CFpgaSynchTimer::WarningCondition()
{
    return WithOverride(m_override_warn, (ReadStatus() & 0x4u) != 0);
}

bool CFpgaSynchTimer::BeginTracking()
{
    m_period = static_cast<std::uint16_t>(m_fpga.Read32(REG_PERIOD) & 0xFFFFu);
    m_tick_count = static_cast<std::uint16_t>(m_fpga.Read32(REG_START) >> 16);
    m_tracking = 1;
    return m_tick_count == m_pll_start_parameter;
}

bool CFpgaSynchTimer::AdvanceTracking()
{
    ++m_tick_count;
    if (m_tick_count >= m_period) {
        m_tick_count = 0;
    }
    return m_tick_count == m_pll_start_parameter;
}

void CFpgaSynchTimer::SetMonitorIndex(std::uint32_t index)
{
    m_monitor_index = index;
    m_fpga.Write32(REG_PLL_SELECT, (m_fpga.Read32(REG_PLL_SELECT) & ~0xFFu) | (index & 0xFFu));
}

std::uint32_t CFpgaSynchTimer::GetMonitorIndex() { return m_fpga.Read32(REG_PLL_SELECT); }

void CFpgaSynchTimer::SetMonitorValue(std::uint16_t value) { WriteDataHalf(value); }

std::uint32_t CFpgaSynchTimer::GetMonitorValue() { return m_fpga.Read32(REG_MONITOR_VALUE); }
