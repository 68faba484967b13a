// The compare channels as the axes see them: after an axis position change
// they re-resolve their position sources. The channels, their FPGA module and
// their keywords join with the compare component.
#pragma once

#include <cstdint>

class CCompare
{
public:
    // Runs on "service_thread" (the axis's keyword writes and start-up).
    void RefreshSources(std::uint16_t axis_id)
    {
        ++m_refreshes;
        m_last_axis = axis_id;
    }
    std::uint32_t GetRefreshCount() const { return m_refreshes; }
    std::uint16_t GetLastAxis() const { return m_last_axis; }

private:
    std::uint32_t m_refreshes = 0;
    std::uint16_t m_last_axis = 0;
};
