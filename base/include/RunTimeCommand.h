// The run-time keywords (DRV.RUNTIME, DRV.BOOTTIME, DRV.ONTIME): read-only
// keywords that print a number of seconds of the drive's run-time object as
// days, hours, minutes and seconds ("01d:01h:01m:01s").
#pragma once

#include <cstdint>

#include "CCommand.h"

class CRunTime;

class RunTimeCommand : public CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/RunTimeCommand";

    RunTimeCommand(std::uint16_t id, const char* name_pattern, const CRunTime* run_time,
                   std::uint64_t flags_low = 0, std::uint32_t flags_high = 0);

    // Operations 1 and 3 print the duration; 2 and 4 answer 7; others 3.
    EStatus Execute(CCommandRequest& request) override;

    // The seconds this keyword shows.
    virtual std::uint32_t GetSeconds() const = 0;

protected:
    const CRunTime& RunTime() const { return *m_run_time; }

private:
    const CRunTime* m_run_time;
};

// DRV.BOOTTIME: the run time at this start of the drive.
class DrvBootTimeCommand : public RunTimeCommand
{
public:
    using RunTimeCommand::RunTimeCommand;
    std::uint32_t GetSeconds() const override;
};

// DRV.RUNTIME: the drive's whole run time.
class DrvRunTimeCommand : public RunTimeCommand
{
public:
    using RunTimeCommand::RunTimeCommand;
    std::uint32_t GetSeconds() const override;
    std::uint32_t GetUInt32() override { return GetSeconds(); }
};

// DRV.ONTIME: the run time since this start of the drive.
class DrvOnTimeCommand : public RunTimeCommand
{
public:
    using RunTimeCommand::RunTimeCommand;
    std::uint32_t GetSeconds() const override;
};
