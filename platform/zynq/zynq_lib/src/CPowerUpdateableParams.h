// The power board's updateable description ("ParamPowerUpdateable"): the
// settings that may change with a firmware update: regeneration and inrush
// thresholds, over- and under-voltage limits, FPGA image selection, and the
// groups of current-loop PWM and temperature settings, fans and temperature
// sensors.
#pragma once

#include <cstdint>

#include "CCurrentLoopCfgUpdateableGroup.h"
#include "CEdsParameters.h"
#include "CEdsParamsBase.h"
#include "CFanCfgUpdateableGroup.h"
#include "CTemperatureSensorCfgUpdateableGroup.h"

class CCharBuf;
class CParameterFileWriter;

class CPowerUpdateableParams : public CEdsParamsBase
{
public:
    CPowerUpdateableParams();

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    // Text access of the description keyword (file 2); 2 for an unknown name.
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    // The whole description as records, in file order; the first failure ends it.
    EStatus WriteDescription(CParameterFileWriter& writer);
    // Gives every temperature sensor the parameters the loaded description
    // left out: fan speeds from "FanFullSpeed" and "FanLowSpeed", fault and
    // warning temperatures from its current loop (loop 0 for all when there
    // are fewer loops than sensors; none without any loop).
    void ApplyUpdateableDefaults();

    std::uint8_t GetRegenPwmFrequency() const { return m_regen_pwm_frequency.GetValue(); }
    std::int32_t GetBusCapRmsCurrentLimit() const { return m_bus_cap_rms_current_limit.GetValue(); }
    std::uint16_t GetInRushOn() const { return m_inrush_on.GetValue(); }
    std::uint16_t GetInRushOff() const { return m_inrush_off.GetValue(); }
    std::uint16_t GetRegenLow() const { return m_regen_low.GetValue(); }
    std::uint16_t GetRegenHigh() const { return m_regen_high.GetValue(); }
    std::uint16_t GetVOver() const { return m_v_over.GetValue(); }
    std::uint16_t GetVUnder() const { return m_v_under.GetValue(); }
    std::uint16_t GetRegenTime() const { return m_regen_time.GetValue(); }
    std::uint8_t GetFpgaOperationalLocation() const { return m_fpga_operational_location.GetValue(); }
    std::uint16_t GetFpgaOperationalExpectedVersion() const { return m_fpga_operational_expected_version.GetValue(); }
    std::uint8_t GetFpgaStayInResident() const { return m_fpga_stay_in_resident.GetValue(); }
    std::uint8_t GetFanFullSpeed() const { return m_fan_full_speed.GetValue(); }
    std::uint8_t GetFanLowSpeed() const { return m_fan_low_speed.GetValue(); }

    CCurrentLoopCfgUpdateableGroup& CurrentLoops() { return m_current_loops; }
    CFanCfgUpdateableGroup& Fans() { return m_fans; }
    CTemperatureSensorCfgUpdateableGroup& TempSensors() { return m_temp_sensors; }
    const CCurrentLoopCfgUpdateableGroup& CurrentLoops() const { return m_current_loops; }
    const CFanCfgUpdateableGroup& Fans() const { return m_fans; }
    const CTemperatureSensorCfgUpdateableGroup& TempSensors() const { return m_temp_sensors; }

private:
    CEdsParameterU8 m_regen_pwm_frequency;
    CEdsParameterS32 m_bus_cap_rms_current_limit;
    CEdsParameterU16 m_inrush_on;
    CEdsParameterU16 m_inrush_off;
    CEdsParameterU16 m_regen_low;
    CEdsParameterU16 m_regen_high;
    CEdsParameterU16 m_v_over;
    CEdsParameterU16 m_v_under;
    CEdsParameterU16 m_regen_time;
    CEdsParameterU8 m_fpga_operational_location;
    CEdsParameterU16 m_fpga_operational_expected_version;
    CEdsParameterU8 m_fpga_stay_in_resident;
    CEdsParameterU8 m_fan_full_speed;
    CEdsParameterU8 m_fan_low_speed;

    CCurrentLoopCfgUpdateableGroup m_current_loops;
    CFanCfgUpdateableGroup m_fans;
    CTemperatureSensorCfgUpdateableGroup m_temp_sensors;
};
