#include "FuzzDrive.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCharBuf.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CLogPublisherThreadOffline.h"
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

CDriveCore* Build()
{
    (void)WorkingDirectory();
    // Held for the life of the process: the drive is reachable, not leaked.
    static MemoryPowerBoardFiles files;
    auto* core = new CDriveCore();
    // Log lines would only slow the fuzzer down, and the lines kept (up to
    // the publisher's bound) would grow the heap input after input, each
    // growth a leak scan of the whole drive. The core makes the publisher.
    if (CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal()) {
        publisher->SetMaxLevel(Log::Critical);
    }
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
