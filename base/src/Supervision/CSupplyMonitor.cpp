#include "CSupplyMonitor.h"

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CInRush.h"
#include "CPowerBoard.h"
#include "CPowerFactoryParams.h"
#include "CReadWriteCommand.h"
#include "CSystemInfo.h"
#include "Log.h"
#include "SupervisionKeywords.h"

namespace {

constexpr const char* SUPPLY_MONITOR_LOG_PATH = "base/src/Supervision/CSupplyMonitor";
constexpr const char* SUPPLY_MONITOR_DEBUG_CLASS = "CSupplyMonitor";
constexpr std::uint8_t STATE_NO_SUPPLY = 0;
constexpr std::uint8_t STATE_PHASE_MISSING = 1;

// Counts up to the maximum; the debounced flag is up from the second count.
void SupplyMonitorDebounce(std::uint16_t& count, std::uint16_t& max_count, std::uint8_t& debounced)
{
    if (count < CSupplyMonitor::DEBOUNCE_MAX) {
        ++count;
    }
    if (count >= CSupplyMonitor::DEBOUNCE_STEPS) {
        debounced = 1;
    }
    if (count > max_count) {
        max_count = count;
    }
}

}  // namespace

CSupplyMonitor::CSupplyMonitor(CPowerBoard& power_board, CSystemInfo& info, CInRush& inrush)
    : m_power_board(power_board), m_inrush(&inrush)
{
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const std::uint16_t nominal = factory.GetVBusAcNominal();
    const std::uint16_t minimum = nominal != CPowerFactoryParams::NOT_SET ? static_cast<std::uint16_t>(static_cast<float>(nominal) * 0.4F)
                                                         : (factory.GetType() == 1 ? 192 : 96);
    m_min_phase_loss_ac_nominal = minimum;
    m_min_power_loss_ac_nominal = minimum;

    using D = CDebugVariable;
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_fpga_iir_lpf_data", &m_fpga_iir_lpf_data, D::TYPE_U32);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_fpga_counter_data", &m_fpga_counter_data, D::TYPE_U32);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_fpga_supply_state", &m_fpga_supply_state, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_phase_loss_reg", &m_phase_loss_reg, D::TYPE_U32);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_phase_loss_detected", &m_phase_loss_detected, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_phase_loss_debounce_count", &m_phase_loss_debounce_count, D::TYPE_U16);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_max_phase_loss_debounce_count", &m_max_phase_loss_debounce_count, D::TYPE_U16);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_phase_loss_debounced", &m_phase_loss_debounced, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_power_loss_detected", &m_power_loss_detected, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_power_loss_debounce_count", &m_power_loss_debounce_count, D::TYPE_U16);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_max_power_loss_debounce_count", &m_max_power_loss_debounce_count, D::TYPE_U16);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_power_loss_debounced", &m_power_loss_debounced, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_force_phase_loss", &m_force_phase_loss, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_force_power_loss", &m_force_power_loss, D::TYPE_U8);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_min_phase_loss_ac_nominal", &m_min_phase_loss_ac_nominal, D::TYPE_U16);
    D::Register(SUPPLY_MONITOR_DEBUG_CLASS, "m_min_power_loss_ac_nominal", &m_min_power_loss_ac_nominal, D::TYPE_U16);
}

void CSupplyMonitor::UpdateDetectionEnables(std::uint16_t ac_nominal)
{
    m_phase_loss_enabled = ac_nominal >= m_min_phase_loss_ac_nominal ? 1 : 0;
    m_power_loss_enabled = ac_nominal >= m_min_power_loss_ac_nominal ? 1 : 0;
}

void CSupplyMonitor::RegisterCommands(CCommandList& list)
{
    using Self = CSupplyMonitor;
    list.RegisterCommand(new CReadWriteCommand<bool>(
        ID_VBUS_DCOPERATION, "VBUS.DCOPERATION", 1, false, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<bool, Self>(this, [](Self* s) { return s->IsDcOperation(); }),
        Supervision::Setter<bool, Self>(this,
                                        [](Self* s, bool v) {
                                            s->SetDcOperation(v);
                                            return EStatus{STATUS_SUCCESS};
                                        }),
        Supervision::Limits<bool>(false, true)));
    auto* three_phase = new CReadWriteCommand<bool>(
        ID_VBUS_THREEPHASE, "VBUS.THREEPHASE", 1, true, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<bool, Self>(this, [](Self* s) { return s->IsThreePhase(); }),
        Supervision::Setter<bool, Self>(this,
                                        [](Self* s, bool v) {
                                            s->SetThreePhase(v);
                                            return EStatus{STATUS_SUCCESS};
                                        }),
        Supervision::Limits<bool>(false, true));
    three_phase->SetInUseCallback([this] { return !IsDcOperation(); });
    list.RegisterCommand(three_phase);
}

bool CSupplyMonitor::Step(bool substitute)
{
    std::uint32_t value = 0;
    if (substitute) {
        value = m_dc_operation != 0 ? 0 : (m_three_phase != 0 ? 2 : 1);
    } else if (m_power_board.m_comm_up != 0) {
        // The read takes the board's register lock; a failure leaves 0.
        const EStatus status = m_power_board.ReadRegister(SUPPLY_REGISTER, value);
        if (status != STATUS_SUCCESS) {
            value = 0;
            if (!m_read_error_logged) {
                VRX_LOG(SUPPLY_MONITOR_LOG_PATH, Log::Thread, Log::Debug, "Phase Loss read error: %d", static_cast<int>(status));
                m_read_error_logged = true;
            }
        } else {
            m_read_error_logged = false;
        }
    }
    m_phase_loss_reg = value;
    m_fpga_iir_lpf_data = (value >> 16) & 0xFFU;
    m_fpga_counter_data = (value >> 24) & 0x1FU;
    m_fpga_supply_state = static_cast<std::uint8_t>(value & 3U);

    if (m_fpga_supply_state == STATE_NO_SUPPLY) {
        SupplyMonitorDebounce(m_power_loss_debounce_count, m_max_power_loss_debounce_count, m_power_loss_debounced);
        m_phase_loss_debounce_count = 0;
        m_phase_loss_debounced = 0;
    } else {
        m_power_loss_debounce_count = 0;
        m_power_loss_debounced = 0;
        if (m_fpga_supply_state == STATE_PHASE_MISSING) {
            SupplyMonitorDebounce(m_phase_loss_debounce_count, m_max_phase_loss_debounce_count, m_phase_loss_debounced);
        } else {
            m_phase_loss_debounce_count = 0;
            m_phase_loss_debounced = 0;
        }
    }
    const bool ac = m_dc_operation == 0;
    m_power_loss_detected =
        (ac && m_power_loss_enabled != 0 && (m_power_loss_debounced != 0 || m_force_power_loss != 0)) ? 1 : 0;
    m_inrush->SetPowerLossRequest(m_power_loss_detected != 0);
    m_phase_loss_detected = (ac && m_three_phase != 0 && m_phase_loss_enabled != 0 &&
                             (m_phase_loss_debounced != 0 || m_force_phase_loss != 0))
                                ? 1
                                : 0;
    return m_phase_loss_detected != 0;
}
