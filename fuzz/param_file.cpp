// Binary parameter files: the reader over the bytes in memory, then the same
// bytes as the drive's non-volatile parameter file (the first input byte
// chooses the file of 16-bit or of 32-bit record lengths) restored through
// the drive's NV load.
//
// The load starts, as DRV.NVLOAD does, from every NV keyword at its default.
// A full reset writes each of the drive's keywords and costs most of an
// input, and even the test of every NV keyword against its default costs
// more than the load; so each input ends with a reset of only the keywords
// its load may have changed: those its file names (found by reading the file
// as the load does) and those an earlier sweep caught changing beside them,
// each one that is not at its default, in the full reset's order. The next
// input then starts where the full reset at start leaves the drive. The reset
// in the same input also frees what the load allocated (texts), so an input's
// allocations balance and libFuzzer does not scan the whole drive for leaks
// after it.
//
// Every 1024 inputs a sweep tests every NV keyword: one not at its
// default that the input's reset left alone was changed as a side effect of
// another; it is reported once and tested after every input from then on,
// and the sweep's full reset puts it back. With VRX_FUZZ_CHECK_RESET set,
// every input checks that the drive's keyword listing after its reset is the
// one after the full reset at start, so that no input's result depends on the
// inputs before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CConnector.h"
#include "CDriveCore.h"
#include "CFlashDriver.h"
#include "CHwInterface.h"
#include "CLoad.h"
#include "CManager.h"
#include "CmdStatus.h"
#include "CNullCharBuf.h"
#include "CParameterFileReader.h"
#include "CService.h"
#include "CStringCharBuf.h"
#include "FuzzDrive.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "MemoryFile.h"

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

// True when the file is not (or no longer) in the directory.
bool ParamFile_Delete(IFile& file)
{
    const EStatus exists = file.Exists();
    return exists == CmdStatus::DataNotFound || (exists == STATUS_SUCCESS && file.Delete() == STATUS_SUCCESS);
}

// Stores `size` bytes as the file; true when the file holds them. The file
// system keeps no empty file: an empty input removes the file, so the load
// never reads what an earlier input left.
bool ParamFile_Store(IFile& file, const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return ParamFile_Delete(file);
    }
    const auto length = static_cast<std::uint32_t>(size);
    if (file.OpenWithSize(IFile::ModeWriteNew, length, true) != STATUS_SUCCESS) {
        return false;
    }
    const EStatus status = file.Write(0, data, length);
    return file.Close(status != STATUS_SUCCESS) == STATUS_SUCCESS && status == STATUS_SUCCESS;
}

constexpr std::uint32_t kParamFile_ListingChunk = 4096;
// Inputs between two sweeps over every NV keyword.
constexpr std::uint32_t kParamFile_SweepEvery = 1024;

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

// What the flash holds after the last input, so that an input writes only
// the files that differ: after a narrow input the user file alone; after a
// wide one the empty user file and the large file. Unknown at start and
// after a failed write.
enum class ParamFile_Stored : std::uint8_t
{
    Unknown,
    Narrow,
    Wide
};

struct ParamFile_State
{
    // The keywords the full reset writes, in its order, and the place of
    // each command in that order.
    std::vector<NvParameters::CReset::SResettable> resettable;
    std::unordered_multimap<const CCommand*, std::uint32_t> place;
    // By place: the keyword answers whether it is at its default, and does
    // so after the full reset (a sweep can see it change).
    std::vector<bool> testable;
    // Places of keywords caught changing as a side effect, tested after
    // every input.
    std::vector<std::uint32_t> watched;
    // Places the current input's reset considers; reused input after input.
    std::vector<std::uint32_t> touched;
    std::vector<NvParameters::CReset::SResettable> to_reset;
    std::uint32_t inputs = 0;
    bool check = false;
    std::string listing;
    ParamFile_Stored stored = ParamFile_Stored::Unknown;
    // The two files, made once: each input writes them anew.
    std::unique_ptr<IFile> user_file;
    std::unique_ptr<IFile> large_file;
};

ParamFile_State& ParamFile_Get()
{
    static ParamFile_State* const state = [] {
        CDriveCore& core = FuzzDrive::Get();
        CNullCharBuf reply;
        (void)core.GetNvManager()->Reset(&reply);
        auto* made = new ParamFile_State();
        made->resettable = core.GetNvManager()->CollectResettable();
        made->testable.resize(made->resettable.size());
        for (std::uint32_t i = 0; i < made->resettable.size(); ++i) {
            CCommand& command = *made->resettable[i].command;
            made->place.emplace(&command, i);
            made->testable[i] = !ParamFile_NotAtDefault(command);
        }
        CFlashDriver& flash = *core.GetHwInterface().GetFlashDriver();
        using NvParameters::CManager;
        made->user_file = IFileFactory::CreateVersionedFile(flash, CManager::USER_FILE, CManager::NV_VERSION);
        made->large_file = IFileFactory::CreateVersionedFile(flash, CManager::LARGE_FILE, CManager::NV_VERSION);
        if (!made->user_file || !made->large_file) {
            std::abort();
        }
        const char* check = std::getenv("VRX_FUZZ_CHECK_RESET");
        made->check = check != nullptr && *check != '\0' && *check != '0';
        if (made->check) {
            made->listing = ParamFile_Listing(core);
        }
        return made;
    }();
    return *state;
}

