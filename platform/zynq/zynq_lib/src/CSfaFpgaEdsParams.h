// The description a smart feedback adapter's FPGA carries of itself at the
// start of its register space: type, version, top-level design name, cyclic
// transfer counts and the number of each function module.
#pragma once

#include <cstdint>

#include "CEdsParameters.h"
#include "CEdsParamsBase.h"

class CSfaFpgaEdsParams : public CEdsParamsBase
{
public:
    CSfaFpgaEdsParams();

    // An unknown name is logged (Debug) and skipped.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;

    std::uint16_t GetType() const { return m_type.GetValue(); }
    std::uint32_t GetVersion() const { return m_version.GetValue(); }
    const char* GetTopName() const { return m_top.GetText(); }
    std::uint8_t GetCyclicWriteCount() const { return m_cyclic_write.GetValue(); }
    std::uint8_t GetCyclicReadCount() const { return m_cyclic_read.GetValue(); }
    std::uint8_t GetMonitorCount() const { return m_monitors.GetValue(); }
    std::uint8_t GetScaleMethod() const { return m_scale_method.GetValue(); }
    std::uint8_t GetIcapCount() const { return m_icap.GetValue(); }
    std::uint8_t GetFlashCount() const { return m_flash.GetValue(); }

private:
    CEdsParameterU16 m_type;
    CEdsParameterU32 m_version;
    CEdsParameterString m_top;
    CEdsParameterU8 m_cyclic_write;
    CEdsParameterU8 m_cyclic_read;
    CEdsParameterU32 m_ems_cap;
    CEdsParameterU8 m_monitors;
    CEdsParameterU8 m_ems_period;
    CEdsParameterU8 m_icap;
    CEdsParameterU8 m_fault_modules;
    CEdsParameterU8 m_feedbacks;
    CEdsParameterU64 m_feedback_select;
    CEdsParameterU8 m_scale_method;
    CEdsParameterU8 m_captures;
    CEdsParameterU8 m_ios;
    CEdsParameterU32 m_io_source_direction;
    CEdsParameterU8 m_io_bits;
    CEdsParameterU8 m_motor_temperatures;
    CEdsParameterU8 m_eeos;
    CEdsParameterU8 m_flash;
};
