// The SD card manager of a built drive (no thread runs): the unnamed
// parameter-load keyword, the drive-name list, the log files and the
// download veto.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandHandler.h"
#include "CControlFactoryParams.h"
#include "CDriveCore.h"
#include "CSystemInfo.h"
#include "CTcpIp.h"
#include "ParameterFileTypes.h"
#include "SDCardManager.h"
#include "ScopedSdRoot.h"
#include "SignedPackage.h"
#include "UndescribedDrive.h"

namespace {

namespace fs = std::filesystem;

class SDCardManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_unique<CDriveCore>();
        m_core->InitializeDataStorage();
        CountFeedbackModulesOfAnUndescribedDrive(*m_core);
        m_core->BuildSystemObjects();
        ASSERT_NE(Manager(), nullptr);
    }
    void TearDown() override { m_core.reset(); }

    SDCardManager* Manager() { return m_core->GetSDCardManager(); }

    // The files of a folder of the card, sorted.
    std::vector<std::string> FilesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedSdRoot m_sd;  // before the core: the manager takes the setting
    std::unique_ptr<CDriveCore> m_core;
};

TEST_F(SDCardManagerTest, UnnamedLoadKeywordChecksItsArguments)
{
    CCommandHandler list;
    Manager()->RegisterCommands(list);
    CCommand* load = list.GetCommandInstance(SDCardManager::ID_LOADPARAMS_WITH_ARGUMENTS, 1);
    ASSERT_NE(load, nullptr);
    const struct
    {
        std::vector<const char*> arguments;
        EStatus status;
    } cases[] = {
        {{"-D", "no-name"}, 86},  // the option's case counts
        {{"-d"}, 86},
        {{"-d", "a", "b"}, 86},
        {{"-d", "missing"}, 95},
        {{"-d", ".."}, 357},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.SetInfo(ObjectData::Info{static_cast<std::uint16_t>(c.arguments.size()), c.arguments.data()});
        EXPECT_EQ(load->Execute(request), c.status);
    }
    // The drive-name lists are read by id; an empty card has none.
    CCommand* names = list.GetCommandInstance(SDCardManager::ID_LOADPARAMS_DRIVE_NAMES, 1);
    ASSERT_NE(names, nullptr);
    CCommandRequest read;
    read.operation = CmdOperation::Read;
    EXPECT_EQ(names->Execute(read), 355);
}

TEST_F(SDCardManagerTest, DriveNameListPutsTheOwnDriveFirst)
{
    CCommandHandler list;
    m_core->GetTcpIp()->RegisterCommands(list);
    const CExpected<CCommand*> drive_name = list.FindCommand("DRV.NAME");
    ASSERT_TRUE(drive_name.HasValue());
    CCommandRequest write;
    write.operation = CmdOperation::Write;
    write.SetText("mine");
    ASSERT_EQ(drive_name.Value()->Execute(write), 0);
    ObjectData::Info names;
    ASSERT_EQ(Manager()->ExtractDriveNames({"/vrx7t_drives/alpha", "/vrx7t_drives/mine", "/vrx7t_drives/zulu"}, names),
              0);
    ASSERT_EQ(names.count, 3);
    EXPECT_EQ(std::vector<std::string>(names.texts, names.texts + names.count),
              (std::vector<std::string>{"mine", "alpha", "zulu"}));
    EXPECT_EQ(Manager()->ExtractDriveNames({}, names), 329);
}

