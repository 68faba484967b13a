#include "CPowerFpgaParams.h"

CPowerFpgaParams::CPowerFpgaParams()
    : m_fan("FAN", 0, 0, 255),
      m_type("TYPE", 27, 0, 65535),
      m_version("VER", 0, 0, 0xFFFFFFFFU),
      m_top("TOP", "null", 64),
      m_regen("REGEN", 0, 0, 255),
      m_inrush("INRUSH", 0, 0, 255),
      m_inrush_pwm("INRUSH_PWM", 0, 0, 255),
      m_adc_octal("ADCOCTAL#", 0, 0, 255),
      m_adc_thresholds0("ADCTHRESH0"),
      m_adc_thresholds1("ADCTHRESH1"),
      m_current_loops("CL#", 0, 0, 255),
      m_mon("MON#", 0, 0, 255),
      m_brakes("BRK#", 0, 0, 255),
      m_flash("FLASH#", 0, 0, 255),
      m_icap("ICAP#", 0, 0, 255),
      m_fault_modules("FLTS#", 0, 0, 255),
      m_parallel("PS_PARALLEL#", 0, 0, 255),
      m_sto("STO#", 0, 0, 255)
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_fan, &m_type, &m_version, &m_top, &m_regen, &m_inrush, &m_inrush_pwm, &m_adc_octal,
             &m_adc_thresholds0, &m_adc_thresholds1, &m_current_loops, &m_mon, &m_brakes, &m_flash, &m_icap,
             &m_fault_modules, &m_parallel, &m_sto}) {
        AddItem(*item);
    }
}

EStatus CPowerFpgaParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                        const std::uint8_t* data)
{
    const EStatus status = FindAndSetItem(name, type, byte_count, data);
    return status == 2 ? SkipUnknown(name, type, byte_count) : status;
}
