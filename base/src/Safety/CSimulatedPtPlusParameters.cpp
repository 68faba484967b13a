#include "Safety/CSimulatedPtPlusParameters.h"

CSimulatedPtPlusParameters::CSimulatedPtPlusParameters()
{
    SetText(m_model_number.data(), m_model_number.size(), "My Model Number");
    SetText(m_serial_number.data(), m_serial_number.size(), "My Serial Number");
    SetText(m_hardware_revision.data(), m_hardware_revision.size(), "R2.0");

    AddU16(1, &m_firmware_version, false);
    AddText(2, m_model_number.data(), MODEL_NUMBER_SIZE, false);
    AddText(3, m_serial_number.data(), SERIAL_NUMBER_SIZE, false);
    AddU16(4, &m_value_4, false);
    AddArray(5, m_safe_crc.data(), static_cast<std::uint8_t>(m_safe_crc.size()), false);
    AddU8(6, &m_safe_id_switch, false);
    AddU32(10, &m_temperature_1, false);
    AddU32(16, &m_device_crc, false);
    AddText(19, m_hardware_revision.data(), REVISION_SIZE, false);
    AddU32(20, &m_error_instance, false);
    AddValidationLog();
    AddFsoeAxisEntries();
}
