#include "CRunTime.h"

#include <chrono>
#include <cstdio>

#include "DataStorage.h"

void CRunTime::Initialize(DataStorage& data_storage)
{
    m_data_storage = &data_storage;
    m_boot_time = data_storage.GetRunTime();
    m_seconds_run_time = m_boot_time;
}

void CRunTime::OnPeriod()
{
    if (m_tick_count == 0U && m_tick_count_wraps == 0U) {
        // The platform was up before the first call: count that time too.
        const auto up = std::chrono::steady_clock::now().time_since_epoch();
        const auto seconds = std::chrono::round<std::chrono::seconds>(up).count();
        m_seconds_run_time += static_cast<std::uint32_t>(seconds);
    }
    const std::uint32_t previous = m_tick_count;
    ++m_tick_count;
    if (m_tick_count == 0U) {
        ++m_tick_count_wraps;
    }
    if ((previous & 1U) != 0U) {
        ++m_seconds_run_time;
        if (m_data_storage != nullptr) {
            m_data_storage->SetRunTime(m_seconds_run_time);
        }
    }
}

std::string CRunTime::FormatDuration(std::uint32_t seconds)
{
    const std::uint32_t days = seconds / 86400U;
    const std::uint32_t hours = (seconds % 86400U) / 3600U;
    const std::uint32_t minutes = (seconds % 3600U) / 60U;
    const std::uint32_t secs = seconds % 60U;
    char text[48];
    std::snprintf(text, sizeof(text), "%02ud:%02uh:%02um:%02us", days, hours, minutes, secs);
    return text;
}
