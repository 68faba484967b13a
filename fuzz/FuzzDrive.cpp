#include "FuzzDrive.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCharBuf.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CLogPublisherThreadOffline.h"
#include "Log.h"
#include "CMessageServiceObject.h"
#include "CService.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "DescribedDrive.h"
#include "SDCardOrganizer.h"
#include "ServiceQueue.h"

namespace FuzzDrive {

namespace {

constexpr const char* MODEL = "VRX7T-SPE-2V03D-A100-0000";

// Formats each line as the publisher does and drops it.
class FuzzDrive_DiscardingSink : public Log::ISink
{
public:
    bool IsSourceEnabled(std::uint8_t /*source*/) const override { return true; }
    void WriteV(std::uint32_t line, const char* path, std::uint8_t /*source*/, std::uint8_t level,
                const char* format, va_list args) override
    {
        char text[CLogPublisherThreadOffline::FORMAT_BUFFER_SIZE];
        const int prefix =
            std::snprintf(text, sizeof(text), "%s:%d: %s ", path, static_cast<int>(line), Log::LevelName(level));
        const std::size_t used = prefix > 0 && static_cast<std::size_t>(prefix) < sizeof(text)
                                     ? static_cast<std::size_t>(prefix)
                                     : 0;
        (void)std::vsnprintf(text + used, sizeof(text) - used, format, args);
    }
};

CDriveCore* Build()
{
    (void)WorkingDirectory();
    // Held for the life of the process: the drive is reachable, not leaked.
    static MemoryPowerBoardFiles files;
    auto* core = new CDriveCore();
    DescribeDrive(*core, files, MODEL);
    core->InitializeDataStorage();
    core->BuildSystemObjects();
    (void)core->GetHwInterface().InitializeQSpi();
    (void)core->InitializeBeforeThreadsStart();
    core->GetHwInterface().InitializeCurrentLoops();
    core->GetHwInterface().UpdateFixedPointScaling();
    core->RegisterCommands();
    // Builds the keyword table and restores the stored parameters.
    (void)core->InitializeAfterThreadsStart();
    // From here every log line is formatted, so that the sanitizers check
    // arguments an input chose, but none is kept: the lines the publisher
    // keeps (up to its bound) would grow the heap input after input, each
    // growth a leak scan of the whole drive.
    static FuzzDrive_DiscardingSink* const sink = new FuzzDrive_DiscardingSink();
    Log::SetSink(sink);
    return core;
}

}  // namespace

const char* WorkingDirectory()
{
    // Never destroyed: the exit handler below still reads it.
    static const std::string* const path = new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrx-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::filesystem::current_path(pattern);
        // The SD card folder lies inside, never in the user's own data folder.
        ::setenv(SDCardOrganizer::ROOT_SETTING, (pattern + "/sdcard").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
            std::filesystem::remove_all(WorkingDirectory(), ignored);
        });
        return pattern;
    }());
    return path->c_str();
}

void ClearSdCard()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::string(WorkingDirectory()) + "/sdcard", ignored);
}

CDriveCore& Get()
{
    static CDriveCore* core = Build();
    return *core;
}

void ExecuteLine(std::string_view line, CCharBuf& reply)
{
    CDriveCore& core = Get();
    static CMessageServiceObject message{};
    message.Set(line.data(), ServiceQueue::SENDER_TELNET, line.size(), &reply, false);
    core.GetService()->ExecuteLine(&message, 1);
}

}  // namespace FuzzDrive
