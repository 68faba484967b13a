#include "CAnalogOutput.h"

#include <cmath>
#include <numbers>

#include "CDebugVariable.h"
#include "Log.h"
#include "LoggedInIndicator.h"

namespace {
constexpr const char* ANALOG_OUTPUT_SOURCE_PATH = "base/src/CAnalogOutput";
constexpr const char* ANALOG_OUTPUT_DEBUG_CLASS = "CAnalogOutput";
constexpr const char* LOG_UNKNOWN_SOURCE = "Unknown AOUT source (AOUT%d: source %d)";
constexpr std::uint8_t FPGA_OUTPUT_BIT = 0x10;
constexpr double UPDATE_PERIOD_S = 0.00025;  // 4 kHz output update
}  // namespace

CAnalogOutput::CAnalogOutput(std::unique_ptr<CFpgaAnalogIO> fpga, CCommandList* command_list)
    : m_command_list(command_list), m_fpga(std::move(fpga))
{
    const std::uint8_t n = m_fpga->GetNumber();
    const struct
    {
        const char* name;
        double* address;
    } entries[] = {{"m_output", &m_output},
                   {"m_calibration_slope", &m_calibration_slope},
                   {"m_calibration_offset", &m_calibration_offset},
                   {"m_action_table_value", &m_action_table_value},
                   {"m_user_value", &m_user_value},
                   {"m_fieldbus_value", &m_fieldbus_value}};
    for (const auto& entry : entries) {
        CDebugVariable::RegisterIndexed(ANALOG_OUTPUT_DEBUG_CLASS, n, entry.name, entry.address, CDebugVariable::TYPE_DBL);
    }
}

EStatus CAnalogOutput::SetSource(std::uint8_t source)
{
    switch (source) {
    case SOURCE_USER: m_selected = &m_user_value; break;
    case SOURCE_ACTION:
    case SOURCE_SEQUENCER: m_selected = &m_action_table_value; break;
    case SOURCE_FIELDBUS: m_selected = &m_fieldbus_value; break;
    case SOURCE_FPGA:
        if ((m_fpga->GetConfigByte() & FPGA_OUTPUT_BIT) != 0 && m_fpga->GetExternalCell() != nullptr &&
            m_fpga->GetNumber() == 1) {
            m_fpga->SetFpgaOutput(0);
            *m_fpga->GetExternalCell() = MID_SCALE_COUNTS;
        } else {
            (void)m_fpga->Registers().Write16(CFpgaAnalogIO::OUTPUT_REGISTER, 0);
        }
        break;
    default:
        VRX_LOG(ANALOG_OUTPUT_SOURCE_PATH, Log::Thread, Log::Error, LOG_UNKNOWN_SOURCE, static_cast<int>(m_fpga->GetNumber()),
                static_cast<int>(source));
        return CmdStatus::InvalidData;
    }
    m_source = source;
    return STATUS_SUCCESS;
}

void CAnalogOutput::SetCutoff(std::uint32_t millihertz)
{
    m_cutoff_hz = millihertz / 1000.0;
    if (m_cutoff_hz > 0.0) {
        const double c = std::exp(-2.0 * std::numbers::pi * m_cutoff_hz * UPDATE_PERIOD_S);
        m_filter_c = c;
        m_filter_one_minus_c = 1.0 - c;
    } else {
        m_filter_c = 0.0;
        m_filter_one_minus_c = 1.0;
    }
}

std::uint32_t CAnalogOutput::GetCutoff() const { return static_cast<std::uint32_t>(m_cutoff_hz * 1000.0); }

void CAnalogOutput::SetCalibration(double gain, double offset)
{
    if (gain == 0.0) {
        return;  // a zero gain has no inverse: the factory calibration stays
    }
    m_calibration_slope = 1.0 / gain;
    m_calibration_offset = offset;
}

const std::vector<std::uint8_t>& CAnalogOutput::GetSources() const
{
    return m_command_list != nullptr && IsRoleLoggedIn(*m_command_list) ? m_sources_fpga : m_sources;
}
