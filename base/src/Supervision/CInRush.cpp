#include "CInRush.h"

#include <cstdlib>

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CPowerFactoryParams.h"
#include "CReadWriteCommand.h"

namespace {
constexpr const char* IN_RUSH_DEBUG_CLASS = "CInRush";
}  // namespace

CInRush::CInRush(CHwInterface& hw) : m_hw(hw), m_tick(CHwInterface::m_1msTimer)
{
    if (CHwInterface::s_inrush_relay_flag != 0) {
        CHwInterface::s_inrush_relay_flag = 0;
        (void)m_hw.SetStatusControlRegister();
    }
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_u16_last_average", &m_u16_last_average, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_b_inrush_relay_state", &m_b_inrush_relay_state, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "hw_relay_status", &hw_relay_status, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_allow_regen", &m_allow_regen, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_u8_settled_counter", &m_u8_settled_counter, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_u8_count1", &m_u8_count1, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(IN_RUSH_DEBUG_CLASS, "m_force_relay_open", &m_force_relay_open, CDebugVariable::TYPE_U8);
}

void CInRush::RegisterCommands(CCommandList& list)
{
    using Supervision::Getter;
    using Supervision::Setter;
    using Self = CInRush;
    // The defaults are the board's values, which the start-up copies in
    // after the registration.
    const CPowerUpdateableParams& board = m_hw.GetSystemInfo().GetPowerUpdateableParams();
    auto* on = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_INRUSHON, "VBUS.INRUSHON", 1, board.GetInRushOn(), 0, 0, FieldbusDataType::Integer, false,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->m_on_threshold; }),
        Setter<std::uint16_t, Self>(this,
                                    [](Self* s, std::uint16_t v) {
                                        s->m_on_threshold = v;
                                        return EStatus{STATUS_SUCCESS};
                                    }),
        Supervision::Limits<std::uint16_t>(0, 1000));
    on->SetUnits(" [Vdc]");
    Supervision::MakeReadOnlyUnsaved(*on);
    list.RegisterCommand(on);
    m_on_command = on;

    auto* off = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_INRUSHOFF, "VBUS.INRUSHOFF", 1, board.GetInRushOff(), 0, 0, FieldbusDataType::Integer, false,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->m_off_threshold; }),
        Setter<std::uint16_t, Self>(this,
                                    [](Self* s, std::uint16_t v) {
                                        s->m_off_threshold = v;
                                        return EStatus{STATUS_SUCCESS};
                                    }),
        Supervision::Limits<std::uint16_t>(0, 1000));
    off->SetUnits(" [Vdc]");
    Supervision::MakeReadOnlyUnsaved(*off);
    list.RegisterCommand(off);
    m_off_command = off;
}

void CInRush::SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users)
{
    m_access.Subscribe(users, {&m_on_command, &m_off_command});
}

void CInRush::SetNominalThresholds(std::uint16_t on, std::uint16_t off)
{
    m_nominal_on = on;
    m_nominal_off = off;
    m_on_threshold = on;
    m_off_threshold = off;
}

void CInRush::RescaleToAcNominal(std::uint16_t ac_nominal)
{
    const std::uint16_t board_nominal = m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusAcNominal();
    std::uint16_t on = m_nominal_on;
    if (board_nominal != CPowerFactoryParams::NOT_SET) {
        on = static_cast<std::uint16_t>(static_cast<double>(ac_nominal) / board_nominal * m_nominal_on);
    }
    const auto off = static_cast<std::uint16_t>(m_nominal_off - m_nominal_on + on);
    m_on_threshold = static_cast<std::int16_t>(on) >= static_cast<std::int16_t>(m_on_floor) ? on : m_on_floor;
    m_off_threshold = static_cast<std::int16_t>(off) >= static_cast<std::int16_t>(m_off_floor) ? off : m_off_floor;
}

void CInRush::Open()
{
    if (m_b_inrush_relay_state != 0) {
        m_b_inrush_relay_state = 0;
        m_allow_regen = 0;
        m_inrush_active = 1;
    }
}

void CInRush::StepOpenSequence()
{
    switch (m_open_state) {
    case 0:
        if (m_power_loss_request != 0) {
            m_open_countdown = POWER_LOSS_DELAY_STEPS;
            m_open_state = 1;
        } else if (m_test_open_request != 0) {
            m_force_relay_open = 1;
            m_open_state = 2;
            m_open_countdown = 0;
        }
        break;
    case 1:
        if (m_open_countdown > 0) {
            --m_open_countdown;
        } else {
            m_open_countdown = POWER_LOSS_HOLD_STEPS;
            m_force_relay_open = 1;
            m_open_state = 2;
        }
        break;
    case 2:
        if (m_open_countdown > 0) {
            --m_open_countdown;
        } else if (m_power_loss_open_request == 0 && m_power_loss_request == 0 && m_test_open_request == 0) {
            if (m_force_relay_open != 0) {
                m_force_relay_open = 0;
                m_b_inrush_relay_state = 0;
                m_u8_settled_counter = 0;
                m_u8_count1 = 0;
                m_count2 = 0;
            }
            m_open_state = 0;
        }
        break;
    default: break;
    }
}

void CInRush::Step(std::uint16_t v)
{
    if (m_ring_index >= RING_SIZE) {
        m_ring_index = 0;
    }
    m_ring[m_ring_index] = v;
    ++m_ring_index;

    StepOpenSequence();
    if (m_force_relay_open != 0) {
        Open();
        return;
    }
    std::uint16_t scale = m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale();
    scale = scale == 0 ? 1 : scale;
    if (v >= 465U * scale) {
        Open();
        return;
    }
    std::uint32_t sum = 0;
    for (const std::uint16_t sample : m_ring) {
        sum += sample;
    }
    const auto average = static_cast<std::uint16_t>(sum >> 4);
    m_tick = CHwInterface::m_1msTimer;

    if (average > m_on_threshold) {
        if (m_inrush_active != 0) {
            const int rise = std::abs(static_cast<int>(average) - static_cast<int>(m_u16_last_average));
            if (rise * 10 > 1000 * static_cast<int>(scale)) {
                if (m_b_inrush_relay_state == 0) {
                    m_u8_settled_counter = 0;
                }
            } else {
                const std::uint16_t regen_on = m_hw.GetSystemInfo().GetAdjustedRegenLow();
                if (average < regen_on) {
                    m_b_inrush_relay_state = 1;
                    m_allow_regen = 1;
                    m_inrush_active = 0;
                    ++m_u8_settled_counter;
                    m_initial_above_regen = 0;
                } else if (m_u8_settled_counter > 0) {
                    --m_u8_settled_counter;
                } else {
                    m_initial_above_regen = 1;
                }
            }
        }
    } else {
        m_u8_count1 = 0;
        m_count2 = 0;
        m_u8_settled_counter = 0;
        if (average <= m_off_threshold && m_b_inrush_relay_state != 0) {
            Open();
        }
    }
    m_u16_last_average = average;
}
