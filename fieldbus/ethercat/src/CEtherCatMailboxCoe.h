// The CoE mailbox. Besides carrying the keyword channel over CoE, its own work
// here is the SDO abort it sends when the CANopen stack does not answer an SDO
// request within the SDO response timer.
#pragma once

#include <array>
#include <cstdint>

#include "CEtherCatMailbox.h"
#include "CEtherCatMailboxCoeAscii.h"
#include "CTimer.h"
#include "ITimerHandler.h"

class CCanOpenStack;
namespace CanOpen {
class CObjectDictionary;
}

namespace EtherCat {

class CEtherCatMailboxCoe : public CEtherCatMailbox, public ITimerHandler
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatMailboxCoe";
    static constexpr std::size_t REQUEST_AREA_SIZE = 276;
    // The bytes of one SDO frame (command byte, index, sub-index, data).
    static constexpr std::size_t SDO_FRAME_LENGTH = 8;

    CEtherCatMailboxCoe(CFpgaFieldbusDouble& registers, vrx::CSemaphore& response_signal, SMailboxBuffers& buffers);
    ~CEtherCatMailboxCoe() override;

    void SetSendRing(SSendRing& ring) override;
    void SetStack(CCanOpenStack& stack);

    // The SDO response timer ran out: builds the SDO abort (time-out code of
    // the stack) for the request in the receive buffer, logs it, records it
    // in the stack's SDO log and counters and posts it. Runs in the timer's
    // context.
    void OnSdoTimeout();
    void OnTimer() override { OnSdoTimeout(); }

    CEtherCatMailboxCoeAscii& GetAsciiChannel() { return m_ascii; }

    std::uint8_t m_canstack_processing_can_sdo = 0;

private:
    CTimer m_sdo_response_timer;
    CEtherCatMailboxCoeAscii m_ascii;
    CCanOpenStack* m_stack = nullptr;
    SMailboxBuffers& m_buffers;
    CanOpen::CObjectDictionary* m_dictionary = nullptr;
    std::array<std::uint8_t, REQUEST_AREA_SIZE> m_request{};
};

}  // namespace EtherCat
