// The last 20 messages the Modbus server exchanged with its clients: the
// first bytes of each, its peer and direction, time-stamped with the drive's
// run time. MODBUS.MSGLOG switches it, MODBUS.MSGDUMP prints it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class CRunTime;

namespace Modbus {

class CMessageLog
{
public:
    static constexpr std::uint16_t CAPACITY = 20;
    static constexpr std::uint16_t DATA_SIZE = 32;

    struct SEntry
    {
        std::uint8_t data[DATA_SIZE] = {};
        std::uint32_t time = 0;
        // IPv4 address in network byte order.
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::uint16_t length = 0;
        // Non-zero: sent to the peer; 0: received from it.
        std::uint8_t direction = 0;
        std::uint8_t pad[3] = {};
    };

    CMessageLog() = default;
    CMessageLog(const CMessageLog&) = delete;
    CMessageLog& operator=(const CMessageLog&) = delete;

    // The drive's run-time counter; set by the drive core at build time.
    void SetClock(const CRunTime* clock) { m_clock = clock; }

    bool IsEnabled() const { return m_enabled != 0; }
    // Switching logging on while it was off starts an empty log; switching
    // it off keeps the entries.
    void SetEnabled(bool enabled);

    // The producer's entry point (a protocol engine; nothing in this build
    // calls it): stores at most 32 bytes of the message at the next position
    // while logging is on; the ring is marked wrapped once the position
    // returns to 0.
    void Add(const std::uint8_t* data, std::size_t length, std::uint32_t address, std::uint16_t port, bool sent);

    // MODBUS.MSGDUMP: one line per entry in ring order, numbers in decimal
    // whatever the buffer's mode. Runs on service_thread.
    EStatus Print(CCharBuf& output) const;

private:
    std::array<SEntry, CAPACITY> m_entries{};
    std::uint16_t m_next = 0;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_wrapped = 0;
    const CRunTime* m_clock = nullptr;
};

}  // namespace Modbus
