#include "CEtherCatController.h"

#include <array>

#include "CCanOpenStack.h"
#include "CFieldbus.h"
#include "CFpgaFieldbusDouble.h"
#include "CHwInterface.h"

namespace EtherCat {

CEtherCatController::CEtherCatController(CCanOpenStack& stack, CFieldbus& fieldbus, CHwInterface& hw,
                                         CFpgaFieldbusDouble& registers, vrx::CSemaphore& response_signal,
                                         std::uint32_t& event_word, CImageLoader* loader)
    : m_pdo(registers, hw.GetSynchTimer(), event_word, m_eeprom, *this, m_sdo_cob_id, hw),
      m_state_machine(registers, fieldbus, *this),
      m_fieldbus(fieldbus),
      m_foe_mailbox(registers, m_mailbox_settings, m_mailbox_buffers, loader),
      m_coe_mailbox(registers, response_signal, m_sdo_cob_id, m_mailbox_settings, m_mailbox_buffers),
      m_eoe_mailbox(registers),
      m_stack(stack),
      m_sync_timer(hw.GetSynchTimer()),
      m_registers(registers),
      m_hw(hw),
      m_response_signal(response_signal),
      m_event_word(event_word),
      m_send_ring_queue(1, SEND_RING_DEPTH),
      m_send_ring(m_send_ring_queue),
      m_stack_message_queue(STACK_MESSAGE_SIZE, STACK_MESSAGE_DEPTH)
{
    m_foe_mailbox.GetFirmwareHandler().AttachToLoader();

    m_pdo.SetStack(stack);
    m_coe_mailbox.SetStack(stack);
    m_state_machine.SetStack(stack);
    m_foe_mailbox.SetSendRing(m_send_ring);
    m_coe_mailbox.SetSendRing(m_send_ring);
    m_eoe_mailbox.SetSendRing(m_send_ring);
}

CEtherCatController::~CEtherCatController()
{
    // Whatever is still queued is dropped without waiting.
    std::array<std::uint8_t, STACK_MESSAGE_SIZE> message{};
    while (m_send_ring_queue.Count() != 0) {
        (void)m_send_ring_queue.Receive(message.data(), 0);
    }
    while (m_stack_message_queue.Count() != 0) {
        (void)m_stack_message_queue.Receive(message.data(), 0);
    }
}

void CEtherCatController::StartPll()
{
    m_pll_mode = (m_registers.Read8(REG_DC_ACTIVATION) & 0x01U) != 0 ? PllWithDc : PllWithoutDc;
}

void CEtherCatController::StopPll()
{
    m_pll_mode = PllOff;
}

void CEtherCatController::CompleteFoeRequest()
{
    if (m_foe_mailbox.GetRequestHandler().Complete()) {
        m_state_machine.RequestRebootAfterBoot();
    }
}

}  // namespace EtherCat
