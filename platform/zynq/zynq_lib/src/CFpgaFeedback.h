// The FPGA block of one feedback channel: the Hall-signal map (register
// 0x70) and two control bits of register 0x14 that are applied later by the
// low-priority housekeeping.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaModule;

class CFpgaFeedback
{
public:
    static constexpr std::uint32_t REG_HALL_MAP = 0x70;
    static constexpr std::uint32_t REG_CONTROL = 0x14;
    static constexpr EStatus STATUS_INVALID_MAPPING = 114;

    CFpgaFeedback(std::uint16_t channel, CFpgaModule& window, CFpgaModule& second_window);
    virtual ~CFpgaFeedback() = default;
    CFpgaFeedback(const CFpgaFeedback&) = delete;
    CFpgaFeedback& operator=(const CFpgaFeedback&) = delete;

    // Replace bits 8-11, 4-7 or 0-3 of the Hall map with the selector.
    EStatus SetHallMapNibble2(std::uint8_t selector);
    EStatus SetHallMapNibble1(std::uint8_t selector);
    EStatus SetHallMapNibble0(std::uint8_t selector);
    // Maps the raw Hall bits (bit 2 U, bit 1 V, bit 0 W) through the map;
    // a selector with bit 3 set leaves its output bit 0 and gives 114.
    static EStatus MapHallState(std::uint32_t hall_map, std::uint8_t& hall_state);

    // Requests a value of bit 11 or bit 16 of the control register.
    void RequestBit11(bool value);
    void RequestBit16(bool value);
    // Writes the pending requests into the control register (only when it changes).
    void ApplyPendingControl();

    std::uint16_t GetChannel() const { return m_channel; }

private:
    EStatus SetHallMapNibble(unsigned shift, std::uint8_t selector);

    std::uint16_t m_channel;
    CFpgaModule& m_window;
    CFpgaModule& m_second_window;
    std::uint8_t m_bit11_value = 0;
    std::uint8_t m_bit16_value = 0;
    std::uint8_t m_bit11_pending = 0;
    std::uint8_t m_bit16_pending = 0;
};
