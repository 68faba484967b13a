// The reader of the safety module's UART log lines, an object of the card.
// Its two settings (cycles between reads and consecutive reads) are debug
// variables. Bound to the card's safety thread at start-up, it counts the
// card's cycles while it is enabled and the log publisher carries the safety
// device's entries, and asks the thread for a log read once a period.
#pragma once

#include <array>
#include <cstdint>

namespace Safety {

class CSafetyThread;

class CSafetyUartLinesReader
{
public:
    static constexpr const char* DEBUG_CLASS = "CSafetyUartLinesReader";
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyLogsReader";

    CSafetyUartLinesReader();

    // Binds the reader to the card's safety thread (the thread knows its
    // card); a missing thread is an assertion failure.
    void Bind(CSafetyThread* thread);
    // One cycle of the card: while enabled and the global log publisher has
    // the safety device's source on (mask value 4), counts the cycle; at
    // m_number_cycles_between_reads it starts counting again and sends the
    // log-read job, which the thread queues only while the link is cyclic.
    // Does nothing before Bind. Runs on the thread that runs the card's cycle.
    void CountCycle();

    std::uint32_t m_number_cycles_between_reads = 200;
    std::uint32_t m_number_consecutive_reads = 3;
    std::uint32_t m_cycle_count = 0;
    std::uint8_t m_enabled = 1;
    std::array<char, 201> m_line{};
    std::uint8_t m_line_state = 0;
    std::array<char, 51> m_message{};
    std::uint32_t m_read_count = 0;
    std::uint32_t m_line_count = 0;

private:
    CSafetyThread* m_thread = nullptr;
};

}  // namespace Safety
