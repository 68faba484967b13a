// The offline control protocol: each line of the input through the
// dispatcher into a fresh offline object. "start" is left out: it builds a
// whole drive with its threads and telnet port.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "COffline.h"
#include "OfflineCommands.h"

namespace {

bool IsStart(std::string line)
{
    TrimWhitespace(line);
    line.resize(std::min(line.size(), line.find_first_of(" =")));
    for (char& c : line) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return line == "start";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const OfflineCommandTable table = BuildOfflineCommandTable();
    offline::COffline offline_object;
    std::ostringstream out;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line)) {
        if (!IsStart(line)) {
            DispatchOfflineCommand(table, line, offline_object, out);
        }
    }
    return 0;
}
