// A flash image of the fuzzer's making under the flash file system: the
// input patches an erased device, then the directory is checked and
// repaired, every file it lists is read (with its data checksum), and the
// flash log is opened on it and listed.
//
// Input: one flag byte (bit 0: seal each patched directory entry with a
// correct header checksum, so the fuzzer gets past that check), then patches
// of a 32-bit address (bit 31 set: an offset into the directory), a 16-bit
// length and that many bytes, all little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CFlashDirectory.h"
#include "CFlashDirectoryEntry.h"
#include "CFlashDriver.h"
#include "CFlashLogManager.h"
#include "CNullCharBuf.h"
#include "FuzzFiles.h"
#include "IFileFactory.h"
#include "SimulatedFlash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* flash = new SimulatedFlash();
    if (size < 1) {
        return 0;
    }
    // The file system uses the driver's size; the directory is its last 128 KiB.
    const std::uint32_t device_size = flash->Driver().GetSize();
    const std::uint32_t directory_start = device_size - CFlashDirectory::DIRECTORY_BYTES;
    std::uint8_t* memory = flash->Memory();
    std::memset(memory, 0xFF, device_size);
    CFlashDirectory::ResetSharedState();

    const bool seal = (data[0] & 1U) != 0;
    std::set<std::uint32_t> touched_entries;
    std::size_t at = 1;
    while (at + 6 <= size) {
        std::uint32_t address = 0;
        std::memcpy(&address, data + at, 4);
        // Bit 31 selects the directory, so a patch lands there often.
        address = (address & 0x80000000U) != 0U ? directory_start + (address & (CFlashDirectory::DIRECTORY_BYTES - 1))
                                                 : address % device_size;
        const std::size_t length = std::min<std::size_t>(data[at + 4] | data[at + 5] << 8, size - at - 6);
        at += 6;
        const std::size_t count = std::min<std::size_t>(length, device_size - address);
        std::memcpy(memory + address, data + at, count);
        at += length;
        for (std::uint32_t a = address; a < address + count; a += 1) {
            if (a >= directory_start) {
                touched_entries.insert((a - directory_start) / CFlashDirectoryEntry::ENTRY_SIZE);
                a = directory_start + ((a - directory_start) / CFlashDirectoryEntry::ENTRY_SIZE + 1) *
                                          CFlashDirectoryEntry::ENTRY_SIZE - 1;
            }
        }
    }
    if (seal) {
        for (const std::uint32_t entry : touched_entries) {
            std::uint8_t* image = memory + directory_start + entry * CFlashDirectoryEntry::ENTRY_SIZE;
            const std::uint16_t sum = CFlashDirectoryEntry::HeaderChecksum(image);
            image[0] = static_cast<std::uint8_t>(sum);
            image[1] = static_cast<std::uint8_t>(sum >> 8);
        }
    }

    CFlashDirectory directory(flash->Driver());
    directory.CheckAndRepair();
    std::vector<std::string> names;
    for (int entry = 0; entry < CFlashDirectory::ENTRY_COUNT; ++entry) {
        const CFlashDirectoryEntry* loaded = directory.GetEntry(entry);
        if (loaded != nullptr && loaded->GetState() == CFlashDirectoryEntry::Valid) {
            names.push_back(loaded->GetName());
        }
    }
    CNullCharBuf reply;
    (void)directory.Dump(reply);
    (void)directory.ListVersions(reply);
    for (const std::string& name : names) {
        if (auto file = IFileFactory::CreateFile(flash->Driver(), name.c_str())) {
            FuzzFiles::ReadInPieces(*file);
        }
    }
    CFlashLogManager log(flash->Driver());
    log.Open();
    (void)log.List(reply, 0, nullptr);
    return 0;
}
