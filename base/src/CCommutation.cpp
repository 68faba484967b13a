#include "CDebugVariable.h"
#include "CCommutation.h"

#include <algorithm>

#include "AssertException.h"
#include "CFpgaCommutation.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"

namespace
{
constexpr const char* COMMUTATION_SOURCE_PATH = "base/src/CCommutation";
constexpr std::uint8_t LINEAR_MOTOR_TYPE = 1;
constexpr std::uint8_t LINEAR_MODE = 2;
} // namespace

CCommutation::CCommutation(CHwInterface& hw, std::uint16_t axis_id) : m_hw(hw), m_axis_id(axis_id)
{
    CDebugVariable::RegisterIndexed("CCommutation", static_cast<std::uint8_t>(axis_id), "enable_fw_commutation",
                                    &enable_fw_commutation);
}

void CCommutation::AddPowerStage(std::uint16_t stage_id)
{
    VRX_ASSERT_AT(std::find(m_stage_ids.begin(), m_stage_ids.end(), stage_id) == m_stage_ids.end(), COMMUTATION_SOURCE_PATH, 45);
    m_stage_ids.push_back(stage_id);
    m_modules.push_back(m_hw.GetCommutation(stage_id));
}

std::uint8_t CCommutation::ComputeMode() const
{
    if (m_motor_parameters == nullptr) {
        return 0;
    }
    const auto poles = static_cast<std::uint8_t>(m_motor_parameters->GetPoles());
    if (m_motor_parameters->GetPoles() == 0) {
        return 0;
    }
    return m_motor_parameters->GetMotorType() == LINEAR_MOTOR_TYPE ? LINEAR_MODE : poles;
}

void CCommutation::ApplyToFpga(bool firmware_commutation)
{
    if (firmware_commutation) {
        enable_fw_commutation = 1;
        m_mode = 0;
    } else {
        enable_fw_commutation = 0;
        m_mode = ComputeMode();
        m_modes[m_selected_index] = m_mode;
    }
    for (CFpgaCommutation* module : m_modules) {
        if (module == nullptr) {
            continue;
        }
        (void)module->WriteTableIndex(static_cast<std::uint8_t>(m_selected_index));
        (void)module->WritePolePairs(firmware_commutation ? 0 : static_cast<std::uint8_t>(m_mode >> 1));
        m_hw.WriteCommutationOffset(module->GetChannel(), m_offset);
    }
}

std::uint16_t CCommutation::ReadCommutationAngle()
{
    VRX_ASSERT_AT(!m_modules.empty() && m_modules.front() != nullptr, COMMUTATION_SOURCE_PATH, 170);
    return m_modules.front()->ReadAngle();
}

void CCommutation::SetCommutationOffset(std::uint16_t offset)
{
    m_offset = offset;
    m_offsets[m_selected_index] = offset;
    for (CFpgaCommutation* module : m_modules) {
        if (module != nullptr) {
            m_hw.WriteCommutationOffset(module->GetChannel(), offset);
        }
    }
}

void CCommutation::SelectFeedback(std::uint32_t index, bool firmware_commutation)
{
    if (index >= ENTRY_COUNT) {
        return;
    }
    m_selected_index = index;
    m_offset = m_offsets[index];
    m_mode = m_modes[index];
    ApplyToFpga(firmware_commutation);
}

void CCommutation::OnPolesChanged()
{
    const std::uint8_t mode = ComputeMode();
    m_modes[m_selected_index] = mode;
    for (CFpgaCommutation* module : m_modules) {
        if (module != nullptr) {
            (void)module->WritePolePairs(static_cast<std::uint8_t>(mode >> 1));
        }
    }
}
