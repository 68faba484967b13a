// The safety profile: the profile of the safety-over-EtherCAT objects,
// built when the safe motion monitor module is fitted. It holds a cleared
// parameter-validation record; its object creation hands the safety frames'
// PDO descriptions to the safety modules of the slave information.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CProfile.h"

namespace CanOpen {

class CSafetyProfile : public CProfile
{
public:
    // The record of the safety-parameter validation: its text buffers.
    struct CSafetyParametersValidation
    {
        static constexpr std::size_t TEXT_BUFFERS = 2;
        static constexpr std::size_t TEXT_SIZE = 64;

        void Clear();

        std::array<std::array<char, TEXT_SIZE>, TEXT_BUFFERS> texts{};
    };

    // The stack hands over the axis count, a byte of the hardware description
    // and the connection-type-3 flag; none of the objects built here depends
    // on them.
    CSafetyProfile(std::uint8_t axis_count, std::uint8_t description_byte, bool connection_type_3);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    // The address of text buffer `number` of the validation record (a getter
    // adapter reads it); null for a number out of range.
    char* GetValidationText(std::size_t number);

    // Gives the descriptions of the safety frames (the fixed PDOs of the
    // safety modules, those present) the safety modules that carry them as
    // their module list, so that they are not taken for PDOs of the device
    // itself; each element's text is the PDO's name.
    static void AssignSafetyFramesToModules(CObjectDictionary& dictionary);

private:
    CSafetyParametersValidation m_validation;
};

}  // namespace CanOpen
