// The parts of the EtherCAT slave that talk to the slave controller of the
// fieldbus FPGA: the process-data object, the slave information image, the
// application-layer state machine, the FoE, CoE and EoE mailboxes with their
// shared send ring, the PLL settings and the input shift. The EtherCAT
// fieldbus object owns it, runs its initialisation after the threads start
// and drives its tick and background step (nothing drives them in this
// program, so the slave stays in INIT).
#pragma once

#include <cstdint>
#include <memory>

#include "EStatus.h"
#include "EnumDescription.h"

#include "CEtherCatEeprom.h"
#include "CEtherCatMailbox.h"
#include "CEtherCatMailboxCoe.h"
#include "CEtherCatMailboxEoe.h"
#include "CEtherCatMailboxFoe.h"
#include "CEtherCatPdo.h"
#include "CEthercatStateMachine.h"
#include "CMessageQueue.h"
#include "CSemaphore.h"

class CCanOpenStack;
class CCommandList;
class CFieldbus;
class CFpgaFieldbusDouble;
class CFpgaSynchTimer;
class CHwInterface;
class CImageLoader;
namespace CanOpen {
class CObjectDictionary;
}

namespace EtherCat {

class CEtherCatController
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatController";
    static constexpr std::uint32_t SEND_RING_DEPTH = 16;
    static constexpr std::uint32_t STACK_MESSAGE_SIZE = 8;
    static constexpr std::uint32_t STACK_MESSAGE_DEPTH = 16;
    // ESC register 0x0981 bit 0: the master activated cyclic DC operation.
    static constexpr std::uint32_t REG_DC_ACTIVATION = 0x0981;
    static constexpr std::uint32_t REG_SM_ACTIVATE = 0x0806;
    static constexpr std::uint32_t REG_SM1_STATUS = 0x080C;
    static constexpr std::uint32_t REG_SM2_CONTROL = 0x0814;
    static constexpr std::uint32_t REG_PDO_WATCHDOG_STATUS = 0x0440;
    static constexpr std::uint16_t SDO_COB_ID_BASE = 0x600;
    // Line of the protocol core's initialisation check.
    static constexpr int CORE_INIT_ASSERT_LINE = 252;
    static constexpr const char* TEXT_INPUT_SHIFT = "Input shift must be specified in 62500ns increments";

    // Keyword ids.
    static constexpr std::uint16_t ID_MEM = 446;
    static constexpr std::uint16_t ID_PLL_MODE = 439;
    static constexpr std::uint16_t ID_PLL_OFFSET = 444;
    static constexpr std::uint16_t ID_PLL_OFFSET_NO_DC = 443;
    static constexpr std::uint16_t ID_INPUT_SHIFT_U = 445;
    // The SyncManager parameter objects.
    static constexpr std::uint16_t INDEX_OUTPUT_SM = 0x1C32;
    static constexpr std::uint16_t INDEX_INPUT_SM = 0x1C33;
    static constexpr std::uint8_t SM_SUB_INDEXES = 32;

    enum PllMode : std::uint8_t
    {
        PllOff = 0,
        PllWithoutDc = 1,
        PllWithDc = 2
    };
    static const EnumDescription PLL_MODE_DESCRIPTION;

    // `loader` may be null (no image download: the firmware handler observes
    // nothing).
    CEtherCatController(CCanOpenStack& stack, CFieldbus& fieldbus, CHwInterface& hw, CFpgaFieldbusDouble& registers,
                        vrx::CSemaphore& response_signal, std::uint32_t& event_word, CImageLoader* loader);
    virtual ~CEtherCatController();
    CEtherCatController(const CEtherCatController&) = delete;
    CEtherCatController& operator=(const CEtherCatController&) = delete;

    // "ECAT INIT": protocol-core initialisation, SDO COB-ID, SyncManagers
    // handed to the PDI deactivated, event mask cleared.
    void Initialize();
    // The state machine's step and the FoE completion.
    void Tick();
    // Answer time-out, process-data watchdog, PLL state, the stack's pending
    // emergency (queued as an 8-byte stack message) and the empty-Tx signal.
    void Background();

    // After the state machine reached SAFEOP or OP, or on a synchronisation
    // restart: mode 2 with DC activated, else 1 with ECAT.USEPLL, else 0.
    void StartPll();
    // Mode 0 (the PLL is programmed off unless it is locked).
    void StopPll();
    void ProgramPll(std::uint8_t mode, std::uint32_t cycle_ticks);

    // ECAT.MEM, ECAT.PLLMODE, ECAT.PLLOFFSET, ECAT.PLLOFFSETNODC,
    // ECAT.INPUTSHIFTU, ECAT.INPUTSHIFT.
    void RegisterCommands(CCommandList& list);
    // 0x1C32 and 0x1C33.
    void CreateObjects(CanOpen::CObjectDictionary& dictionary, CCommandList& list);

