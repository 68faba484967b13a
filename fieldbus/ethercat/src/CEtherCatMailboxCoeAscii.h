// State of the keyword ("ASCII") channel carried over CoE SDO transfers:
// whether the drive is processing such an SDO, its response time-out and the
// command's times, all published as debug variables. The controller's
// background step counts the time-out down and posts the response signal
// when it runs out.
#pragma once

#include <cstdint>

#include "CEtherCatMailbox.h"

namespace vrx {
class CSemaphore;
}

namespace EtherCat {

class CEtherCatMailboxCoeAscii : public CEtherCatMailbox
{
public:
    CEtherCatMailboxCoeAscii(CFpgaFieldbusDouble& registers, vrx::CSemaphore& response_signal);

    // One background step: while the flag is set and the time-out is not 0,
    // counts it down and posts the response signal when it reaches 0. Runs in
    // the controller's background step.
    void CountDownResponseTimeout();

    std::uint8_t m_drive_processing_ascii_sdo = 0;
    std::uint32_t m_ascii_cmdsdo_starttime = 0;
    std::uint32_t m_ascii_cmdsdo_processtime = 0;
    std::uint32_t m_u32_ascii_runtime = 0;
    std::uint16_t m_ascii_sdo_response_timeout_ms = 0;

private:
    vrx::CSemaphore& m_response_signal;
};

}  // namespace EtherCat
