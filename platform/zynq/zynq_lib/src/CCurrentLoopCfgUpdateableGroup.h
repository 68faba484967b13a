// The power board's updateable description of its current loops: one record
// per axis power stage with the PWM timing, the peak-current percentage and
// the power-stage temperature limits. The owner sets the list length (one
// record after construction); the parameters have plain names and each
// element is checked against its range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CId.h"
#include "CRecordListGroup.h"

struct SCurrentLoopUpdateableConfig
{
    CId ILoopId{1};
    std::uint16_t PwmDeadTime = 4200;
    std::uint32_t PwmFrequency = 10279;
    std::uint32_t PwmFrequencyHigh = 15024;
    std::uint8_t IPeakPercent = 100;
    std::uint8_t TemperatureFault = 100;
    std::uint8_t TemperatureWarning = 90;
};

class CCurrentLoopCfgUpdateableGroup : public CRecordListGroup<SCurrentLoopUpdateableConfig>
{
public:
    using IlConfig = SCurrentLoopUpdateableConfig;

    // The range of a stage's PWM frequencies in Hz.
    static constexpr std::uint32_t PWM_FREQUENCY_MIN = 1526;
    static constexpr std::uint32_t PWM_FREQUENCY_MAX = 200000;

    CCurrentLoopCfgUpdateableGroup();

    // Replaces the list by count default records numbered 1 to count.
    void SetCount(std::uint8_t count);
    // The record whose ILoopId is the id, or null.
    const IlConfig* FindRecord(CId loop_id) const;

    // Plain names; 2 for a name that is not one of the group's.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

private:
    // A single temperature byte for every record of a list longer than one.
    EStatus ApplySingleTemperature(const Field& field, const char* old_eds_message, std::uint8_t value);
};
