// The reader of the safety module's UART log lines, an object of the card.
// Its two settings (cycles between reads and consecutive reads) are debug
// variables; nothing in this program runs the reader.
#pragma once

#include <array>
#include <cstdint>

namespace Safety {

class CSafetyUartLinesReader
{
public:
    static constexpr const char* DEBUG_CLASS = "CSafetyUartLinesReader";

    CSafetyUartLinesReader();

    std::uint32_t m_number_cycles_between_reads = 200;
    std::uint32_t m_number_consecutive_reads = 3;
    std::uint32_t m_cycle_count = 0;
    std::uint8_t m_enabled = 1;
    std::array<char, 201> m_line{};
    std::uint8_t m_line_state = 0;
    std::array<char, 51> m_message{};
    std::uint32_t m_read_count = 0;
    std::uint32_t m_line_count = 0;
};

}  // namespace Safety
