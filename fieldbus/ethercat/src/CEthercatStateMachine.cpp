#include "CEthercatStateMachine.h"

#include <algorithm>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CEtherCatController.h"
#include "CFieldbus.h"
#include "CFpgaFieldbusDouble.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "DriveReboot.h"
#include "Log.h"

namespace EtherCat {

namespace {

constexpr const char* PATH = CEthercatStateMachine::SOURCE_PATH;

// SyncManager n registers.
constexpr std::uint32_t SmStart(std::uint8_t n) { return 0x0800U + 8U * n; }
constexpr std::uint32_t SmLength(std::uint8_t n) { return 0x0802U + 8U * n; }
constexpr std::uint32_t SmControl(std::uint8_t n) { return 0x0804U + 8U * n; }
constexpr std::uint32_t SmActivate(std::uint8_t n) { return 0x0806U + 8U * n; }

constexpr std::uint16_t ACTIVATE_ENABLE = 0x0001;
constexpr std::uint16_t ACTIVATE_REPEAT = 0x0002;
constexpr std::uint16_t PDI_DEACTIVATE = 0x0100;
constexpr std::uint16_t PDI_REPEAT_ACK = 0x0200;
constexpr std::uint16_t SM_STATUS_MAILBOX_FULL = 0x0800;
constexpr std::uint16_t MASK_SM_CONTROL = 0x000F;
constexpr std::uint16_t EVENT_SM_ACTIVATION = 0x0010;
constexpr std::uint16_t EVENT_MASK_EEPROM = 0x0020;
constexpr std::uint16_t EVENT_MASK_SM2 = 0x0400;
constexpr std::uint16_t EVENT_MASK_SM3 = 0x0800;
constexpr std::uint16_t DC_CYCLIC_SYNC0 = 0x0300;
constexpr std::uint16_t MIN_MAILBOX_LENGTH = 68;
constexpr std::uint16_t MAX_MAILBOX_LENGTH = 512;
constexpr std::uint16_t MIN_MAILBOX_START = 0x1000;

// AL status codes.
constexpr std::uint16_t CODE_NONE = 0x0000;
constexpr std::uint16_t CODE_INVALID_TRANSITION = 0x0011;
constexpr std::uint16_t CODE_UNKNOWN_STATE = 0x0012;
constexpr std::uint16_t CODE_BOOT_MAILBOX = 0x0015;
constexpr std::uint16_t CODE_PREOP_MAILBOX = 0x0016;
constexpr std::uint16_t CODE_SYNC_ERROR = 0x001A;
constexpr std::uint16_t CODE_WATCHDOG = 0x001B;
constexpr std::uint16_t CODE_OUTPUT_CONFIG = 0x001D;
constexpr std::uint16_t CODE_INPUT_CONFIG = 0x001E;
constexpr std::uint16_t CODE_INPUT_MAPPING = 0x0024;
constexpr std::uint16_t CODE_OUTPUT_MAPPING = 0x0025;
constexpr std::uint16_t CODE_FATAL_SYNC = 0x002C;
constexpr std::uint16_t CODE_NO_SYNC = 0x002D;
constexpr std::uint16_t CODE_2E = 0x002E;
constexpr std::uint16_t CODE_DC_SYNC_CONFIG = 0x0030;
constexpr std::uint16_t CODE_PLL = 0x0032;
constexpr std::uint16_t CODE_DC_SYNC_TIMEOUT = 0x0034;

// AL status values written as a whole.
constexpr std::uint16_t STATUS_PREOP = 0x0002;
constexpr std::uint16_t STATUS_INIT_ERROR = 0x0011;
constexpr std::uint16_t STATUS_PREOP_ERROR = 0x0012;
constexpr std::uint16_t STATUS_SAFEOP_ERROR = 0x0014;

// ERR LED override (high byte): double flash, single flash, blinking.
constexpr std::uint16_t LED_DOUBLE_FLASH = 0x1200;
constexpr std::uint16_t LED_SINGLE_FLASH = 0x1100;
constexpr std::uint16_t LED_BLINKING = 0x1D00;

constexpr const char* TEXT_ACTIVATE_SM01 = "Activate SM0-1";
constexpr const char* TEXT_ACTIVATE_SM01_FOE = "Activate SM0-1 (FoE)";
constexpr const char* TEXT_INIT_TO_PREOP = "ECAT INIT -> PREOP";
constexpr const char* TEXT_INIT_TO_BOOT = "ECAT INIT -> BOOT";
constexpr const char* TEXT_INIT_FROM_PREOP = "ECAT INIT <- PREOP";
constexpr const char* TEXT_INIT_FROM_SAFEOP = "ECAT INIT <- SAFEOP";
constexpr const char* TEXT_INIT_FROM_OP = "ECAT INIT <- OP";
constexpr const char* TEXT_PREOP_FROM_SAFEOP = "ECAT PREOP <- SAFEOP";
constexpr const char* TEXT_PREOP_FROM_OP = "ECAT PREOP <- OP";
constexpr const char* TEXT_SAFEOP_FROM_OP = "ECAT SAFEOP <- OP";
constexpr const char* TEXT_PREOP_TO_SAFEOP = "ECAT PREOP -> SAFEOP";
constexpr const char* TEXT_SAFEOP_TO_OP = "ECAT SAFEOP -> OP";
constexpr const char* TEXT_OP_TO_PREOP = "ECAT OP -> PREOP";
constexpr const char* TEXT_OP_TO_SAFEOP = "ECAT OP -> SAFEOP";
constexpr const char* TEXT_BOOT_REBOOT = "ECAT BOOT -> REBOOT -> INIT";
constexpr const char* TEXT_BOOT_TO_INIT = "ECAT BOOT -> INIT";
constexpr const char* TEXT_MAILBOX_ODD = "ECAT INIT->PREOP: Invalid mailbox configuration, zeroed address/length.";
constexpr const char* TEXT_MAILBOX_RANGE = "ECAT INIT->PREOP: Invalid mailbox configuration, invalid address/length.";
constexpr const char* TEXT_MAILBOX_SM = "ECAT INIT->PREOP: Invalid SM1/2 Configuration";
constexpr const char* TEXT_BOOT_FAILED = "ECAT INIT. Failed BOOT request. Invalid SM0/1 configuration.";
constexpr const char* TEXT_SAFEOP_STARTING = "ECAT TRANSITION PREOP -> SAFEOP starting...";
constexpr const char* TEXT_TOO_MANY_RX =
    "ECAT SAFEOP.  Invalid configuration too many Rx/Outputs CanOpen objects configured.";
constexpr const char* TEXT_TOO_MANY_TX =
    "ECAT SAFEOP.  Invalid configuration too many Tx/Inputs CanOpen objects configured.";
constexpr const char* TEXT_DC_SYNC =
    "ECAT SAFEOP.  Invalid DC SYNC Configuration, sync 0 rate must equal data cyclic rate.";
constexpr const char* TEXT_SAFEOP_SM01 = "ECAT SAFEOP. Invalid SM0-1 configuration.  Deactivate SM0-3.";
constexpr const char* TEXT_SAFEOP_SM2 = "ECAT SAFEOP. Invalid SM2 configuration.";
constexpr const char* TEXT_SAFEOP_SM23 = "ECAT SAFEOP. Deactivate SM2-3.";

// Lines that show AL control, status and code.
constexpr const char* TEXT_UNKNOWN_STATE =
    "ECAT Unknown state requested.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_INVALID_TRANSITION =
    "ECAT PREOP. Invalid state transition requested.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_FROM_OP =
    "ECAT OP. Invalid or unknown state transition. m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_NOT_INIT =
    "ECAT INIT. AL control bits error (Not INIT). m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_CLEAR_ERRORS =
    "ECAT INIT. Clear AL Errors.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_INIT_ERROR =
    "ECAT INIT. AL Error.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_NOT_PREOP =
    "ECAT PREOP. AL control bits error (Not PREOP). m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_PREOP_ERROR =
    "ECAT PREOP. AL Error.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_PREOP_SM01 =
    "ECAT PREOP. Invalid SM0/1 configuration.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_PREOP_SM2 =
    "ECAT PREOP. Invalid configuration SM2.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_PREOP_SM3 =
    "ECAT PREOP. Invalid configuration SM3.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_SAFEOP_TO_BOOT =
    "ECAT PREOP. Invalid state transistion requested.  m_al_control:x%04X m_al_status:x%04X "
    "m_al_status_code:x%04X";
constexpr const char* TEXT_NOT_SAFEOP =
    "ECAT SAFEOP. Invalid control bits (Not SAFEOP). m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_SAFEOP_ERROR =
    "ECAT SAFEOP. AL Error. m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_BOOT_INVALID =
    "ECAT OP. Invalid state transition requested (BOOT->PREOP/SAFEOP/OP). m_al_control:x%04X m_al_status:x%04X "
    "m_al_status_code:x%04X";
constexpr const char* TEXT_NOT_BOOT =
    "ECAT BOOT. AL control bits error (Not BOOT).  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";
constexpr const char* TEXT_BOOT_ERROR =
    "ECAT BOOT. AL Error.  m_al_control:x%04X m_al_status:x%04X m_al_status_code:x%04X";

void LogLine(const char* text)
{
    VRX_LOG(PATH, Log::Fieldbus, Log::Info, "%s", text);
}

void LogSafeopConfiguration(const char* text)
{
    VRX_LOG(PATH, Log::Thread, Log::Error, "%s", text);
}

}  // namespace

CEthercatStateMachine::CEthercatStateMachine(CFpgaFieldbusDouble& registers, CFieldbus& fieldbus,
                                             CEtherCatController& controller)
    : m_registers(registers), m_fieldbus(fieldbus), m_controller(controller)
{
    CDebugVariable::Register(CEtherCat::CLASS_TEXT, "m_al_control", &m_al_control, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(CEtherCat::CLASS_TEXT, "m_al_status", &m_al_status, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(CEtherCat::CLASS_TEXT, "m_al_status_code", &m_al_status_code, CDebugVariable::TYPE_U16);
}

void CEthercatStateMachine::LogRegisters(const char* format) const
{
    VRX_LOG(PATH, Log::Fieldbus, Log::Info, format, static_cast<unsigned>(m_al_control),
            static_cast<unsigned>(m_al_status), static_cast<unsigned>(m_al_status_code));
}

void CEthercatStateMachine::Tick()
{
    if (m_stack == nullptr) {
        return;
    }
    (this->*m_prologue)();
    if (!m_init_tick_toggle) {
        m_previous_al_control = m_al_control;
        m_al_control = m_registers.Read16(REG_AL_CONTROL);
        m_error_ack_edge = (m_previous_al_control & 0x0010U) == 0 && (m_al_control & 0x0010U) != 0;
        m_al_status = m_registers.Read16(REG_AL_STATUS);
        m_al_status_code = m_registers.Read16(REG_AL_STATUS_CODE);
    }
    m_registers.Commit();
    (this->*m_handler)();
    m_registers.Commit();
}

void CEthercatStateMachine::SwitchTo(EState state)
{
    switch (state) {
    case INIT:
        m_prologue = &CEthercatStateMachine::PrologueInit;
        m_handler = &CEthercatStateMachine::HandleInit;
        break;
    case PREOP:
        m_prologue = &CEthercatStateMachine::ProloguePreop;
        m_handler = &CEthercatStateMachine::HandlePreop;
        break;
    case BOOT:
        m_prologue = &CEthercatStateMachine::PrologueBoot;
        m_handler = &CEthercatStateMachine::HandleBoot;
        break;
    case SAFEOP:
        m_prologue = &CEthercatStateMachine::PrologueSafeop;
        m_handler = &CEthercatStateMachine::HandleSafeop;
        break;
    case OP:
        m_prologue = &CEthercatStateMachine::PrologueOp;
        m_handler = &CEthercatStateMachine::HandleOp;
        break;
    }
}

bool CEthercatStateMachine::PllInUse() const
{
    return m_controller.GetSyncTimer().GetMode() != 0;
}

void CEthercatStateMachine::Prologue(EState state)
{
    CEtherCatPdo& pdo = m_controller.GetPdo();
    if (PllInUse() && m_controller.GetSyncTimer().GetPllState() != CFpgaSynchTimer::PLL_LOCKED &&
        pdo.m_fbus_cycles_for_pll_to_lock <= 0) {
        pdo.m_fbus_cycles_for_pll_to_lock = 0;
        m_fieldbus.Words()[CFieldbus::EVENTS] |= 0x1U;
    }
    if (m_stack->m_al_state != state) {
        m_controller.m_input_shift_applied = 0;
        if (state == SAFEOP || state == OP) {
            m_controller.StartPll();
        } else if (PllInUse()) {
            // The cached state byte follows the stopped timer at once, not
            // only at the controller's next background pass.
            m_controller.StopPll();
            (void)m_controller.GetSyncTimer().ReloadPllState();
        }
    }
    m_stack->m_al_state = state;
    if (state == INIT && !m_init_tick_toggle) {
        m_al_event_mask = m_registers.Read16(REG_AL_EVENT_MASK_LOW);
        if ((m_al_event_mask & EVENT_MASK_EEPROM) == 0) {
            m_al_event_mask = EVENT_MASK_EEPROM;
            m_registers.Write16(REG_AL_EVENT_MASK_LOW, EVENT_MASK_EEPROM);
            m_registers.Write16(REG_AL_EVENT_MASK_HIGH, 0x0000);
        }
    }
}

void CEthercatStateMachine::ActivateSyncManager(std::uint32_t reg)
{
    const std::uint16_t word = m_registers.Read16(reg);
    m_registers.Write16(reg, static_cast<std::uint16_t>(word & ~PDI_DEACTIVATE));
}

void CEthercatStateMachine::DeactivateSyncManager(std::uint32_t reg)
{
    const std::uint16_t word = m_registers.Read16(reg);
    if ((word & PDI_DEACTIVATE) == 0) {
        m_registers.Write16(reg, static_cast<std::uint16_t>(word | PDI_DEACTIVATE));
    }
}

void CEthercatStateMachine::DeactivateSyncManagers(std::uint8_t first, std::uint8_t last)
{
    for (std::uint8_t n = first; n <= last; ++n) {
        DeactivateSyncManager(SmActivate(n));
    }
}

void CEthercatStateMachine::WriteEventMask()
{
    m_registers.Write16(REG_AL_EVENT_MASK_LOW, m_al_event_mask);
}

void CEthercatStateMachine::SetAlStatus(std::uint8_t fallback, std::uint16_t status, std::uint16_t code)
{
    if (status != m_al_status) {
        m_al_status = status;
        m_registers.Write16(REG_AL_STATUS, status);
    }
    if (code != m_al_status_code) {
        if (m_al_status_code == CODE_SYNC_ERROR || m_al_status_code == CODE_PLL ||
            m_al_status_code == CODE_DC_SYNC_TIMEOUT) {
            m_stack->ResetSyncErrorCounting();
        }
        m_al_status_code = code;
        m_registers.Write16(REG_AL_STATUS_CODE, code);
    }
    if (fallback == PREOP) {
        DeactivateSyncManagers(2, 3);
        m_al_event_mask = static_cast<std::uint16_t>(m_al_event_mask & ~(EVENT_MASK_SM2 | EVENT_MASK_SM3));
        WriteEventMask();
        SwitchTo(PREOP);
        LogLine(TEXT_PREOP_FROM_SAFEOP);
    } else if (fallback == SAFEOP && m_stack->m_al_state == OP) {
        PostNmtCommand(CCanOpenStack::NMT_ENTER_PREOPERATIONAL);
        DeactivateSyncManager(SmActivate(2));
        SwitchTo(SAFEOP);
        LogLine(TEXT_SAFEOP_FROM_OP);
    }
    std::uint16_t led = 0x0000;
    if (ErrorFlag()) {
        if (m_al_status_code == CODE_WATCHDOG) {
            led = LED_DOUBLE_FLASH;
        } else if (m_al_status_code == CODE_FATAL_SYNC || m_al_status_code == CODE_NO_SYNC ||
                   m_al_status_code == CODE_2E || m_al_status_code == CODE_PLL) {
            led = LED_SINGLE_FLASH;
        } else {
            led = LED_BLINKING;
        }
    }
    m_registers.Write16(REG_LED_OVERRIDE, led);
}

void CEthercatStateMachine::RejectUnknownState(std::uint8_t fallback)
{
    if (ErrorFlag() && !AcknowledgeLevel()) {
        return;
    }
    LogRegisters(TEXT_UNKNOWN_STATE);
    SetAlStatus(fallback, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_UNKNOWN_STATE);
}

void CEthercatStateMachine::RejectInvalidTransition(std::uint8_t fallback)
{
    if (ErrorFlag() && !AcknowledgeLevel()) {
        return;
    }
    LogRegisters(TEXT_INVALID_TRANSITION);
    SetAlStatus(fallback, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_INVALID_TRANSITION);
}

void CEthercatStateMachine::RejectFromOp(std::uint16_t code)
{
    if (ErrorFlag() && !m_error_ack_edge) {
        return;
    }
    LogRegisters(TEXT_FROM_OP);
    SetAlStatus(SAFEOP, STATUS_SAFEOP_ERROR, code);
}

void CEthercatStateMachine::ReadMailboxSettings()
{
    SMailboxSettings& settings = m_controller.GetMailboxSettings();
    settings.sm0.start = m_registers.Read16(SmStart(0));
    settings.sm0.length = m_registers.Read16(SmLength(0));
    settings.sm1.start = m_registers.Read16(SmStart(1));
    settings.sm1.length = m_registers.Read16(SmLength(1));
}

std::uint8_t CEthercatStateMachine::CheckSyncManager(std::uint8_t n)
{
    if (n == 0 || n == 1) {
        SMailboxSettings::SSyncManager& settings =
            n == 0 ? m_controller.GetMailboxSettings().sm0 : m_controller.GetMailboxSettings().sm1;
        settings.start = m_registers.Read16(SmStart(n));
        settings.length = m_registers.Read16(SmLength(n));
        const CEtherCatEeprom::SSyncManagerEntry entry = m_controller.GetEeprom().GetSyncManager(n);
        const bool valid = settings.start == entry.physical_addr && settings.length >= MIN_MAILBOX_LENGTH &&
                           settings.length <= MAX_MAILBOX_LENGTH &&
                           (m_registers.Read16(SmControl(n)) & MASK_SM_CONTROL) ==
                               (entry.control_register & MASK_SM_CONTROL) &&
                           (m_registers.Read16(SmActivate(n)) & ACTIVATE_ENABLE) ==
                               (entry.enable_synch_manager & ACTIVATE_ENABLE);
        return valid ? 0 : static_cast<std::uint8_t>(3 + n);
    }
    if (n == 2) {
        return m_controller.GetPdo().CheckSyncManager2() ? 0 : 5;
    }
    if (n == 3) {
        return m_controller.GetPdo().CheckSyncManager3() ? 0 : 6;
    }
    return 2;
}

std::uint8_t CEthercatStateMachine::CheckBootSyncManager(std::uint8_t n)
{
    if (n > 1) {
        return 1;
    }
    const SMailboxSettings::SSyncManager& settings =
        n == 0 ? m_controller.GetMailboxSettings().sm0 : m_controller.GetMailboxSettings().sm1;
    const std::uint16_t start = n == 0 ? 0x1800 : 0x1C00;
    const std::uint16_t control = n == 0 ? 6 : 2;
    const bool valid = settings.start == start && (settings.length == 0x0400 || settings.length == 0x0200) &&
                       (m_registers.Read16(SmControl(n)) & MASK_SM_CONTROL) == control &&
                       (m_registers.Read16(SmActivate(n)) & ACTIVATE_ENABLE) != 0;
    return valid ? 0 : static_cast<std::uint8_t>(2 + n);
}

void CEthercatStateMachine::HandleMailboxRepeat(std::uint16_t word)
{
    const bool full = (m_registers.Read16(SmControl(1)) & SM_STATUS_MAILBOX_FULL) != 0;
    m_controller.m_send_mailbox_busy = 1;
    m_registers.Write16(SmActivate(1), static_cast<std::uint16_t>(word | PDI_DEACTIVATE));
    for (int poll = 0; poll < REPEAT_POLLS; ++poll) {
        if ((m_registers.Read16(SmActivate(1)) & PDI_DEACTIVATE) != 0) {
            break;
        }
    }
    const auto active = static_cast<std::uint16_t>(word & ~PDI_DEACTIVATE);
    m_registers.Write16(SmActivate(1), active);
    SSendRing& ring = m_controller.GetSendRing();
    const std::uint8_t slot =
        full ? static_cast<std::uint8_t>((ring.read_index + SSendRing::SLOTS - 1U) % SSendRing::SLOTS)
             : ring.read_index;
    m_controller.GetCoeMailbox().WriteToSendMailbox(m_controller.GetMailboxSettings().sm1, ring.slots[slot].data());
    const auto acknowledge = static_cast<std::uint16_t>((active & ~PDI_REPEAT_ACK) | ((word & ACTIVATE_REPEAT) << 8));
    m_registers.Write16(SmActivate(1), acknowledge);
    m_controller.m_send_mailbox_busy = 0;
}

void CEthercatStateMachine::RepeatCheck()
{
    const std::uint16_t word = m_registers.Read16(SmActivate(1));
    if (((word ^ m_sm1_activate) & ACTIVATE_REPEAT) != 0) {
        HandleMailboxRepeat(word);
    }
    m_sm1_activate = word;
}

void CEthercatStateMachine::HandleInit()
{
    if (!m_init_tick_toggle) {
        m_init_tick_toggle = true;
        return;
    }
    m_init_tick_toggle = false;
    const std::uint8_t requested = m_al_control & 0x0FU;

    const std::uint16_t word = m_registers.Read16(SmActivate(1));
    if ((word & ACTIVATE_REPEAT) != 0 && (word & PDI_REPEAT_ACK) == 0) {
        m_registers.Write16(SmActivate(1), static_cast<std::uint16_t>(word | PDI_REPEAT_ACK));
    } else if ((word & PDI_REPEAT_ACK) != 0 && (word & ACTIVATE_REPEAT) == 0) {
        m_registers.Write16(SmActivate(1), static_cast<std::uint16_t>(word & ~PDI_REPEAT_ACK));
    }
    m_sm1_activate = word;
    m_controller.GetMailboxSettings().sm0.flag = 0;
    m_controller.GetMailboxSettings().sm1.flag = 1;

    switch (requested) {
    case INIT:
        DeactivateSyncManagers(0, 3);
        m_al_event_mask = static_cast<std::uint16_t>(m_al_event_mask & ~EVENT_MASK_SM2);
        WriteEventMask();
        if ((m_al_status & 0x000FU) != INIT) {
            LogRegisters(TEXT_NOT_INIT);
            SetAlStatus(INIT, WithState(INIT), m_al_status_code);
        }
        if (ErrorFlag()) {
            LogRegisters(TEXT_CLEAR_ERRORS);
            SetAlStatus(INIT, static_cast<std::uint16_t>(m_al_status & ~0x0010U), CODE_NONE);
        }
        break;
    case PREOP: {
        if (ErrorFlag() && !m_error_ack_edge) {
            LogRegisters(TEXT_INIT_ERROR);
            break;
        }
        ReadMailboxSettings();
        const SMailboxSettings& settings = m_controller.GetMailboxSettings();
        const std::uint16_t values[] = {settings.sm0.start, settings.sm0.length, settings.sm1.start,
                                        settings.sm1.length};
        const char* failure = nullptr;
        if (std::any_of(std::begin(values), std::end(values), [](std::uint16_t v) { return (v & 1U) != 0; })) {
            failure = TEXT_MAILBOX_ODD;
        } else if (settings.sm0.start < MIN_MAILBOX_START || settings.sm1.start < MIN_MAILBOX_START ||
                   settings.sm0.length < MIN_MAILBOX_LENGTH || settings.sm1.length < MIN_MAILBOX_LENGTH ||
                   settings.sm0.length > MAX_MAILBOX_LENGTH || settings.sm1.length > MAX_MAILBOX_LENGTH) {
            failure = TEXT_MAILBOX_RANGE;
        } else if (CheckSyncManager(0) != 0 || CheckSyncManager(1) != 0) {
            failure = TEXT_MAILBOX_SM;
        }
        if (failure != nullptr) {
            LogLine(failure);
            SetAlStatus(INIT, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_PREOP_MAILBOX);
            break;
        }
        ActivateSyncManager(SmActivate(0));
        ActivateSyncManager(SmActivate(1));
        LogLine(TEXT_ACTIVATE_SM01);
        SwitchTo(PREOP);
        LogLine(TEXT_INIT_TO_PREOP);
        break;
    }
    case BOOT:
        if (ErrorFlag() && !m_error_ack_edge) {
            break;
        }
        ReadMailboxSettings();
        if (CheckBootSyncManager(0) != 0 || CheckBootSyncManager(1) != 0) {
            LogLine(TEXT_BOOT_FAILED);
            SetAlStatus(INIT, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_BOOT_MAILBOX);
            break;
        }
        ActivateSyncManager(SmActivate(0));
        ActivateSyncManager(SmActivate(1));
        LogLine(TEXT_ACTIVATE_SM01_FOE);
        SwitchTo(BOOT);
        LogLine(TEXT_INIT_TO_BOOT);
        break;
    case SAFEOP:
    case OP:
        RejectInvalidTransition(INIT);
        break;
    default:
        RejectUnknownState(INIT);
        break;
    }
}

void CEthercatStateMachine::HandlePreop()
{
    const std::uint8_t requested = m_al_control & 0x0FU;
    switch (requested) {
    case INIT:
        SwitchTo(INIT);
        LogLine(TEXT_INIT_FROM_PREOP);
        break;
    case PREOP:
        if ((m_al_status & 0x000FU) != PREOP) {
            LogRegisters(TEXT_NOT_PREOP);
            SetAlStatus(PREOP, WithState(PREOP), m_al_status_code);
        }
        if (ErrorFlag() && AcknowledgeLevel()) {
            LogRegisters(TEXT_PREOP_ERROR);
            SetAlStatus(PREOP, static_cast<std::uint16_t>(m_al_status & ~0x0010U), CODE_NONE);
        }
        if ((m_registers.Read16(REG_AL_EVENT_REQUEST) & EVENT_SM_ACTIVATION) != 0) {
            RepeatCheck();
            if (CheckSyncManager(0) != 0 || CheckSyncManager(1) != 0) {
                LogRegisters(TEXT_PREOP_SM01);
                DeactivateSyncManagers(0, 1);
                SetAlStatus(PREOP, STATUS_INIT_ERROR, CODE_PREOP_MAILBOX);
                SwitchTo(INIT);
                LogLine(TEXT_INIT_FROM_PREOP);
            }
        }
        break;
    case BOOT:
    case OP:
        RejectInvalidTransition(PREOP);
        break;
    case SAFEOP:
        PreopToSafeop();
        break;
    default:
        RejectUnknownState(PREOP);
        break;
    }
}

void CEthercatStateMachine::PreopToSafeop()
{
    LogLine(TEXT_SAFEOP_STARTING);
    if (ErrorFlag() && !m_error_ack_edge) {
        LogRegisters(TEXT_PREOP_ERROR);
        return;
    }
    m_dc_sync = (m_registers.Read16(REG_DC_ACTIVATION) & DC_CYCLIC_SYNC0) == DC_CYCLIC_SYNC0;

    CEtherCatPdo& pdo = m_controller.GetPdo();
    const std::uint32_t cycle = m_fieldbus.GetCycleTime();
    pdo.m_object_limit = cycle < 4 ? 5 : cycle < 8 ? 14 : 30;
    if (m_stack->GetPdoHandler().GetRxLayout().size() > pdo.m_object_limit) {
        LogSafeopConfiguration(TEXT_TOO_MANY_RX);
        SetAlStatus(SAFEOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_OUTPUT_MAPPING);
        return;
    }
    if (m_stack->GetPdoHandler().GetTxLayout().size() > pdo.m_object_limit) {
        LogSafeopConfiguration(TEXT_TOO_MANY_TX);
        SetAlStatus(SAFEOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_INPUT_MAPPING);
        return;
    }

    if (m_dc_sync) {
        const std::uint32_t sync0_ns = m_registers.Read32(REG_SYNC0_CYCLE);
        const std::uint32_t sync0_us = sync0_ns / 1000U;
        const std::vector<std::uint32_t>& cycles = CFieldbus::SamplePeriods();
        const bool allowed =
            sync0_ns % 1000U == 0 && std::find(cycles.begin(), cycles.end(), sync0_us) != cycles.end();
        if (!allowed) {
            LogSafeopConfiguration(TEXT_DC_SYNC);
            SetAlStatus(SAFEOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_DC_SYNC_CONFIG);
            return;
        }
        (void)m_fieldbus.SetSamplePeriodUs(1, sync0_us);
    }

    if (!pdo.CheckSyncManager2()) {
        LogRegisters(TEXT_PREOP_SM2);
        SetAlStatus(PREOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_OUTPUT_CONFIG);
        return;
    }
    if (!pdo.CheckSyncManager3()) {
        LogRegisters(TEXT_PREOP_SM3);
        SetAlStatus(PREOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_INPUT_CONFIG);
        return;
    }
    pdo.m_tx_cycle_index = 2;
    pdo.m_cycle_index = 0;
    m_al_event_mask = static_cast<std::uint16_t>(m_al_event_mask | EVENT_MASK_SM2);
    WriteEventMask();
    ActivateSyncManager(SmActivate(2));
    ActivateSyncManager(SmActivate(3));
    SwitchTo(SAFEOP);
    LogLine(TEXT_PREOP_TO_SAFEOP);
}

void CEthercatStateMachine::HandleSafeop()
{
    const std::uint8_t requested = m_al_control & 0x0FU;
    if (requested != OP || ErrorFlag()) {
        m_op_wait_restart = true;
    }
    switch (requested) {
    case INIT:
        SwitchTo(INIT);
        LogLine(TEXT_INIT_FROM_SAFEOP);
        break;
    case PREOP:
        if (!ErrorFlag() || m_error_ack_edge) {
            SetAlStatus(PREOP, STATUS_PREOP, CODE_NONE);
        }
        break;
    case BOOT:
        if (ErrorFlag() && !AcknowledgeLevel()) {
            break;
        }
        LogRegisters(TEXT_SAFEOP_TO_BOOT);
        SetAlStatus(SAFEOP, static_cast<std::uint16_t>(m_al_status | 0x0010U), CODE_INVALID_TRANSITION);
        DeactivateSyncManager(SmActivate(2));
        break;
    case SAFEOP: {
        if ((m_al_status & 0x000FU) != SAFEOP) {
            LogRegisters(TEXT_NOT_SAFEOP);
            SetAlStatus(SAFEOP, WithState(SAFEOP), m_al_status_code);
        }
        if (ErrorFlag() && AcknowledgeLevel()) {
            LogRegisters(TEXT_SAFEOP_ERROR);
            if (m_al_status_code == CODE_FATAL_SYNC || m_al_status_code == CODE_WATCHDOG) {
                m_controller.StartPll();
            }
            SetAlStatus(SAFEOP, static_cast<std::uint16_t>(m_al_status & ~0x0010U), CODE_NONE);
        }
        if ((m_registers.Read16(REG_AL_EVENT_REQUEST) & EVENT_SM_ACTIVATION) == 0) {
            break;
        }
        RepeatCheck();
        if (CheckSyncManager(0) != 0 || CheckSyncManager(1) != 0) {
            LogLine(TEXT_SAFEOP_SM01);
            DeactivateSyncManagers(0, 3);
            SetAlStatus(SAFEOP, STATUS_INIT_ERROR, CODE_PREOP_MAILBOX);
            SwitchTo(INIT);
            LogLine(TEXT_INIT_FROM_SAFEOP);
            break;
        }
        std::uint16_t code = CODE_NONE;
        if (!m_controller.GetPdo().CheckSyncManager2()) {
            LogLine(TEXT_SAFEOP_SM2);
            code = CODE_OUTPUT_CONFIG;
        } else if (!m_controller.GetPdo().CheckSyncManager3()) {
            code = CODE_INPUT_CONFIG;
        } else {
            break;
        }
        DeactivateSyncManagers(2, 3);
        LogLine(TEXT_SAFEOP_SM23);
        SetAlStatus(PREOP, STATUS_PREOP_ERROR, code);
        LogLine(TEXT_PREOP_FROM_SAFEOP);
        break;
    }
    case OP:
        SafeopToOp();
        break;
    default:
        RejectUnknownState(SAFEOP);
        break;
    }
}

void CEthercatStateMachine::SafeopToOp()
{
    if (ErrorFlag() && !m_error_ack_edge) {
        return;
    }
    CHwInterface& hw = m_fieldbus.GetHwInterface();
    if (m_op_wait_restart) {
        m_op_wait_start = hw.NextMillisecondTick();
        m_op_wait_restart = false;
    }
    if (m_dc_sync) {
        const std::uint8_t pll_state = m_controller.GetSyncTimer().GetPllState();
        if (hw.NextMillisecondTick() - m_op_wait_start > OP_WAIT_TICKS) {
            SetAlStatus(SAFEOP, STATUS_SAFEOP_ERROR, CODE_NO_SYNC);
        }
        if (pll_state != CFpgaSynchTimer::PLL_LOCKED) {
            return;
        }
    }
    CEtherCatPdo& pdo = m_controller.GetPdo();
    const std::uint64_t divider = m_registers.Read16(REG_WATCHDOG_DIVIDER);
    const std::uint64_t time = m_registers.Read16(REG_PDO_WATCHDOG_TIME);
    pdo.m_watchdog_ms = static_cast<std::uint32_t>(40U * (divider + 2U) * time / 1000000U);
    pdo.m_watchdog_expired = 0;
    ActivateSyncManager(SmActivate(2));
    m_al_event_mask = static_cast<std::uint16_t>(m_al_event_mask | EVENT_MASK_SM2);
    WriteEventMask();
    PostNmtCommand(CCanOpenStack::NMT_START);
    SwitchTo(OP);
    m_op_wait_restart = true;
    LogLine(TEXT_SAFEOP_TO_OP);
}

void CEthercatStateMachine::HandleOp()
{
    static constexpr std::uint8_t ENTER_PREOPERATIONAL[2] = {CCanOpenStack::NMT_ENTER_PREOPERATIONAL, 0x00};
    const std::uint8_t requested = m_al_control & 0x0FU;
    switch (requested) {
    case INIT:
        m_stack->PostCanFrame(0, ENTER_PREOPERATIONAL, sizeof ENTER_PREOPERATIONAL);
        SwitchTo(INIT);
        LogLine(TEXT_INIT_FROM_OP);
        break;
    case PREOP:
        if (!ErrorFlag() || m_error_ack_edge) {
            PostNmtCommand(CCanOpenStack::NMT_ENTER_PREOPERATIONAL);
            DeactivateSyncManagers(2, 3);
            m_al_event_mask = static_cast<std::uint16_t>(m_al_event_mask & ~EVENT_MASK_SM2);
            WriteEventMask();
            SwitchTo(PREOP);
            LogLine(TEXT_OP_TO_PREOP);
        }
        break;
    case BOOT:
        RejectFromOp(CODE_INVALID_TRANSITION);
        break;
    case SAFEOP:
        if (!ErrorFlag() || m_error_ack_edge) {
            PostNmtCommand(CCanOpenStack::NMT_ENTER_PREOPERATIONAL);
            SwitchTo(SAFEOP);
            LogLine(TEXT_OP_TO_SAFEOP);
        }
        break;
    case OP: {
        if ((m_al_status & 0x000FU) != OP) {
            SetAlStatus(OP, WithState(OP), m_al_status_code);
        }
        if (ErrorFlag() && AcknowledgeLevel()) {
            SetAlStatus(OP, static_cast<std::uint16_t>(m_al_status & ~0x0010U), CODE_NONE);
        }
        if (m_controller.GetPdo().m_watchdog_expired != 0) {
            SetAlStatus(SAFEOP, STATUS_SAFEOP_ERROR, CODE_WATCHDOG);
        }
        const bool sync_error_1 = m_stack->m_sync_error_1 != 0;
        const bool sync_error_2 = m_stack->m_sync_error_2 != 0;
        if (sync_error_1 || sync_error_2) {
            const std::uint16_t code = sync_error_1 && sync_error_2 ? CODE_SYNC_ERROR
                                       : sync_error_1               ? CODE_PLL
                                                                    : CODE_DC_SYNC_TIMEOUT;
            SetAlStatus(SAFEOP, STATUS_SAFEOP_ERROR, code);
            m_stack->m_event_word |= 0x1000U;
        }
        if (m_dc_sync && m_controller.GetSyncTimer().GetPllState() != CFpgaSynchTimer::PLL_LOCKED) {
            SetAlStatus(SAFEOP, STATUS_SAFEOP_ERROR, CODE_FATAL_SYNC);
            break;
        }
        if ((m_registers.Read16(REG_AL_EVENT_REQUEST) & EVENT_SM_ACTIVATION) == 0) {
            break;
        }
        RepeatCheck();
        if (CheckSyncManager(0) == 0 && CheckSyncManager(1) == 0) {
            std::uint16_t code = CODE_NONE;
            if (!m_controller.GetPdo().CheckSyncManager2()) {
                code = CODE_OUTPUT_CONFIG;
            } else if (!m_controller.GetPdo().CheckSyncManager3()) {
                code = CODE_INPUT_CONFIG;
            } else {
                break;
            }
            PostNmtCommand(CCanOpenStack::NMT_ENTER_PREOPERATIONAL);
            DeactivateSyncManagers(2, 3);
            m_al_status = STATUS_PREOP_ERROR;
            m_al_status_code = code;
            m_registers.Write16(REG_AL_STATUS_CODE, m_al_status_code);
            m_registers.Write16(REG_AL_STATUS, m_al_status);
            SwitchTo(PREOP);
            LogLine(TEXT_PREOP_FROM_OP);
        } else {
            m_stack->PostCanFrame(0, ENTER_PREOPERATIONAL, sizeof ENTER_PREOPERATIONAL);
            DeactivateSyncManagers(0, 3);
            SetAlStatus(OP, STATUS_INIT_ERROR, CODE_PREOP_MAILBOX);
            SwitchTo(INIT);
            LogLine(TEXT_INIT_FROM_OP);
        }
        break;
    }
    default:
        RejectFromOp(CODE_UNKNOWN_STATE);
        break;
    }
}

void CEthercatStateMachine::HandleBoot()
{
    const std::uint8_t requested = m_al_control & 0x0FU;
    switch (requested) {
    case INIT:
        if (m_reboot_after_boot) {
            LogLine(TEXT_BOOT_REBOOT);
            // The request is served once; a later BOOT needs a new download.
            m_reboot_after_boot = false;
            if (m_command_list != nullptr) {
                (void)m_command_list->SetRawValue(DriveReboot::ID, DriveReboot::GUARD_1, 0, 1);
            }
        }
        LogLine(TEXT_BOOT_TO_INIT);
        SwitchTo(INIT);
        break;
    case PREOP:
    case SAFEOP:
    case OP:
        LogRegisters(TEXT_BOOT_INVALID);
        m_al_status = static_cast<std::uint16_t>(m_al_status | 0x0010U);
        m_al_status_code = CODE_INVALID_TRANSITION;
        m_registers.Write16(REG_AL_STATUS_CODE, m_al_status_code);
        m_registers.Write16(REG_AL_STATUS, m_al_status);
        break;
    default:
        if ((m_al_status & 0x000FU) != BOOT) {
            LogRegisters(TEXT_NOT_BOOT);
            SetAlStatus(BOOT, WithState(BOOT), m_al_status_code);
        }
        if (ErrorFlag() && AcknowledgeLevel()) {
            LogRegisters(TEXT_BOOT_ERROR);
            SetAlStatus(BOOT, static_cast<std::uint16_t>(m_al_status & ~0x0010U), CODE_NONE);
        }
        break;
    }
}

}  // namespace EtherCat
