#include "CRunTime.h"

#include <chrono>
#include <cstdio>

#include "CCommandList.h"
#include "CReadOnlyCommand.h"
#include "DataStorage.h"
#include "RunTimeCommand.h"

namespace {
constexpr std::uint16_t ID_RUNTIME_SECONDS = 307;
constexpr std::uint16_t ID_ONTIME = 321;
constexpr std::uint16_t ID_BOOTTIME = 1089;
}  // namespace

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

void CRunTime::RegisterCommands(CCommandList& list)
{
    // The keywords write their own text, so the interpreter prints no value
    // after it; a write reaches them and answers "Command is read-only.".
    list.RegisterCommand(MakeCommand<DrvRunTimeCommand>(ID_RUNTIME, "DRV.RUNTIME", this, ATT_NO_RETURN_VALUE));
    list.RegisterCommand(MakeCommand<DrvBootTimeCommand>(ID_BOOTTIME, "DRV.BOOTTIME", this, ATT_NO_RETURN_VALUE));
    list.RegisterCommand(MakeCommand<DrvOnTimeCommand>(ID_ONTIME, "DRV.ONTIME", this, ATT_NO_RETURN_VALUE));
    // No name: the run time as a number, reached by its id only.
    list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint32_t>>(
        ID_RUNTIME_SECONDS, "", 0, 0, 0,
        std::make_shared<CGetCmdDataReturnType<CRunTime, std::uint32_t>>(this, &CRunTime::GetRunTime)));
}
