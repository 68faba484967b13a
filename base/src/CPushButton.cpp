#include "CPushButton.h"

#include "CDebugVariable.h"

namespace {
constexpr const char* PUSH_BUTTON_DEBUG_CLASS = "CPushButton";
}

CPushButton::CPushButton(CHwInterface& hw, std::uint16_t number) : m_hw(hw), m_number(number)
{
    const auto instance = static_cast<std::uint8_t>(number);
    CDebugVariable::RegisterIndexed(PUSH_BUTTON_DEBUG_CLASS, instance, "m_b1_state", &m_b1_state, CDebugVariable::TYPE_U32);
    CDebugVariable::RegisterIndexed(PUSH_BUTTON_DEBUG_CLASS, instance, "m_override_b1_state", &m_override_b1_state,
                                    CDebugVariable::TYPE_U32);
}
