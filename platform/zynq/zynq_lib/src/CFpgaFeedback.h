// The FPGA block of one feedback channel: its register window (Hall-signal
// map at 0x70, two control bits of register 0x14 that are applied later by
// the low-priority housekeeping, the command registers the feedback devices
// use) and its data window, in which command requests and responses lie.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaModule;

class CFpgaFeedback
{
public:
    static constexpr std::uint32_t REG_HALL_MAP = 0x70;
    static constexpr std::uint32_t REG_CONTROL = 0x14;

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
    // The requested value of bit 16 (the feedback mode) and whether it still
    // waits for ApplyPendingControl.
    bool GetRequestedBit16() const { return m_bit16_value != 0; }
    bool IsBit16Pending() const { return m_bit16_pending != 0; }

    // A smart feedback adapter serves the channel instead of this module;
    // `old_version`: the adapter's FPGA predates the feature version.
    void SetAdapterAttached(bool old_version)
    {
        m_adapter_attached = 1;
        m_old_adapter_version = old_version ? 1 : 0;
    }
    bool IsAdapterAttached() const { return m_adapter_attached != 0; }
    bool IsOldAdapterVersion() const { return m_old_adapter_version != 0; }

    std::uint16_t GetChannel() const { return m_channel; }

    // Register window accesses by byte offset.
    EStatus ReadRegister32(std::uint32_t offset, std::uint32_t& value);
    EStatus WriteRegister32(std::uint32_t offset, std::uint32_t value);
    EStatus WriteRegister16(std::uint32_t offset, std::uint16_t value);
    // all_set is true when every bit of the mask is set in the register.
    EStatus TestRegisterMask(std::uint32_t offset, std::uint32_t mask, bool& all_set);

    // Data window accesses by byte offset from 0. A word that does not lie
    // wholly inside the window is refused with 34 and not accessed.
    static constexpr std::uint32_t DATA_WINDOW_SIZE = 1024;
    static constexpr EStatus STATUS_OUT_OF_WINDOW = CmdStatus::BufferOverflow;
    EStatus ReadData32(std::uint32_t offset, std::uint32_t& value);
    EStatus WriteData32(std::uint32_t offset, std::uint32_t value);

private:
    EStatus SetHallMapNibble(unsigned shift, std::uint8_t selector);

    std::uint16_t m_channel;
    CFpgaModule& m_window;
    CFpgaModule& m_second_window;  // the data window
    std::uint8_t m_bit11_value = 0;
    std::uint8_t m_bit16_value = 0;
    std::uint8_t m_bit11_pending = 0;
    std::uint8_t m_bit16_pending = 0;
    std::uint8_t m_adapter_attached = 0;
    std::uint8_t m_old_adapter_version = 0;
};
