// Keyword lines through the interpreter of a drive whose keywords are all
// registered (the dictionary lists their names). The first input byte gives
// the role the lines run with (bits 0-1: level 0 to 3, bit 2: administrator),
// so the keywords that need a login are reached too; each further line of the
// input is one command line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CDriveCore.h"
#include "CNullCharBuf.h"
#include "CService.h"
#include "FuzzDrive.h"

namespace {

std::uint8_t g_role_level = 0;
bool g_admin = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzDrive::Get().GetService()->SetRoleSource([] { return g_role_level; }, [] { return g_admin; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    g_role_level = data[0] & 3U;
    g_admin = (data[0] & 4U) != 0;
    CNullCharBuf reply;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // At most a few lines per input keeps one input's time bounded.
    for (int lines = 0; lines < 8 && !text.empty(); ++lines) {
        const std::size_t end = text.find('\n');
        FuzzDrive::ExecuteLine(text.substr(0, end), reply);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    // Files the lines wrote go with this input, and so does the time to remove them.
    FuzzDrive::ClearSdCard();
    return 0;
}
