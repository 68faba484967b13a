#include "CSafetyProfile.h"

#include <string>
#include <vector>

#include "CObject.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace CanOpen {

namespace {

// The safety modules of the slave information, in the order of its module
// list: single-axis drives, then axis 1 and axis 2 of dual-axis drives.
// Bits 20-23 of an identifier name the axis (1 or 2).
namespace SafetyProfile_Ids = Safety::SafetyModuleIdentifiers;
constexpr std::uint32_t kSafetyProfile_Modules[] = {
    SafetyProfile_Ids::M7,  SafetyProfile_Ids::T8,  SafetyProfile_Ids::M10, SafetyProfile_Ids::T10,
    SafetyProfile_Ids::M2,  SafetyProfile_Ids::T2,  SafetyProfile_Ids::M4,  SafetyProfile_Ids::T4,
    SafetyProfile_Ids::M8,  SafetyProfile_Ids::T7,  SafetyProfile_Ids::M9,  SafetyProfile_Ids::T9,
    SafetyProfile_Ids::M11, SafetyProfile_Ids::T11, SafetyProfile_Ids::M12, SafetyProfile_Ids::T12,
    SafetyProfile_Ids::M1,  SafetyProfile_Ids::T1,  SafetyProfile_Ids::M3,  SafetyProfile_Ids::T3,
    SafetyProfile_Ids::M5,  SafetyProfile_Ids::T5,  SafetyProfile_Ids::M6,  SafetyProfile_Ids::T6,
};
constexpr std::uint32_t kSafetyProfile_ModuleAxisMask = 0xF00000;
constexpr std::uint32_t kSafetyProfile_ModuleAxisShift = 20;

// The safety frames of each axis: output PDO and input PDO.
struct SafetyProfile_Frame
{
    std::uint32_t axis;
    std::uint16_t pdo_index;
};
constexpr SafetyProfile_Frame kSafetyProfile_Frames[] = {{1, 0x1650}, {1, 0x1A50}, {2, 0x1660}, {2, 0x1A60}};

}  // namespace

std::vector<std::uint32_t> CSafetyProfile::ModulesOfAxis(std::uint32_t axis)
{
    std::vector<std::uint32_t> modules;
    for (const std::uint32_t module : kSafetyProfile_Modules) {
        if (((module & kSafetyProfile_ModuleAxisMask) >> kSafetyProfile_ModuleAxisShift) == axis) {
            modules.push_back(module);
        }
    }
    return modules;
}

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

void CSafetyProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& /*list*/, SafetyContext /*context*/)
{
    AssignSafetyFramesToModules(dictionary);
}

void CSafetyProfile::AssignSafetyFramesToModules(CObjectDictionary& dictionary)
{
    // The first text is the PDO's name, empty.
    for (const SafetyProfile_Frame& frame : kSafetyProfile_Frames) {
        if (dictionary.Find(frame.pdo_index, 0) == nullptr) {
            continue;
        }
        std::vector<EnumValueText> modules;
        for (const std::uint32_t module : ModulesOfAxis(frame.axis)) {
            modules.emplace_back(module, std::string());
        }
        CObjectDictionaryHelper::SetEnumInfo(dictionary, frame.pdo_index, 0, modules);
    }
}

char* CSafetyProfile::GetValidationText(std::size_t number)
{
    return number < m_validation.texts.size() ? m_validation.texts[number].data() : nullptr;
}

}  // namespace CanOpen
