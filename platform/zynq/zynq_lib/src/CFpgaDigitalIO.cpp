#include "CFpgaDigitalIO.h"

#include "CFpgaControlModule.h"
#include "CFpgaCyclicDouble.h"

EStatus CFpgaDigitalIO::ReadConfig(std::uint8_t bit, std::uint32_t& value) const
{
    return m_window->Read32(ConfigOffset(bit), value);
}

EStatus CFpgaDigitalIO::WriteConfig(std::uint8_t bit, std::uint32_t value) const
{
    return m_window->Write32(ConfigOffset(bit), value);
}

EStatus CFpgaDigitalIO::WriteFpgaPinSelect(std::uint8_t pin, std::uint8_t source) const
{
    return m_window->ModifyBits32(ConfigOffset(pin), SOURCE_FIELD,
                                  (std::uint32_t{source} << SOURCE_SHIFT) & SOURCE_FIELD);
}

std::uint32_t CFpgaDigitalIO::ReadInputs() const { return m_cyclic->Read32(CYCLIC_INPUT_WORD); }

void CFpgaDigitalIO::ClearOutputs(std::uint32_t mask) const { m_cyclic->ClearBits32(CYCLIC_OUTPUT_WORD, mask); }
