// The interpolated motion of one axis: the interpolation mode and the time
// base values that the fieldbus sets through keyword 238. PT and PVT motion
// join with the interpolation component.
#pragma once

#include <cstdint>

class CInterpolation
{
public:
    std::uint8_t GetMode() const { return m_mode; }
    void SetMode(std::uint8_t mode) { m_mode = mode; }
    // Time base c, c x 64, a third word and the bit number b.
    void SetTimeBase(std::uint32_t time_base, std::uint32_t scaled, std::uint32_t third, std::uint8_t bit)
    {
        m_time_base = time_base;
        m_time_base_scaled = scaled;
        m_time_base_third = third;
        m_time_base_bit = bit;
    }
    std::uint32_t GetTimeBase() const { return m_time_base; }
    std::uint32_t GetTimeBaseScaled() const { return m_time_base_scaled; }
    std::uint32_t GetTimeBaseThird() const { return m_time_base_third; }
    std::uint8_t GetTimeBaseBit() const { return m_time_base_bit; }

private:
    std::uint8_t m_mode = 0;
    std::uint32_t m_time_base = 0;
    std::uint32_t m_time_base_scaled = 0;
    std::uint32_t m_time_base_third = 0;
    std::uint8_t m_time_base_bit = 0;
};
