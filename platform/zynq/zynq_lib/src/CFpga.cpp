#include "CFpga.h"

#include "AssertException.h"

std::uint32_t GetFpgaModuleOffset(std::uint16_t moduleIndex)
{
    VRX_ASSERT_AT(moduleIndex < FPGA_MODULE_COUNT, "platform/zynq/zynq_lib/src/CFpga", 25);
    return static_cast<std::uint32_t>(moduleIndex) * FPGA_MODULE_SIZE;
}
