// The power board's updateable description of its current loops: one record
// per axis power stage with the PWM timing, the peak-current percentage and
// the power-stage temperature limits. The list length is set by its owner (one
// record after construction); the loading of description records and the text
// access are added with the power-board description sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CId.h"

class CCurrentLoopCfgUpdateableGroup
{
public:
    struct IlConfig
    {
        CId ILoopId{1};
        std::uint16_t PwmDeadTime = 4200;
        std::uint32_t PwmFrequency = 10279;
        std::uint32_t PwmFrequencyHigh = 15024;
        std::uint8_t IPeakPercent = 100;
        std::uint8_t TemperatureFault = 100;
        std::uint8_t TemperatureWarning = 90;
    };

    CCurrentLoopCfgUpdateableGroup() { SetCount(1); }

    // Replaces the list by count default records numbered 1 to count.
    void SetCount(std::uint8_t count);
    std::size_t GetCount() const { return m_records.size(); }
    // The record at a position below GetCount().
    IlConfig& GetRecord(std::size_t position);
    const IlConfig& GetRecord(std::size_t position) const;
    // The record whose ILoopId is the id, or null.
    const IlConfig* FindRecord(CId loop_id) const;

private:
    std::vector<IlConfig> m_records;
};
