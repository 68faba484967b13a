// The power board's factory description ("ParamPowerFactory"): identity,
// bus-voltage scaling and calibration, regeneration hardware, DC-bus
// capacitance, gate-drive delays and the groups of its current loops,
// temperature sensors and fans.
#pragma once

#include <array>
#include <cstdint>

#include "CCurrentLoopCfgFactoryGroup.h"
#include "CEdsParameters.h"
#include "CEdsParamsBase.h"
#include "CFanCfgFactoryGroup.h"
#include "CTemperatureSensorCfgGroup.h"

class CCharBuf;
class CParameterFileWriter;

class CPowerFactoryParams : public CEdsParamsBase
{
public:
    // The gate-drive delays in the order their names are compared and written.
    static constexpr std::size_t GATE_DRIVE_DELAY_COUNT = 6;
    static constexpr std::array<const char*, GATE_DRIVE_DELAY_COUNT> GATE_DRIVE_DELAY_NAMES{
        "GateDriveDelayUH", "GateDriveDelayVH", "GateDriveDelayWH",
        "GateDriveDelayUL", "GateDriveDelayVL", "GateDriveDelayWL"};

    // The default of "VBusOperationalMin" and "VBusAcNominal": not set.
    static constexpr std::uint16_t NOT_SET = 0xFFFF;

    CPowerFactoryParams();

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    // Text access of the description keyword (file 1); 2 for an unknown name.
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    // The whole description as records, in file order; the first failure ends it.
    EStatus WriteDescription(CParameterFileWriter& writer);

    std::uint8_t GetBoardId() const { return m_board_id.GetValue(); }
    const char* GetBoardPartNumber() const { return m_board_part_number.GetText(); }
    const char* GetBoardRevNumber() const { return m_board_rev_number.GetText(); }
    const char* GetBoardSerialNumber() const { return m_board_serial_number.GetText(); }
    double GetVBusCalibrationGainPct() const { return m_vbus_calibration_gain_pct.GetValue(); }
    std::uint32_t GetFeatures() const { return m_features.GetValue(); }
    std::uint8_t GetType() const { return m_type.GetValue(); }
    std::uint16_t GetVBusScale() const { return m_vbus_scale.GetValue(); }
    std::uint8_t GetRegenFitted() const { return m_regen_fitted.GetValue(); }
    std::uint8_t GetRegenResistance() const { return m_regen_resistance.GetValue(); }
    std::uint16_t GetRegenPower() const { return m_regen_power.GetValue(); }
    std::uint16_t GetExtRegenPower() const { return m_ext_regen_power.GetValue(); }
    std::uint32_t GetVBusCap() const { return m_vbus_cap.GetValue(); }
    std::uint16_t GetVBusOperationalMin() const { return m_vbus_operational_min.GetValue(); }
    std::uint16_t GetVBusAcNominal() const { return m_vbus_ac_nominal.GetValue(); }
    double GetVBusCalibrationOffsetVolts() const { return m_vbus_calibration_offset_volts; }
    // By position in GATE_DRIVE_DELAY_NAMES.
    std::int8_t GetGateDriveDelay(std::size_t index) const { return m_gate_drive_delays.at(index); }
    const std::array<std::int8_t, GATE_DRIVE_DELAY_COUNT>& GetGateDriveDelays() const { return m_gate_drive_delays; }

    CTemperatureSensorCfgGroup& TempSensors() { return m_temp_sensors; }
    CCurrentLoopCfgFactoryGroup& CurrentLoops() { return m_current_loops; }
    CFanCfgFactoryGroup& Fans() { return m_fans; }
    const CTemperatureSensorCfgGroup& TempSensors() const { return m_temp_sensors; }
    const CCurrentLoopCfgFactoryGroup& CurrentLoops() const { return m_current_loops; }
    const CFanCfgFactoryGroup& Fans() const { return m_fans; }

private:
    EStatus SetCalibrationOffset(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data);
    // The position of a gate-drive delay name (compared over 16 characters), or -1.
    static int FindGateDriveDelay(const char* name, bool whole_name);

    CEdsParameterU8 m_board_id;
    CEdsParameterString m_board_part_number;
    CEdsParameterString m_board_rev_number;
    CEdsParameterString m_board_serial_number;
    CEdsParameterDouble m_vbus_calibration_gain_pct;
    CEdsParameterU32 m_features;
    CEdsParameterU8 m_type;
    CEdsParameterU16 m_vbus_scale;
    CEdsParameterU8 m_regen_fitted;
    CEdsParameterU8 m_regen_resistance;
    CEdsParameterU16 m_regen_power;
    CEdsParameterU16 m_ext_regen_power;
    CEdsParameterU32 m_vbus_cap;
    CEdsParameterU16 m_vbus_operational_min;
    CEdsParameterU16 m_vbus_ac_nominal;
    double m_vbus_calibration_offset_volts = 0.0;
    std::array<std::int8_t, GATE_DRIVE_DELAY_COUNT> m_gate_drive_delays{};

    CTemperatureSensorCfgGroup m_temp_sensors;
    CCurrentLoopCfgFactoryGroup m_current_loops;
    CFanCfgFactoryGroup m_fans;
};
