#include "CFpgaAnalogIO.h"

#include "CDebugVariable.h"
#include "CFpga.h"
#include "CId.h"

namespace {
constexpr const char* FPGA_ANALOG_IO_DEBUG_CLASS = "CFpgaAnalogIO";
}

CFpgaAnalogIO::CFpgaAnalogIO(std::uint8_t number, std::uint8_t module_index, CFpgaGeneralPurposeDouble& fpga,
                             bool output, const std::uint8_t* config_byte, std::uint16_t* external_cell)
    : m_number(static_cast<std::uint8_t>(CId(number).Get())),
      m_module_base(GetFpgaModuleOffset(module_index)),
      m_module_code(static_cast<std::uint8_t>(module_index == 0 ? 10 : 11)),
      m_registers(fpga, m_module_base, 0),
      m_config_byte(config_byte),
      m_external_cell(external_cell)
{
    if (output) {
        CDebugVariable::RegisterIndexed(FPGA_ANALOG_IO_DEBUG_CLASS, number, "m_fpga_aout", &m_fpga_aout, CDebugVariable::TYPE_U16);
    } else {
        CDebugVariable::RegisterIndexed(FPGA_ANALOG_IO_DEBUG_CLASS, number, "m_fpga_ain",
                                        external_cell != nullptr ? external_cell : &m_fpga_ain,
                                        CDebugVariable::TYPE_U16);
    }
}
