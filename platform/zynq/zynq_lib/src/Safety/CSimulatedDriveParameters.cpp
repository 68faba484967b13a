#include "Safety/CSimulatedDriveParameters.h"

CSimulatedDriveParameters::CSimulatedDriveParameters()
{
    AddBool(1, &m_startup, true);
    AddU32(2, &m_capabilities, true);
    AddU16(3, &m_value_3, true);
    AddU16(4, &m_value_4, true);
    AddU8(5, &m_safety_option, true);
    AddU32(6, &m_operation_time, true);
    AddU8(7, &m_axis_count, true);
    AddText(9, m_version_text.data(), static_cast<std::uint8_t>(m_version_text.size()), true);
}
