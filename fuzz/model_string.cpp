// Model strings: decoding refuses with std::runtime_error or gives a record.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "CModelNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const CModelNumber model = DecodeModelString(std::string(reinterpret_cast<const char*>(data), size));
        (void)model.ModelString();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