// Writes the input's file, and the user file the large file needs beside it.
void ParamFile_StoreInput(ParamFile_State& state, bool wide, const std::vector<std::uint8_t>& file)
{
    const ParamFile_Stored wanted = wide ? ParamFile_Stored::Wide : ParamFile_Stored::Narrow;
    bool ok = true;
    if (state.stored != wanted) {
        if (wide) {
            // The large file is only read next to a user file.
            static const std::uint8_t empty[] = {1, 0, 0, 0, 0xFF, 1, 5};
            ok = ParamFile_Store(*state.user_file, empty, sizeof(empty));
        } else {
            ok = ParamFile_Delete(*state.large_file);
        }
    }
    ok = ParamFile_Store(wide ? *state.large_file : *state.user_file, file.data(), file.size()) && ok;
    state.stored = ok ? wanted : ParamFile_Stored::Unknown;
}

// The stored file as the load reads it, from memory: a file of the NV
// version, so that the reader hands out the records the load gets.
class ParamFile_StoredImage : public MemoryFile
{
public:
    using MemoryFile::MemoryFile;
    EStatus GetVersion(char* buffer, std::uint32_t length) const override
    {
        if (length == 0) {
            return CmdStatus::UnknownFault;
        }
        std::snprintf(buffer, length, "%s", NvParameters::CManager::NV_VERSION);
        return 0;
    }
};

// Notes the place of every keyword a record names.
class ParamFile_NamedKeywords : public CParameterFileReader::CCallbackBase
{
public:
    ParamFile_NamedKeywords(CDriveCore& core, ParamFile_State& state) : m_core(core), m_state(state) {}

    EStatus OnParameter(const char* name, std::uint8_t, std::uint32_t, const std::uint8_t*) override
    {
        // The record names the load applies to another keyword.
        using NvParameters::CLoad;
        if (std::strcmp(name, CLoad::PLL_MODE_NAME) == 0) {
            Note(CLoad::ID_USE_PLL, 1);
        } else if (std::strcmp(name, CLoad::X2_MODE_NAME) == 0) {
            Note(CConnector::ID_MODE, CLoad::X2_MODE_INSTANCE);
        }
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        if (m_core.GetService()->FindKeyword(name, id, instance)) {
            Note(id, instance);
        }
        return 0;
    }

private:
    void Note(std::uint16_t id, std::uint16_t instance)
    {
        const CCommand* command = m_core.GetCommandList().GetCommandInstance(id, instance);
        if (command == nullptr) {
            return;
        }
        const auto [first, last] = m_state.place.equal_range(command);
        for (auto it = first; it != last; ++it) {
            m_state.touched.push_back(it->second);
        }
    }

    CDriveCore& m_core;
    ParamFile_State& m_state;
};

// Resets what the input's load may have changed, the keywords its file names
// and the watched ones, each that is not at its default, in the full reset's
// order.
void ParamFile_ResetTouched(CDriveCore& core, ParamFile_State& state, bool wide, const std::vector<std::uint8_t>& file)
{
    state.touched.assign(state.watched.begin(), state.watched.end());
    if (!file.empty()) {
        ParamFile_StoredImage image(file);
        ParamFile_NamedKeywords named(core, state);
        CParameterFileReader reader;
        (void)reader.Read(image, named, wide, NvParameters::CManager::NV_VERSION);
    }
    std::sort(state.touched.begin(), state.touched.end());
    state.touched.erase(std::unique(state.touched.begin(), state.touched.end()), state.touched.end());
    state.to_reset.clear();
    for (const std::uint32_t place : state.touched) {
        state.to_reset.push_back(state.resettable[place]);
    }
    CNullCharBuf reply;
    (void)core.GetNvManager()->ResetListed(&reply, &state.to_reset, ParamFile_NotAtDefault);
}

// Tests every keyword that tells whether it is at its default: one that is
// not was changed beside the keywords the input named, and is watched from
// now on. The full reset then puts everything back.
void ParamFile_Sweep(CDriveCore& core, ParamFile_State& state)
{
    for (std::uint32_t place = 0; place < state.resettable.size(); ++place) {
        if (!state.testable[place] || !ParamFile_NotAtDefault(*state.resettable[place].command)) {
            continue;
        }
        std::fprintf(stderr, "param_file: %s changed beside the keywords of the file; tested after every input\n",
                     state.resettable[place].name);
        state.watched.push_back(place);
        state.testable[place] = false;
    }
    CNullCharBuf reply;
    (void)core.GetNvManager()->ResetListed(&reply, &state.resettable, ParamFile_NotAtDefault);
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
    ParamFile_StoreInput(state, wide, file);

    // The keywords are at their defaults (the reset at start or at the end
    // of the input before), as the reset of DRV.NVLOAD leaves them.
    CNullCharBuf reply;
    (void)core.GetNvManager()->LoadFiles(&reply, false, STATUS_SUCCESS);
    ParamFile_ResetTouched(core, state, wide, file);
    if (++state.inputs % kParamFile_SweepEvery == 0) {
        ParamFile_Sweep(core, state);
    }
    if (state.check) {
        const std::string listing = ParamFile_Listing(core);
        if (listing != state.listing) {
            std::fprintf(stderr, "the keywords after the reset differ from those after the full reset:\n%s\n",
                         listing.c_str());
            std::abort();
        }
    }
    return 0;
}
