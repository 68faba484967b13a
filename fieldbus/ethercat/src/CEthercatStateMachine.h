// The slave side of the EtherCAT application-layer state machine. It reads
// the state the master requests in AL Control, checks the SyncManager set-up
// the state needs, starts and stops the SyncManagers, reports the state, the
// error flag and the AL status code, drives the ERR LED, starts and stops the
// stack's process data with NMT commands and the PLL through the controller.
// States: 1 INIT, 2 PREOP, 3 BOOT, 4 SAFEOP, 8 OP.
#pragma once

#include <cstdint>

class CCanOpenStack;
class CCommandList;
class CFieldbus;
class CFpgaFieldbusDouble;

namespace EtherCat {

class CEtherCatController;

class CEthercatStateMachine
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEthercatStateMachine";

    enum EState : std::uint8_t
    {
        INIT = 1,
        PREOP = 2,
        BOOT = 3,
        SAFEOP = 4,
        OP = 8
    };

    // ESC registers.
    static constexpr std::uint32_t REG_AL_CONTROL = 0x0120;
    static constexpr std::uint32_t REG_AL_STATUS = 0x0130;
    static constexpr std::uint32_t REG_AL_STATUS_CODE = 0x0134;
    static constexpr std::uint32_t REG_LED_OVERRIDE = 0x0138;
    static constexpr std::uint32_t REG_AL_EVENT_MASK_LOW = 0x0204;
    static constexpr std::uint32_t REG_AL_EVENT_MASK_HIGH = 0x0206;
    static constexpr std::uint32_t REG_AL_EVENT_REQUEST = 0x0220;
    static constexpr std::uint32_t REG_WATCHDOG_DIVIDER = 0x0400;
    static constexpr std::uint32_t REG_PDO_WATCHDOG_TIME = 0x0420;
    static constexpr std::uint32_t REG_DC_ACTIVATION = 0x0980;
    static constexpr std::uint32_t REG_SYNC0_CYCLE = 0x09A0;
    // Polls of SM1's deactivation during a mailbox repeat.
    static constexpr int REPEAT_POLLS = 20;
    // Ticks of the hardware interface the PLL may take to lock in SAFEOP.
    static constexpr std::uint32_t OP_WAIT_TICKS = 59000;

    CEthercatStateMachine(CFpgaFieldbusDouble& registers, CFieldbus& fieldbus, CEtherCatController& controller);
    CEthercatStateMachine(const CEthercatStateMachine&) = delete;
    CEthercatStateMachine& operator=(const CEthercatStateMachine&) = delete;

    void SetStack(CCanOpenStack& stack) { m_stack = &stack; }
    void SetCommandList(CCommandList& list) { m_command_list = &list; }

    // One tick: the state's prologue, the AL registers (not on the INIT
    // handler's resting ticks), commit, the state's handler, commit. Runs in
    // the controller's tick; does nothing before the stack is set.
    void Tick();

    // A finished firmware download asked for a restart: leaving BOOT reboots.
    void RequestRebootAfterBoot() { m_reboot_after_boot = true; }
    bool IsRebootAfterBootRequested() const { return m_reboot_after_boot; }
    bool IsDcSync() const { return m_dc_sync; }
    std::uint16_t GetAlStatus() const { return m_al_status; }
    std::uint16_t GetAlStatusCode() const { return m_al_status_code; }

private:
    using Step = void (CEthercatStateMachine::*)();

    void SwitchTo(EState state);
    void Prologue(EState state);
    void PrologueInit() { Prologue(INIT); }
    void ProloguePreop() { Prologue(PREOP); }
    void PrologueBoot() { Prologue(BOOT); }
    void PrologueSafeop() { Prologue(SAFEOP); }
    void PrologueOp() { Prologue(OP); }
    void HandleInit();
    void HandlePreop();
    void HandleBoot();
    void HandleSafeop();
    void HandleOp();
    void PreopToSafeop();
    void SafeopToOp();

    void ActivateSyncManager(std::uint32_t reg);
    void DeactivateSyncManager(std::uint32_t reg);
    void DeactivateSyncManagers(std::uint8_t first, std::uint8_t last);
    void SetAlStatus(std::uint8_t fallback, std::uint16_t status, std::uint16_t code);
    void RejectUnknownState(std::uint8_t fallback);
    void RejectInvalidTransition(std::uint8_t fallback);
    void RejectFromOp(std::uint16_t code);
    std::uint8_t CheckSyncManager(std::uint8_t n);
    std::uint8_t CheckBootSyncManager(std::uint8_t n);
    void HandleMailboxRepeat(std::uint16_t word);
    void RepeatCheck();
    void ReadMailboxSettings();
    void WriteEventMask();
    bool PllInUse() const;
    // Logs a line whose three "%04X" take AL control, status and code.
    void LogRegisters(const char* format) const;

    bool ErrorFlag() const { return (m_al_status & 0x0010U) != 0; }
    bool AcknowledgeLevel() const { return (m_al_control & 0x0010U) != 0; }
    std::uint16_t WithState(std::uint8_t state) const
    {
        return static_cast<std::uint16_t>((m_al_status & ~0x000FU) | state);
    }

    CFpgaFieldbusDouble& m_registers;
    Step m_prologue = &CEthercatStateMachine::PrologueInit;
    Step m_handler = &CEthercatStateMachine::HandleInit;
    bool m_init_tick_toggle = false;
    std::uint16_t m_al_control = 0;
    std::uint16_t m_previous_al_control = 0;
    bool m_error_ack_edge = false;
    std::uint16_t m_al_status = 0;
    std::uint16_t m_al_status_code = 0;
    std::uint16_t m_sm1_activate = 0;
    std::uint16_t m_al_event_mask = 0;
    bool m_dc_sync = false;
    bool m_reboot_after_boot = false;
    std::uint32_t m_op_wait_start = 0;
    bool m_op_wait_restart = true;
    CFieldbus& m_fieldbus;
    CEtherCatController& m_controller;
    CCanOpenStack* m_stack = nullptr;
    CCommandList* m_command_list = nullptr;
};

}  // namespace EtherCat