    // PLL offsets in ns: whole ticks and the remainder, kept apart.
    std::uint32_t GetPllOffsetNs() const;
    // A value of more than 255 whole ticks answers 4 and stores nothing.
    EStatus SetPllOffsetNs(std::uint32_t value);
    std::uint32_t GetPllOffsetNoDcNs() const;
    EStatus SetPllOffsetNoDcNs(std::uint32_t value);
    // ECAT.INPUTSHIFTU: -1 (automatic) or ticks x 62500.
    std::int32_t GetConfiguredInputShiftNs() const;
    EStatus SetConfiguredInputShiftNs(std::int32_t value);
    std::int32_t GetConfiguredInputShift() const { return m_configured_input_shift; }
    // ECAT.INPUTSHIFT: the process data's shift plus the PLL offset's remainder.
    std::int32_t GetEffectiveInputShiftNs() const;
    // The value of 0x1C32:01 / 0x1C33:01.
    std::uint16_t GetSynchronizationType() const;
    // The stack cycle in ns (0x1C3x:02).
    std::uint32_t GetCycleTimeNs() const;

    // The FoE completion step: a finished file that asks for a restart makes
    // the state machine reboot when the master leaves BOOT.
    void CompleteFoeRequest();

    SMailboxSettings& GetMailboxSettings() { return m_mailbox_settings; }
    SMailboxBuffers& GetMailboxBuffers() { return m_mailbox_buffers; }
    CEtherCatPdo& GetPdo() { return m_pdo; }
    CEtherCatEeprom& GetEeprom() { return m_eeprom; }
    const CEtherCatEeprom& GetEeprom() const { return m_eeprom; }
    CEthercatStateMachine& GetStateMachine() { return m_state_machine; }
    CEtherCatMailboxFoe& GetFoeMailbox() { return m_foe_mailbox; }
    CEtherCatMailboxCoe& GetCoeMailbox() { return m_coe_mailbox; }
    CEtherCatMailboxEoe& GetEoeMailbox() { return m_eoe_mailbox; }
    SSendRing& GetSendRing() { return m_send_ring; }
    CCanOpenStack& GetStack() { return m_stack; }
    CFpgaSynchTimer& GetSyncTimer() { return m_sync_timer; }
    CHwInterface& GetHwInterface() { return m_hw; }
    std::uint16_t GetSdoCobId() const { return m_sdo_cob_id; }
    std::uint8_t GetPllMode() const { return m_pll_mode; }
    vrx::CMessageQueue& GetStackMessageQueue() { return m_stack_message_queue; }
    vrx::CSemaphore& GetEmptyTxMailboxSignal() { return m_empty_tx_mailbox_signal; }
    void SetCommandList(CCommandList& list);
    // The fieldbus's use-PLL flag (ECAT.USEPLL); without one the PLL is used.
    void SetUsePllSource(const std::uint8_t* use_pll) { m_use_pll = use_pll; }

    // Set while the state machine repeats the last mailbox message; nothing
    // else writes SM1 meanwhile.
    std::uint8_t m_send_mailbox_busy = 0;
    // Cleared when the application-layer state changes, so that the input
    // shift is applied again.
    std::uint8_t m_input_shift_applied = 0;

    std::uint32_t m_counter_mailbox_requests_processed = 0;
    std::uint32_t m_counter_coe_requests_processed = 0;
    std::uint32_t m_counter_foe_requests_processed = 0;
    std::uint32_t m_counter_eoe_requests_processed = 0;
    std::uint8_t m_processing_sdo = 0;

private:
    // The use-PLL flag of the fieldbus (ECAT.USEPLL).
    bool UsePll() const;
    SMailboxSettings m_mailbox_settings;
    SMailboxBuffers m_mailbox_buffers;
    std::uint16_t m_sdo_cob_id = 0;
    CEtherCatPdo m_pdo;
    CEtherCatEeprom m_eeprom;
    CEthercatStateMachine m_state_machine;
    CFieldbus& m_fieldbus;
    CEtherCatMailboxFoe m_foe_mailbox;
    CEtherCatMailboxCoe m_coe_mailbox;
    CEtherCatMailboxEoe m_eoe_mailbox;
    CCanOpenStack& m_stack;
    CFpgaSynchTimer& m_sync_timer;
    CFpgaFieldbusDouble& m_registers;
    CHwInterface& m_hw;
    vrx::CSemaphore& m_response_signal;
    std::uint32_t& m_event_word;
    std::uint8_t m_pll_mode = PllWithDc;
    std::uint8_t m_dc_offset_ticks = 0;
    std::uint32_t m_dc_offset_remainder = 500;
    std::uint32_t m_no_dc_offset_ticks = 2;
    std::uint32_t m_no_dc_offset_remainder = 500;
    std::int32_t m_configured_input_shift = -1;
    std::uint8_t m_empty_tx_posted = 0;
    const std::uint8_t* m_use_pll = nullptr;
    vrx::CSemaphore m_empty_tx_mailbox_signal;
    vrx::CMessageQueue m_send_ring_queue;
    SSendRing m_send_ring;
    vrx::CMessageQueue m_stack_message_queue;
};

}  // namespace EtherCat
