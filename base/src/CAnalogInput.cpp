#include "CAnalogInput.h"

#include <algorithm>
#include <cmath>

#include "CDebugVariable.h"

namespace {
constexpr const char* ANALOG_INPUT_DEBUG_CLASS = "CAnalogInput";
constexpr double COUNTS_PER_MILLIVOLT = CAnalogInput::COUNTS_PER_10_VOLTS / 10000.0;
}  // namespace

CAnalogInput::CAnalogInput(std::uint8_t number, std::unique_ptr<CFpgaAnalogIO> fpga)
    : m_fpga(std::move(fpga)), m_number(number)
{
    if (m_fpga) {
        CDebugVariable::RegisterIndexed(ANALOG_INPUT_DEBUG_CLASS, number, "m_out_value", &m_out_value, CDebugVariable::TYPE_S16);
        CDebugVariable::RegisterIndexed(ANALOG_INPUT_DEBUG_CLASS, number, "m_fpga_calibration_gain", &m_fpga_calibration_gain,
                                        CDebugVariable::TYPE_S32);
        CDebugVariable::RegisterIndexed(ANALOG_INPUT_DEBUG_CLASS, number, "m_fpga_calibration_offset", &m_fpga_calibration_offset,
                                        CDebugVariable::TYPE_S32);
    }
}

std::int64_t CAnalogInput::ApplyDeadband() const
{
    const std::int64_t value = m_out_value;
    const std::int64_t band = m_deadband;
    if (std::llabs(value) < band) {
        return 0;
    }
    if (m_deadband_mode == DEADBAND_SHIFT) {
        return value > 0 ? value - band : value + band;
    }
    return value;
}

EStatus CAnalogInput::SetDeadbandMode(std::uint16_t mode)
{
    if (mode > DEADBAND_SHIFT) {
        return CmdStatus::InvalidData;
    }
    m_deadband_mode = mode;
    return STATUS_SUCCESS;
}

EStatus CAnalogInput::SetOffset(std::int32_t counts)
{
    if (counts < -OFFSET_LIMIT) {
        return CmdStatus::BelowMinimum;
    }
    if (counts > OFFSET_LIMIT) {
        return CmdStatus::AboveMaximum;
    }
    m_offset = counts;
    return STATUS_SUCCESS;
}

EStatus CAnalogInput::Zero()
{
    m_offset = std::clamp(-(m_filtered_input / 128), -OFFSET_LIMIT, OFFSET_LIMIT);
    return STATUS_SUCCESS;
}

void CAnalogInput::SetCalibration(double gain, double offset)
{
    if (gain == 0.0) {
        return;  // a zero gain has no inverse: the factory calibration stays
    }
    // Both values carry m_calibration_shift fraction bits.
    const double fraction_scale = std::ldexp(1.0, m_calibration_shift);
    m_fpga_calibration_gain = static_cast<std::int32_t>(std::lround(fraction_scale / gain));
    m_fpga_calibration_offset =
        static_cast<std::int32_t>(std::lround(-offset / gain * COUNTS_PER_MILLIVOLT * fraction_scale));
}
