// The motor data of the ideal, simulated feedback: an empty image except for
// the brake, which follows the simulated hardware (bit 6: a 24 V DC brake),
// and a fixed identification text.
#pragma once

#include <cstdint>
#include <string>

#include "CMotorDataFile.h"
#include "HwInterfaceBits.h"

class CIdealMotorDataFile : public CMotorDataFile
{
public:
    static constexpr const char* ID_TEXT = "000000063ideal";
    static constexpr std::uint16_t SIMULATED_BRAKE_WORD = 240;

    explicit CIdealMotorDataFile(const std::uint32_t& simulated_hardware_bits)
        : m_simulated_hardware_bits(&simulated_hardware_bits)
    {
    }

    CExpected<std::uint16_t> GetBrakeCharacteristics() const override
    {
        return (*m_simulated_hardware_bits & SimulatedHardware::BRAKE) != 0 ? SIMULATED_BRAKE_WORD : std::uint16_t{0};
    }
    EStatus GetMotorIdText(std::string& text) const override
    {
        text = ID_TEXT;
        return STATUS_SUCCESS;
    }

private:
    const std::uint32_t* m_simulated_hardware_bits;
};
