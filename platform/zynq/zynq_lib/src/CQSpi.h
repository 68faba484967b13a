// The processor's QSPI controller as the flash drivers see it: one full-duplex
// command transfer at a time, plus the lock that serialises the users of a
// device between their chunks.
#pragma once

#include <cstdint>

#include "EStatus.h"

namespace vrx {
class CMutex;
}

class CQSpi
{
public:
    virtual ~CQSpi() = default;

    virtual EStatus Initialize() = 0;
    // True when the controller is in a failed state (argument: chip select).
    virtual bool IsFailed(std::uint32_t chip_select) = 0;
    virtual EStatus WaitUntilReady(std::uint32_t chip_select, std::uint32_t timeout_ms) = 0;
    // Controller option (mode, value); kept for the controllers that need it.
    virtual EStatus SetOption(std::uint32_t option, std::uint32_t value) = 0;
    // One command: tx[0] is the command byte; rx (may equal tx, or be null for
    // commands that answer nothing) receives the answer at the same positions.
    virtual EStatus Transfer(std::uint32_t chip_select, const std::uint8_t* tx, std::uint8_t* rx,
                             std::uint32_t length) = 0;
    virtual vrx::CMutex& GetLock() = 0;
    // A number that changes whenever the device's bytes in the range may have
    // changed, for readers that keep a parsed copy of them; never the same for
    // two devices. False when the controller cannot tell (every read must then
    // go to the device).
    virtual bool GetContentVersion(std::uint32_t /*address*/, std::uint32_t /*length*/,
                                   std::uint64_t& /*version*/) const
    {
        return false;
    }
};
