// The description the power board's FPGA carries of itself: fan output, type,
// version, top-level design name and the number of each function module.
// Filled from the description block at the start of the power board's
// register space; read-only for the rest of the drive.
#pragma once

#include <cstdint>

#include "CEdsParameters.h"
#include "CEdsParamsBase.h"

class CPowerFpgaParams : public CEdsParamsBase
{
public:
    CPowerFpgaParams();

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;

    std::uint8_t GetFan() const { return m_fan.GetValue(); }
    std::uint16_t GetType() const { return m_type.GetValue(); }
    std::uint32_t GetVersion() const { return m_version.GetValue(); }
    const char* GetTopName() const { return m_top.GetText(); }
    std::uint8_t GetRegen() const { return m_regen.GetValue(); }
    std::uint8_t GetInrush() const { return m_inrush.GetValue(); }
    std::uint8_t GetInrushPwm() const { return m_inrush_pwm.GetValue(); }
    std::uint8_t GetAdcOctalCount() const { return m_adc_octal.GetValue(); }
    const std::vector<std::uint8_t>& GetAdcThresholds0() const { return m_adc_thresholds0.GetValues(); }
    const std::vector<std::uint8_t>& GetAdcThresholds1() const { return m_adc_thresholds1.GetValues(); }
    std::uint8_t GetCurrentLoopCount() const { return m_current_loops.GetValue(); }
    std::uint8_t GetMonCount() const { return m_mon.GetValue(); }
    std::uint8_t GetBrakeCount() const { return m_brakes.GetValue(); }
    std::uint8_t GetFlashCount() const { return m_flash.GetValue(); }
    std::uint8_t GetIcapCount() const { return m_icap.GetValue(); }
    std::uint8_t GetFaultModuleCount() const { return m_fault_modules.GetValue(); }
    std::uint8_t GetParallelCount() const { return m_parallel.GetValue(); }
    std::uint8_t GetStoCount() const { return m_sto.GetValue(); }

private:
    CEdsParameterU8 m_fan;
    CEdsParameterU16 m_type;
    CEdsParameterU32 m_version;
    CEdsParameterString m_top;
    CEdsParameterU8 m_regen;
    CEdsParameterU8 m_inrush;
    CEdsParameterU8 m_inrush_pwm;
    CEdsParameterU8 m_adc_octal;
    CEdsParameterU8Array m_adc_thresholds0;
    CEdsParameterU8Array m_adc_thresholds1;
    CEdsParameterU8 m_current_loops;
    CEdsParameterU8 m_mon;
    CEdsParameterU8 m_brakes;
    CEdsParameterU8 m_flash;
    CEdsParameterU8 m_icap;
    CEdsParameterU8 m_fault_modules;
    CEdsParameterU8 m_parallel;
    CEdsParameterU8 m_sto;
};
