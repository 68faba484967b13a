// The FPGA side of one analog input or output: its analog module's
// registers, the module's configuration byte and, for channel 1, an external
// cell that may carry the channel's FPGA value.
#pragma once

#include <cstdint>

#include "CFpgaControlModule.h"
#include "EStatus.h"

class CFpgaGeneralPurposeDouble;

class CFpgaAnalogIO
{
public:
    static constexpr std::uint32_t INPUT_FILTER_REGISTER = 0x1800;
    static constexpr std::uint32_t OUTPUT_REGISTER = 0x1C00;

    // `number` is 1-based; the block sits at the start of FPGA module
    // `module_index` (an index of 8 or more is a broken invariant); `output`
    // selects the debug variable it registers.
    CFpgaAnalogIO(std::uint8_t number, std::uint8_t module_index, CFpgaGeneralPurposeDouble& fpga, bool output,
                  const std::uint8_t* config_byte = nullptr, std::uint16_t* external_cell = nullptr);
    virtual ~CFpgaAnalogIO() = default;
    CFpgaAnalogIO(const CFpgaAnalogIO&) = delete;
    CFpgaAnalogIO& operator=(const CFpgaAnalogIO&) = delete;

    std::uint8_t GetNumber() const { return m_number; }
    std::uint8_t GetModuleCode() const { return m_module_code; }
    std::uint8_t GetConfigByte() const { return m_config_byte != nullptr ? *m_config_byte : 0; }
    std::uint16_t* GetExternalCell() const { return m_external_cell; }
    std::uint16_t GetFpgaOutput() const { return m_fpga_aout; }
    void SetFpgaOutput(std::uint16_t value) { m_fpga_aout = value; }
    CFpgaControlModule& Registers() { return m_registers; }

private:
    std::uint8_t m_number;
    std::uint32_t m_module_base;
    std::uint8_t m_module_code;
    CFpgaControlModule m_registers;
    const std::uint8_t* m_config_byte;
    std::uint16_t* m_external_cell;
    std::uint16_t m_fpga_aout = 0;
    std::uint16_t m_fpga_ain = 0;
};
