// Binary parameter files: the reader over the bytes in memory, then the same
// bytes as the drive's non-volatile parameter file (the first input byte
// chooses the file of 16-bit or of 32-bit record lengths) restored through
// the drive's NV load.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CDriveCore.h"
#include "CFlashDriver.h"
#include "CHwInterface.h"
#include "CManager.h"
#include "CNullCharBuf.h"
#include "CParameterFileReader.h"
#include "FuzzDrive.h"
#include "IFile.h"
#include "IFileFactory.h"

namespace {

class CountingCallback : public CParameterFileReader::CCallbackBase
{
public:
    EStatus OnParameter(const char* name, std::uint8_t, std::uint32_t length, const std::uint8_t* value) override
    {
        // Touch every byte handed out, so a record beyond the input shows.
        std::uint32_t sum = 0;
        for (const char* c = name; *c != '\0'; ++c) {
            sum += static_cast<std::uint8_t>(*c);
        }
        for (std::uint32_t i = 0; i < length; ++i) {
            sum += value[i];
        }
        m_sum += sum;
        return 0;
    }
    std::uint32_t m_sum = 0;
};

void WriteFile(CFlashDriver& flash, const char* name, const std::uint8_t* data, std::size_t size)
{
    auto file = IFileFactory::CreateVersionedFile(flash, name, NvParameters::CManager::NV_VERSION);
    if (!file) {
        return;
    }
    const auto length = static_cast<std::uint32_t>(size);
    if (file->OpenWithSize(IFile::ModeWriteNew, length, true) != 0) {
        return;
    }
    const EStatus status = file->Write(0, data, length);
    (void)file->Close(status != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)FuzzDrive::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 65536) {
        return 0;
    }
    const bool wide = (data[0] & 1U) != 0;
    const std::vector<std::uint8_t> file(data + 1, data + size);

    CParameterFileReader reader;
    CountingCallback callback;
    (void)reader.ParseBuffer(file.data(), static_cast<std::uint32_t>(file.size()), callback);

    CDriveCore& core = FuzzDrive::Get();
    CFlashDriver& flash = *core.GetHwInterface().GetFlashDriver();
    auto other = IFileFactory::CreateFile(flash, wide ? NvParameters::CManager::USER_FILE
                                                      : NvParameters::CManager::LARGE_FILE);
    if (other && other->Exists() == 0) {
        (void)other->Delete();
    }
    if (wide) {
        // The large file is only read next to a user file.
        static const std::uint8_t empty[] = {1, 0, 0, 0, 0xFF, 1, 5};
        WriteFile(flash, NvParameters::CManager::USER_FILE, empty, sizeof(empty));
    }
    WriteFile(flash, wide ? NvParameters::CManager::LARGE_FILE : NvParameters::CManager::USER_FILE, file.data(),
              file.size());
    CNullCharBuf reply;
    (void)core.GetNvManager()->Load(&reply, false);
    return 0;
}
