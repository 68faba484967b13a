// The description the control board's FPGA carries of itself: type, version,
// top-level design name, the number of each function module and, per feedback
// channel, the mask of the feedback types the channel serves. Filled from the
// description block at the start of the FPGA's register space; read-only for
// the rest of the drive.
#pragma once

#include <cstdint>
#include <vector>

#include "CEdsParameters.h"
#include "CEdsParamsBase.h"

class CControlFpgaParams : public CEdsParamsBase
{
public:
    static constexpr std::size_t TOP_NAME_SIZE = 64;

    CControlFpgaParams();

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;

    std::uint16_t GetType() const { return m_type.GetValue(); }
    std::uint32_t GetVersion() const { return m_version.GetValue(); }
    std::uint8_t GetEcatCount() const { return m_ecat.GetValue(); }
    std::uint8_t GetRmCount() const { return m_rm.GetValue(); }
    std::uint8_t GetCaptureCount() const { return m_capture.GetValue(); }
    std::uint8_t GetCompareCount() const { return m_compare.GetValue(); }
    std::uint8_t GetIoCount() const { return m_io.GetValue(); }
    std::uint8_t GetIoBitCount() const { return m_io_bits.GetValue(); }
    std::uint8_t GetAnalogInputCount() const { return m_analog_inputs.GetValue(); }
    std::uint8_t GetAnalogOutputCount() const { return m_analog_outputs.GetValue(); }
    std::uint8_t GetSmmUartCount() const { return m_smm_uarts.GetValue(); }
    std::uint8_t GetFeedbackCount() const { return m_feedbacks.GetValue(); }
    std::uint8_t GetBrakeCount() const { return m_brakes.GetValue(); }
    std::uint8_t GetScaleMethod() const { return m_scale_method.GetValue(); }
    std::uint8_t GetIdealMotorCount() const { return m_ideal_motors.GetValue(); }
    std::uint8_t GetEeoCount() const { return m_eeos.GetValue(); }
    std::uint8_t GetFaultModuleCount() const { return m_fault_modules.GetValue(); }
    std::uint8_t GetSynchCanCount() const { return m_synch_can.GetValue(); }
    std::uint8_t GetEmmCount() const { return m_emms.GetValue(); }
    std::uint8_t GetFan() const { return m_fan.GetValue(); }
    const char* GetTopName() const { return m_top_name; }
    // One mask per feedback channel once "FBSEL" was read; empty before.
    const std::vector<std::uint64_t>& GetFeedbackSelection() const { return m_feedback_selection; }

private:
    CEdsParameterU16 m_type;
    CEdsParameterU32 m_version;
    CEdsParameterU8 m_ecat;
    CEdsParameterU8 m_rm;
    CEdsParameterU8 m_capture;
    CEdsParameterU8 m_compare;
    CEdsParameterU8 m_io;
    CEdsParameterU8 m_io_bits;
    CEdsParameterU8 m_analog_inputs;
    CEdsParameterU8 m_analog_outputs;
    CEdsParameterU8 m_smm_uarts;
    CEdsParameterU8 m_feedbacks;
    CEdsParameterU8 m_brakes;
    CEdsParameterU8 m_scale_method;
    CEdsParameterU8 m_ideal_motors;
    CEdsParameterU8 m_eeos;
    CEdsParameterU8 m_fault_modules;
    CEdsParameterU8 m_synch_can;
    CEdsParameterU8 m_emms;
    CEdsParameterU8 m_fan;
    char m_top_name[TOP_NAME_SIZE] = "top_chip";
    std::vector<std::uint64_t> m_feedback_selection;
};
