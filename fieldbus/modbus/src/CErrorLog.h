// The last 20 Modbus errors of the server, each with its register, direction,
// Modbus code and the keyword status behind it, time-stamped with the drive's
// run time. MODBUS.ERRORS prints it, MODBUS.ERRORCOUNT counts and
// MODBUS.CLRERRORS empties it.
#pragma once

#include <array>
#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class CRunTime;

namespace Modbus {

class CErrorLog
{
public:
    static constexpr std::uint16_t CAPACITY = 20;
    // One printed line is formatted into a buffer of this size.
    static constexpr std::size_t LINE_SIZE = 172;

    struct SEntry
    {
        std::uint32_t time = 0;
        std::uint8_t write = 0;
        std::uint8_t pad1 = 0;
        std::uint16_t register_index = 0;
        std::uint8_t code = 0;
        std::uint8_t pad2 = 0;
        std::uint16_t status = 0;
    };

    CErrorLog() = default;
    CErrorLog(const CErrorLog&) = delete;
    CErrorLog& operator=(const CErrorLog&) = delete;

    // The drive's run-time counter; set by the drive core at build time.
    // Without it entries carry time 0.
    void SetClock(const CRunTime* clock) { m_clock = clock; }

    // Records a keyword write or read that failed after the request was
    // answered, as code "Deferred Error", at the next position (the oldest
    // entry gives way once 20 are held). The third argument is not used.
    void Add(std::uint8_t write, std::uint16_t register_index, std::uint32_t unused, std::uint16_t status);
    // Empties the log and its total count (MODBUS.CLRERRORS).
    EStatus Clear();
    // Errors added since the last clear; wraps at 65536 (MODBUS.ERRORCOUNT).
    std::uint16_t GetErrorCount() const { return m_total_count; }
    // Entries held, 0 to 20.
    std::uint16_t GetEntryCount() const { return m_entry_count; }
    // MODBUS.ERRORS: one line per entry, oldest first. Runs on service_thread.
    EStatus Print(CCharBuf& output) const;

private:
    std::array<SEntry, CAPACITY> m_entries{};
    std::uint16_t m_entry_count = 0;
    std::uint16_t m_total_count = 0;
    std::uint16_t m_next = 0;
    const CRunTime* m_clock = nullptr;
};

}  // namespace Modbus
