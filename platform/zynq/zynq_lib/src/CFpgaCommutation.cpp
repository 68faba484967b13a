#include "CFpgaCommutation.h"

#include "CFpgaControlModule.h"

EStatus CFpgaCommutation::WriteTableIndex(std::uint8_t index)
{
    return m_window.Write8(REG_TABLE_INDEX, index);
}

EStatus CFpgaCommutation::WritePolePairs(std::uint8_t pole_pairs)
{
    return m_window.Write8(REG_POLE_PAIRS, pole_pairs);
}

std::uint16_t CFpgaCommutation::ReadAngle()
{
    std::uint16_t angle = 0;
    (void)m_window.Read16(REG_ANGLE, angle);
    return angle;
}
