// One push button of the front panel: its state words, readable and
// writable as debug variables, and whether the board has the button.
#pragma once

#include <cstdint>

class CHwInterface;

class CPushButton
{
public:
    CPushButton(CHwInterface& hw, std::uint16_t number);
    CPushButton(const CPushButton&) = delete;
    CPushButton& operator=(const CPushButton&) = delete;

    std::uint16_t GetNumber() const { return m_number; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

private:
    CHwInterface& m_hw;
    std::uint32_t m_b1_state = 0;
    std::uint32_t m_override_b1_state = 0;
    std::uint32_t m_word2 = 0;
    std::uint32_t m_word3 = 0;
    std::uint16_t m_number;
    std::uint8_t m_enabled = 0;
};
