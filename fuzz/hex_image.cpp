// A hex-text byte image written into an FPGA module window.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "CFpgaControlModule.h"
#include "CFpga_offline.h"
#include "LoadHexImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* fpga = new vrx_offline::CFpga();
    static CFpgaControlModule window(fpga->GeneralPurpose(), 0x40000u, 0x0u);
    try {
        (void)LoadHexImage(window, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::length_error&) {
    }
    return 0;
}
