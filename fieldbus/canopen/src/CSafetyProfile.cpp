#include "CSafetyProfile.h"

namespace CanOpen {

void CSafetyProfile::CSafetyParametersValidation::Clear()
{
    for (auto& text : texts) {
        text.fill('\0');
    }
}

CSafetyProfile::CSafetyProfile(std::uint8_t axis_count, std::uint8_t description_byte, bool connection_type_3)
    : m_axis_count(axis_count), m_description_byte(description_byte), m_connection_type_3(connection_type_3)
{
    m_validation.Clear();
}

void CSafetyProfile::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/, SafetyContext /*context*/)
{
}

char* CSafetyProfile::GetValidationText(std::size_t number)
{
    return number < m_validation.texts.size() ? m_validation.texts[number].data() : nullptr;
}

}  // namespace CanOpen
