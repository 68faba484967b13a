#include "CSafetyProfile.h"

#include <string>
#include <vector>

#include "CObject.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "EsiModuleDefinitions.h"

namespace CanOpen {

void CSafetyProfile::CSafetyParametersValidation::Clear()
{
    for (auto& text : texts) {
        text.fill('\0');
    }
}

CSafetyProfile::CSafetyProfile(std::uint8_t /*axis_count*/, std::uint8_t /*description_byte*/,
                               bool /*connection_type_3*/)
{
    m_validation.Clear();
}

void CSafetyProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& /*list*/, SafetyContext /*context*/)
{
    AssignSafetyFramesToModules(dictionary);
}

void CSafetyProfile::AssignSafetyFramesToModules(CObjectDictionary& dictionary)
{
    // The frames and the modules that carry them come from the module
    // table of the slave information. Each element's text is the PDO's
    // name, which the slave information prints as the module PDO's name.
    for (const std::uint16_t pdo_index : EsiModuleDefinitions::SafetyModulePdos()) {
        if (dictionary.Find(pdo_index, 0) == nullptr) {
            continue;
        }
        const std::string& name = dictionary.GetIndexName(pdo_index);
        std::vector<EnumValueText> modules;
        for (const std::uint32_t module : EsiModuleDefinitions::SafetyModulesWithPdo(pdo_index)) {
            modules.emplace_back(module, name);
        }
        CObjectDictionaryHelper::SetEnumInfo(dictionary, pdo_index, 0, modules);
    }
}

char* CSafetyProfile::GetValidationText(std::size_t number)
{
    return number < m_validation.texts.size() ? m_validation.texts[number].data() : nullptr;
}

}  // namespace CanOpen
