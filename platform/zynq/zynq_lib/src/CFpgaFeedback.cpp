#include "CFpgaFeedback.h"

#include "CFpgaModule.h"

CFpgaFeedback::CFpgaFeedback(std::uint16_t channel, CFpgaModule& window, CFpgaModule& second_window)
    : m_channel(channel), m_window(window), m_second_window(second_window)
{
}

EStatus CFpgaFeedback::ReadRegister32(std::uint32_t offset, std::uint32_t& value) { return m_window.Read32(offset, value); }

EStatus CFpgaFeedback::WriteRegister32(std::uint32_t offset, std::uint32_t value)
{
    return m_window.Write32(offset, value);
}

EStatus CFpgaFeedback::WriteRegister16(std::uint32_t offset, std::uint16_t value)
{
    return m_window.Write16(offset, value);
}

EStatus CFpgaFeedback::TestRegisterMask(std::uint32_t offset, std::uint32_t mask, bool& all_set)
{
    return m_window.TestBits32(offset, mask, all_set);
}

namespace {
bool InDataWindow(std::uint32_t offset)
{
    return offset <= CFpgaFeedback::DATA_WINDOW_SIZE - 4U;
}
}  // namespace

EStatus CFpgaFeedback::ReadData32(std::uint32_t offset, std::uint32_t& value)
{
    if (!InDataWindow(offset)) {
        return STATUS_OUT_OF_WINDOW;
    }
    return m_second_window.Read32(offset, value);
}

EStatus CFpgaFeedback::WriteData32(std::uint32_t offset, std::uint32_t value)
{
    if (!InDataWindow(offset)) {
        return STATUS_OUT_OF_WINDOW;
    }
    return m_second_window.Write32(offset, value);
}

EStatus CFpgaFeedback::SetHallMapNibble(unsigned shift, std::uint8_t selector)
{
    std::uint32_t map = 0;
    const EStatus status = m_window.Read32(REG_HALL_MAP, map);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    map = (map & ~(0xFu << shift)) | ((std::uint32_t{selector} & 0xFu) << shift);
    return m_window.Write32(REG_HALL_MAP, map);
}

EStatus CFpgaFeedback::SetHallMapNibble2(std::uint8_t selector) { return SetHallMapNibble(8, selector); }
EStatus CFpgaFeedback::SetHallMapNibble1(std::uint8_t selector) { return SetHallMapNibble(4, selector); }
EStatus CFpgaFeedback::SetHallMapNibble0(std::uint8_t selector) { return SetHallMapNibble(0, selector); }

EStatus CFpgaFeedback::MapHallState(std::uint32_t hall_map, std::uint8_t& hall_state)
{
    const bool u = (hall_state & 0x4u) != 0;
    const bool v = (hall_state & 0x2u) != 0;
    const bool w = (hall_state & 0x1u) != 0;
    EStatus status = STATUS_SUCCESS;
    std::uint8_t mapped = 0;
    const unsigned shifts[3] = {8, 4, 0};  // output bits 2, 1, 0
    for (unsigned out = 0; out < 3; ++out) {
        const std::uint32_t selector = (hall_map >> shifts[out]) & 0xFu;
        bool bit = false;
        if ((selector & 0x8u) != 0) {
            status = CmdStatus::InvalidMapping;
        } else {
            switch (selector) {
            case 0: bit = u; break;
            case 1: bit = v; break;
            case 2: bit = w; break;
            case 3: bit = false; break;
            case 4: bit = !u; break;
            case 5: bit = !v; break;
            case 6: bit = !w; break;
            default: bit = true; break;
            }
        }
        if (bit) {
            mapped = static_cast<std::uint8_t>(mapped | (1u << (2 - out)));
        }
    }
    hall_state = mapped;
    return status;
}

void CFpgaFeedback::RequestBit11(bool value)
{
    m_bit11_value = value ? 1 : 0;
    m_bit11_pending = 1;
}

void CFpgaFeedback::RequestBit16(bool value)
{
    m_bit16_value = value ? 1 : 0;
    m_bit16_pending = 1;
}

void CFpgaFeedback::ApplyPendingControl()
{
    if (m_bit11_pending == 0 && m_bit16_pending == 0) {
        return;
    }
    std::uint32_t control = 0;
    if (m_window.Read32(REG_CONTROL, control) != STATUS_SUCCESS) {
        return;
    }
    std::uint32_t changed = control;
    if (m_bit11_pending != 0) {
        changed = m_bit11_value != 0 ? (changed | (1u << 11)) : (changed & ~(1u << 11));
    }
    if (m_bit16_pending != 0) {
        // The bit is active low: a true request clears it.
        changed = m_bit16_value != 0 ? (changed & ~(1u << 16)) : (changed | (1u << 16));
    }
    m_bit11_pending = 0;
    m_bit16_pending = 0;
    if (changed != control) {
        (void)m_window.Write32(REG_CONTROL, changed);
    }
}
