// The parts of the EtherCAT slave that talk to the slave controller of the
// fieldbus FPGA: the process-data object, the slave information image, the
// application-layer state machine, the FoE, CoE and EoE mailboxes with their
// shared send ring, and the PLL mode. So far it composes these objects and
// links them; its tick, background step, initialisation, keywords and CoE
// objects come with the EtherCAT fieldbus object.
#pragma once

#include <cstdint>
#include <memory>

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
class CFieldbus;
class CFpgaFieldbusDouble;
class CFpgaSynchTimer;
class CHwInterface;
class CImageLoader;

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

    enum PllMode : std::uint8_t
    {
        PllOff = 0,
        PllWithoutDc = 1,
        PllWithDc = 2
    };

    // `loader` may be null (no image download: the firmware handler observes
    // nothing).
    CEtherCatController(CCanOpenStack& stack, CFieldbus& fieldbus, CHwInterface& hw, CFpgaFieldbusDouble& registers,
                        vrx::CSemaphore& response_signal, std::uint32_t& event_word, CImageLoader* loader);
    virtual ~CEtherCatController();
    CEtherCatController(const CEtherCatController&) = delete;
    CEtherCatController& operator=(const CEtherCatController&) = delete;

    // After the state machine reached SAFEOP or OP: the PLL follows the DC
    // activation (with DC) or runs without DC.
    void StartPll();
    void StopPll();

    // The FoE completion step: a finished file that asks for a restart makes
    // the state machine reboot when the master leaves BOOT.
    void CompleteFoeRequest();

    SMailboxSettings& GetMailboxSettings() { return m_mailbox_settings; }
    SMailboxBuffers& GetMailboxBuffers() { return m_mailbox_buffers; }
    CEtherCatPdo& GetPdo() { return m_pdo; }
    CEtherCatEeprom& GetEeprom() { return m_eeprom; }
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

    // Set while the state machine repeats the last mailbox message; nothing
    // else writes SM1 meanwhile.
    std::uint8_t m_send_mailbox_busy = 0;
    // Cleared when the application-layer state changes, so that the input
    // shift is applied again.
    std::uint8_t m_input_shift_applied = 0;

private:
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
    vrx::CMessageQueue m_send_ring_queue;
    SSendRing m_send_ring;
    vrx::CMessageQueue m_stack_message_queue;
};

}  // namespace EtherCat
