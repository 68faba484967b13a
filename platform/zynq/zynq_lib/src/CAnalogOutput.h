// One analog output: the values its sources offer (user, action table,
// fieldbus, in millivolts), the selected source, the output filter, offset
// and calibration, and the FPGA module that converts it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CAnalogInput.h"
#include "CFpgaAnalogIO.h"
#include "EStatus.h"

class CCommandList;

class CAnalogOutput
{
public:
    enum OutputSource : std::uint8_t
    {
        SOURCE_USER = 0,
        SOURCE_ACTION = 1,
        SOURCE_FIELDBUS = 2,
        SOURCE_SEQUENCER = 3,
        SOURCE_FPGA = 100,
    };
    static constexpr double MID_SCALE_MILLIVOLTS = 5000.0;
    // 5000 mV in counts: half of the 10 V scale (13056).
    static constexpr std::uint16_t MID_SCALE_COUNTS = CAnalogInput::COUNTS_PER_10_VOLTS / 2;

    // `command_list` holds the logged-in indicator that AOUT#.SOURCE's value
    // list depends on (null: no user is ever logged in).
    CAnalogOutput(std::unique_ptr<CFpgaAnalogIO> fpga, CCommandList* command_list);
    virtual ~CAnalogOutput() = default;
    CAnalogOutput(const CAnalogOutput&) = delete;
    CAnalogOutput& operator=(const CAnalogOutput&) = delete;

    EStatus SetSource(std::uint8_t source);
    std::uint8_t GetSource() const { return m_source; }
    // The sources AOUT#.SOURCE takes: the FPGA (100) as well while a user
    // with a role is logged in.
    const std::vector<std::uint8_t>& GetSources() const;
    std::uint8_t GetNumber() const { return m_fpga->GetNumber(); }
    CFpgaAnalogIO& GetFpga() { return *m_fpga; }

    double& UserValue() { return m_user_value; }
    double& ActionTableValue() { return m_action_table_value; }
    double& FieldbusValue() { return m_fieldbus_value; }
    double& Offset() { return m_offset; }
    double GetOutput() const { return m_output; }
    const double& SelectedValue() const { return *m_selected; }
    // Cutoff in thousandths of a hertz; 0 turns the filter off.
    void SetCutoff(std::uint32_t millihertz);
    std::uint32_t GetCutoff() const;
    void SetCalibration(double gain, double offset);

private:
    double m_user_value = MID_SCALE_MILLIVOLTS;
    double m_action_table_value = MID_SCALE_MILLIVOLTS;
    double m_fieldbus_value = MID_SCALE_MILLIVOLTS;
    std::uint8_t m_source = SOURCE_USER;
    double* m_selected = &m_user_value;
    double m_filter_c = 0.0;
    double m_filter_one_minus_c = 1.0;
    double m_cutoff_hz = 0.0;
    double m_offset = 0.0;
    double m_output = MID_SCALE_MILLIVOLTS;
    double m_calibration_slope = 65535.0 / 10183.133;
    double m_calibration_offset = MID_SCALE_MILLIVOLTS;
    CCommandList* m_command_list;
    std::unique_ptr<CFpgaAnalogIO> m_fpga;
    std::vector<std::uint8_t> m_sources{0, 1, 2};
    std::vector<std::uint8_t> m_sources_fpga{0, 1, 2, 100};
};
