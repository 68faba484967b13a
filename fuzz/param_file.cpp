// Binary parameter files: the reader over the bytes in memory, then the same
// bytes as the drive's non-volatile parameter file (the first input byte
// chooses the file of 16-bit or of 32-bit record lengths) restored through
// the drive's NV load.
//
// The load starts, as DRV.NVLOAD does, from every NV keyword at its default.
// A full reset writes each of the drive's keywords and costs most of an
// input; here the reset writes only the keywords that are not at their
// default (the ones the earlier input changed), in the full reset's order,
// and the files are then applied by the NV manager's own load. With
// VRX_FUZZ_CHECK_RESET set, every input checks that the drive's keyword
// listing after that reset is the one after the full reset at start, so that
// no input's result depends on the inputs before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CDriveCore.h"
#include "CFlashDriver.h"
#include "CHwInterface.h"
#include "CManager.h"
#include "CNullCharBuf.h"
#include "CParameterFileReader.h"
#include "CStringCharBuf.h"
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

constexpr std::uint32_t kParamFile_ListingChunk = 4096;

bool ParamFile_NotAtDefault(CCommand& command)
{
    const CExpected<bool> at_default = command.IsDefault();
    return !at_default.HasValue() || !at_default.Value();
}

std::string ParamFile_Listing(CDriveCore& core)
{
    CStringCharBuf listing(kParamFile_ListingChunk);
    (void)core.GetNvManager()->ListParameters(listing);
    listing.OnFull();
    return listing.GetCollected();
}

// The keywords the full reset writes, found once; the listing after that
// reset when the check is on.
struct ParamFile_State
{
    std::vector<NvParameters::CReset::SResettable> resettable;
    bool check = false;
    std::string listing;
};

ParamFile_State& ParamFile_Get()
{
    static ParamFile_State* const state = [] {
        CDriveCore& core = FuzzDrive::Get();
        CNullCharBuf reply;
        (void)core.GetNvManager()->Reset(&reply);
        auto* made = new ParamFile_State();
        made->resettable = core.GetNvManager()->CollectResettable();
        const char* check = std::getenv("VRX_FUZZ_CHECK_RESET");
        made->check = check != nullptr && *check != '\0' && *check != '0';
        if (made->check) {
            made->listing = ParamFile_Listing(core);
        }
        return made;
    }();
    return *state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)ParamFile_Get();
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
    ParamFile_State& state = ParamFile_Get();
    NvParameters::CManager& manager = *core.GetNvManager();
    CNullCharBuf reply;
    const EStatus reset_status = manager.ResetListed(&reply, &state.resettable, ParamFile_NotAtDefault);
    if (state.check && ParamFile_Listing(core) != state.listing) {
        std::fprintf(stderr, "the keywords after the reset differ from those after the full reset\n");
        std::abort();
    }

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
    (void)manager.LoadFiles(&reply, false, reset_status);
    return 0;
}
