// The drive's run time in seconds: counted by a periodic call twice a second
// and handed to the data storage so that it survives a restart. The boot time
// is the run time at this start of the drive.
#pragma once

#include <cstdint>
#include <string>

class CCommandList;
class DataStorage;

class CRunTime
{
public:
    // DRV.RUNTIME.
    static constexpr std::uint16_t ID_RUNTIME = 306;

    CRunTime() = default;
    CRunTime(const CRunTime&) = delete;
    CRunTime& operator=(const CRunTime&) = delete;

    // Attaches the data storage and takes its stored run time as boot time
    // and run time (drive core start-up, once the storage is initialised).
    void Initialize(DataStorage& data_storage);

    // The periodic function of the low-priority 500 ms thread.
    void OnPeriod();

    std::uint32_t GetBootTime() const { return m_boot_time; }
    std::uint32_t GetRunTime() const { return m_seconds_run_time; }
    // Seconds since this start of the drive.
    std::uint32_t GetOnTime() const { return m_seconds_run_time - m_boot_time; }

    // The address offered as debug variable "CRunTime"."m_seconds_run_time".
    std::uint32_t* GetRunTimeAddress() { return &m_seconds_run_time; }

    // DRV.RUNTIME, DRV.BOOTTIME, DRV.ONTIME and the nameless keyword 307
    // that reads the run time in seconds.
    void RegisterCommands(CCommandList& list);

    // "DDd:HHh:MMm:SSs", each number with at least two digits.
    static std::string FormatDuration(std::uint32_t seconds);

private:
    std::uint32_t m_boot_time = 0;
    std::uint32_t m_seconds_run_time = 0;
    std::uint32_t m_tick_count = 0;
    std::uint32_t m_tick_count_wraps = 0;
    DataStorage* m_data_storage = nullptr;
};