TEST_F(SDCardManagerTest, LogFilesRotateAfterOneMebibyte)
{
    SDCardManager& manager = *Manager();
    ASSERT_EQ(manager.SetLogEnable(true), 0);
    const fs::path logs = m_sd.Root() / "vrx7t_drives" / "no-name" / "log_files";
    std::vector<std::string> files = FilesIn(logs);
    ASSERT_EQ(files.size(), 1U);
    const std::string first = files[0];
    EXPECT_EQ(first.rfind("log_", 0), 0U);
    EXPECT_EQ(first.substr(first.size() - 5), ".txt~");
    EXPECT_EQ(first.size(), std::string("log_0000d-00h-00m-00s.txt~").size());

    // 4112 entries of 255 characters pass 1 MiB; the entry after that
    // starts a new file.
    const std::string entry(255, 'x');
    std::uint64_t written = 0;
    while (written <= SDCardManager::LOG_FILE_LIMIT) {
        manager.AppendLogText(entry.c_str());
        written += entry.size();
    }
    EXPECT_EQ(FilesIn(logs).size(), 1U);
    manager.AppendLogText("next");
    files = FilesIn(logs);
    ASSERT_EQ(files.size(), 2U);
    const std::string closed = first.substr(0, first.size() - 1);
    ASSERT_TRUE(fs::exists(logs / closed));
    EXPECT_EQ(fs::file_size(logs / closed), written);
    const std::string current = files[0] == closed ? files[1] : files[0];
    EXPECT_EQ(current.substr(current.size() - 5), ".txt~");
    EXPECT_EQ(fs::file_size(logs / current), 4U);

    // A second rotation within the same second keeps both closed files.
    for (std::uint64_t more = 0; more <= SDCardManager::LOG_FILE_LIMIT; more += entry.size()) {
        manager.AppendLogText(entry.c_str());
    }
    manager.AppendLogText("third");
    EXPECT_EQ(FilesIn(logs).size(), 3U);

    // Off: the next entry closes and renames the current file.
    ASSERT_EQ(manager.SetLogEnable(false), 0);
    manager.AppendLogText("dropped");
    std::uint64_t total = 0;
    for (const std::string& name : FilesIn(logs)) {
        EXPECT_NE(name.back(), '~') << name;
        total += fs::file_size(logs / name);
    }
    EXPECT_EQ(total, 2 * written + std::string("next").size() + std::string("third").size());
}

TEST_F(SDCardManagerTest, KeywordsOnEveryDriveButBoardType3)
{
    CControlFactoryParams& factory = m_core->GetHwInterface().GetSystemInfo().GetControlFactoryParams();
    for (const std::uint8_t board_type : {2, 3, 4, 40}) {
        SCOPED_TRACE(static_cast<int>(board_type));
        ASSERT_EQ(factory.SetFromRecord("BoardType", ParamType::U8, 1, &board_type), 0);
        CCommandHandler list;
        Manager()->RegisterCommands(list);
        std::size_t registered = 0;
        for (std::uint16_t id = SDCardManager::ID_SAVEPARAM; id <= SDCardManager::ID_LOADFW_PROGRESS; ++id) {
            registered += list.GetCommand(id, 1).HasValue() ? 1U : 0U;
        }
        EXPECT_EQ(registered, board_type == 3 ? 0U : 24U);
    }
}

TEST_F(SDCardManagerTest, NoDownloadWhileBackupOrFirmwareLoadRuns)
{
    CCommandHandler& handler = m_core->GetCommandHandler();
    EXPECT_TRUE(handler.IsDownloadAllowed());
    Manager()->GetBackup().progress = true;
    EXPECT_FALSE(handler.IsDownloadAllowed());
    Manager()->GetBackup().progress = false;
    Manager()->LoadFwProgress() = true;
    EXPECT_FALSE(handler.IsDownloadAllowed());
    Manager()->LoadFwProgress() = false;
    EXPECT_TRUE(handler.IsDownloadAllowed());
}

// A firmware copy that fails part-way answers the failure and leaves what it
// copied. A child process whose file size limit stops the writes after one
// chunk does the copy.
TEST_F(SDCardManagerTest, FirmwareCopyThatFailsPartWayLeavesWhatItCopied)
{
    PackageTest::ScopedWorkingDirectory work;
    ScopedSdRoot::Write(m_sd.Root() / "image.i00s", std::string(10000, 'x'));
    const auto copy_with_a_size_limit = [this] {
        (void)std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = 4096;
        limit.rlim_max = 4096;
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
        // 368: the write failed.
        std::exit(Manager()->CopyToMFS("/image.i00s") == 368 ? 0 : 1);
    };
    // The child is a fork of this process: it shares the card and the
    // working directory, which this test removes.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(copy_with_a_size_limit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(work.Files(), std::vector<std::string>{"fw_sd_update"});
    EXPECT_EQ(fs::file_size(work.Dir() / "fw_sd_update"), 4096U);
}

}  // namespace
