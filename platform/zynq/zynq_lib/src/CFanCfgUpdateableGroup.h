// The settings of each fan (plain parameter names): lowest duty, deceleration
// time, duty-over-speed ratio and the sensors that drive it. The number of
// fans comes from the owner.
#pragma once

#include <cstdint>

#include "CRecordListGroup.h"

struct SFanConfig
{
    std::uint8_t FanMinDutyCycle = 25;
    std::uint8_t FanDecelTime = 20;
    std::uint16_t FanDutyOverSpeedRatio = 25;
    std::uint16_t FanTempSensors = 0xFFFF;  // bit n: the sensor with identifier n drives the fan
};

class CFanCfgUpdateableGroup : public CRecordListGroup<SFanConfig>
{
public:
    CFanCfgUpdateableGroup();

    // count default fans; every previous value is lost.
    void SetFanCount(std::uint8_t count);

    // 2 for a name that is not one of the group's.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    // By fan index below the number of fans.
    std::uint8_t GetFanMinDutyCycle(std::size_t index) const { return GetRecord(index).FanMinDutyCycle; }
    std::uint8_t GetFanDecelTime(std::size_t index) const { return GetRecord(index).FanDecelTime; }
    std::uint16_t GetFanTempSensors(std::size_t index) const { return GetRecord(index).FanTempSensors; }
};
