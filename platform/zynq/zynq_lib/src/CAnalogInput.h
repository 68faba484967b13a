// One analog input: its processed value in ADC counts (26112 counts are
// 10 V), deadband, offset and FPGA calibration, and the FPGA module that
// samples and filters it. The control loops, block models and the action
// table read it through ApplyDeadband.
#pragma once

#include <cstdint>
#include <memory>

#include "CFpgaAnalogIO.h"
#include "EStatus.h"

class CAnalogInput
{
public:
    enum DeadbandMode : std::uint16_t
    {
        DEADBAND_CUT = 0,    // inside the band 0, outside the value
        DEADBAND_SHIFT = 1,  // outside the band the value less the band
    };
    // ADC counts of 10 V: the voltage scale of the analog inputs and outputs
    // and of every component that reads them.
    static constexpr std::int32_t COUNTS_PER_10_VOLTS = 26112;
    static constexpr std::int32_t OFFSET_LIMIT = 26214;

    // Without an FPGA module the input only holds its values.
    explicit CAnalogInput(std::uint8_t number, std::unique_ptr<CFpgaAnalogIO> fpga = nullptr);
    virtual ~CAnalogInput() = default;
    CAnalogInput(const CAnalogInput&) = delete;
    CAnalogInput& operator=(const CAnalogInput&) = delete;

    std::uint8_t GetId() const { return m_number; }
    std::int64_t ApplyDeadband() const;
    // The processed input value (what the input processing leaves).
    void SetValue(std::int32_t counts) { m_out_value = static_cast<std::int16_t>(counts); }
    void SetFilteredInput(std::int32_t counts_x128) { m_filtered_input = counts_x128; }

    std::uint16_t GetDeadband() const { return m_deadband; }
    void SetDeadband(std::uint16_t counts) { m_deadband = counts; }
    std::uint16_t GetDeadbandMode() const { return m_deadband_mode; }
    EStatus SetDeadbandMode(std::uint16_t mode);
    std::int32_t GetOffset() const { return m_offset; }
    // Refuses counts below -26214 (6) and above 26214 (4).
    EStatus SetOffset(std::int32_t counts);
    // The offset that brings the filtered input to zero.
    EStatus Zero();
    void SetCalibration(double gain, double offset);
    std::int32_t GetCalibrationGain() const { return m_fpga_calibration_gain; }
    std::int32_t GetCalibrationOffset() const { return m_fpga_calibration_offset; }
    CFpgaAnalogIO* GetFpga() const { return m_fpga.get(); }

private:
    std::int16_t m_out_value = 0;
    std::uint16_t m_deadband = 0;
    std::uint16_t m_deadband_mode = DEADBAND_CUT;
    std::uint8_t m_calibration_shift = 15;
    std::int32_t m_fpga_calibration_gain = 0x8000;
    std::int32_t m_fpga_calibration_offset = 0;
    std::int32_t m_offset = 0;
    std::int32_t m_filtered_input = 0;
    std::unique_ptr<CFpgaAnalogIO> m_fpga;
    std::uint8_t m_number;
};
