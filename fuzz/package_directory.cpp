// The package directory over an image in memory (its 32-bit size, then the
// input), and every member it indexes read back, directly and as a file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CFlashDriver.h"
#include "CPackageDirectory.h"
#include "FuzzFiles.h"
#include "IFileFactory.h"
#include "SimulatedFlash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* flash = new SimulatedFlash();
    std::vector<std::uint8_t> image(4 + size);
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(image.data(), &length, 4);
    if (size != 0) {
        std::memcpy(image.data() + 4, data, size);
    }
    CPackageDirectory package(image.data());
    if (package.Scan() != 0) {
        return 0;
    }
    std::uint32_t sum = 0;
    for (const CPackageDirectory::SMember& member : package.Members()) {
        char version[80];
        const std::uint8_t* bytes = nullptr;
        std::uint32_t count = 0;
        if (package.GetFile(member.name.c_str(), version, sizeof(version), bytes, count) == 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                sum += bytes[i];
            }
            sum += static_cast<std::uint32_t>(std::strlen(version));
        }
        if (auto file = IFileFactory::CreateFile(&package, flash->Driver(), member.name.c_str())) {
            FuzzFiles::ReadInPieces(*file);
        }
    }
    // Kept, so reading the members' bytes is not optimised away.
    asm volatile("" : : "r"(sum));
    return 0;
}
