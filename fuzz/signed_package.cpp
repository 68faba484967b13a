// Signed packages: every line of the input through the Intel HEX record
// decoder, then the input as a package file through the package decoder,
// which hashes and checks the signatures with a key pair made when the
// target was built (VRX_FUZZ_KEY_DIR) and decodes the images' records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CChallengeKey.h"
#include "CFlashHexFileConverter.h"
#include "CI00Decoder.h"
#include "FuzzDrive.h"

namespace {

constexpr const char* PACKAGE = "fuzz_package.i00";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)FuzzDrive::WorkingDirectory();
    const std::string keys = VRX_FUZZ_KEY_DIR;
    setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, (keys + "/primary_pub.pem").c_str(), 1);
    setenv(UserMgmt::CChallengeKey::ROOT_KEY_VARIABLE, (keys + "/root_pub.pem").c_str(), 1);
    setenv(UserMgmt::CChallengeKey::COMPROMISED_KEY_VARIABLE, (keys + "/compromised_pub.pem").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 262144) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        CFlashHexFileConverter::Record record;
        (void)CFlashHexFileConverter::Decode(text.substr(0, end), record);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }

    std::FILE* file = std::fopen(PACKAGE, "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size != 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
    CI00Decoder decoder([] { return std::uint8_t{0}; });
    (void)decoder.Decode(PACKAGE);
    return 0;
}
