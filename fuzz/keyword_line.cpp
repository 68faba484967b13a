// One keyword line per input line through the interpreter of a drive whose
// keywords are all registered (the dictionary lists their names).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CNullCharBuf.h"
#include "FuzzDrive.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)FuzzDrive::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CNullCharBuf reply;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // At most a few lines per input keeps one input's time bounded.
    for (int lines = 0; lines < 8 && !text.empty(); ++lines) {
        const std::size_t end = text.find('\n');
        FuzzDrive::ExecuteLine(text.substr(0, end), reply);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return 0;
}
