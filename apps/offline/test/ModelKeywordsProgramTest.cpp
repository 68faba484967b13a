// The model keywords over telnet on the drive the offline host starts with
// its default model (one axis, the built-in loop model in slot 1).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BuiltInModels.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CTessaformDrive.h"
#include "CTessaformModelLoader.h"
#include "DescribedDrive.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "MemoryPowerBoardFiles.h"
#include "OfflineKeywordSession.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "StartedDriveCore.h"
#include "Tessaform/CModel.h"

namespace {

class ModelKeywordsProgramTest : public OfflineKeywordSession
{
protected:
    std::string Error(const char* code_and_text) { return std::string("Error: [") + code_and_text + kPrompt; }
    // Read only between replies.
    CTessaformDrive& Tessaform() { return m_host.GetDriveCore()->GetTessaformDrive(); }
    std::string HostLog()
    {
        std::ostringstream out;
        m_host.GetLog(out);
        return out.str();
    }
};

TEST_F(ModelKeywordsProgramTest, SlotKeywordsFollowTheLoadedModels)
{
    EXPECT_EQ(Value("TF.MODEL1.STATE"), "1");
    EXPECT_EQ(Value("TF.MODEL1.ACTIVE"), "1");
    EXPECT_EQ(Value("TF.MODEL1.NAME"), "VRX7TModelLoopsFactory1");
    EXPECT_EQ(Value("TF.MODEL1.VER"), "1.0");
    EXPECT_EQ(Value("TF.MODEL2.STATE"), "0");
    EXPECT_EQ(Value("TF.MODEL3.NAME"), "");

    EXPECT_EQ(Line("TF.MODEL1.STATE 2"), Error("0004] Argument greater than maximum."));
    EXPECT_EQ(Line("TF.MODEL1.STATE -1"), Error("0006] Argument less than minimum."));
    EXPECT_EQ(Line("TF.MODEL5.STATE 1"), Error("0371] Tessaform model for this model slot is not loaded."));
    EXPECT_EQ(Line("TF.MODEL5.STATE 0"), kPrompt);
    EXPECT_EQ(Value("TF.MODEL1.STATE"), "1");

    EXPECT_EQ(Line("TF.MODEL1.ERASE"), Error("0085] Command was not found."));
    EXPECT_EQ(Line("TF.MODEL5.ERASE"), Error("0291] Insufficient privilege."));
    BecomeMaintainer();
    EXPECT_EQ(Line("TF.MODEL5.ERASE").rfind("Error: [0002] Data Not Found", 0), 0u);

    EXPECT_EQ(Line("TF.USERBUFFER 32"), Error("0060] Invalid index (out-of-range)!"));
    EXPECT_EQ(Line("TF.USERBUFFER 31 2.5"), kPrompt);
    EXPECT_EQ(Tessaform().GetUserBuffer()[31], 2.5);

    // The parameter listing carries the model information as comments, so
    // that a saved listing loads again.
    const std::string listing = Value("DRV.NVLIST");
    EXPECT_NE(listing.find("\r\n# Tessaform Library Version: 3.003\r\n# 1: Name(VRX7TModelLoopsFactory1)"),
              std::string::npos)
        << listing;

    const std::string log = HostLog();
    for (const char* absent : {"LinkModelAddresses", "No Action Table!", "No Factory Model loaded!"}) {
        EXPECT_EQ(log.find(absent), std::string::npos) << absent;
    }
}

TEST_F(ModelKeywordsProgramTest, EveryLinkedModelHasItsBlockOutputKeywords)
{
    // The action model in slot 0 is linked like the loop model in slot 1;
    // both show their blocks' outputs, an empty slot shows none.
    EXPECT_EQ(Value("TF.MODEL1.BLOCK0.OUTPUT"), "0.000000");
    EXPECT_EQ(Value("TF.MODEL0.BLOCK0.OUTPUT").rfind("Error", 0), std::string::npos);
    EXPECT_EQ(Line("TF.MODEL2.BLOCK0.OUTPUT"), Error("0085] Command was not found."));
}

TEST_F(ModelKeywordsProgramTest, WarningsFollowTheStateOfTheLoopModel)
{
    EXPECT_EQ(Value("TF.WARNINGS"), "No warnings");
    ASSERT_EQ(Line("TF.MODEL1.STATE 0"), kPrompt);
    EXPECT_EQ(Value("TF.MODEL1.ACTIVE"), "0");
    std::vector<std::string> lines;
    std::istringstream warnings(Value("TF.WARNINGS"));
    for (std::string line; std::getline(warnings, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines.front(), "Axis: 1, Missing Output Block: PL.CMD");
    EXPECT_EQ(lines[15], "Axis: 1, Missing Output Block: Torque Output");
    EXPECT_EQ(lines.back(), "Axis: 1, Missing Input Block: IL.TFFF");

    ASSERT_EQ(Line("TF.MODEL1.STATE 1"), kPrompt);
    EXPECT_EQ(Value("TF.WARNINGS"), "No warnings");
    EXPECT_EQ(Tessaform().GetAxisSignals(0).boundModel, Tessaform().Model(1));
}

// A two-axis drive with both loop models and a model file in user slot 5
// (the axis-1 loop model, which states slot 1 and so is not loaded there).
// Nothing asks the drive over telnet: the test thread alone uses it.
TEST(ModelKeywordsTest, DefaultsInUseConditionsRawWritesAndErase)
{
    ScopedLogCapture log;
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) {
        DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000");
        CFlashDriver& flash = *core.GetHwInterface().GetFlashDriver();
        ASSERT_EQ(CTessaformModelLoader::PreloadModels(flash), 0);
        const std::string text = BuiltInModels::LoopModelText(1);
        ASSERT_EQ(SimulatedFlash::WriteFileTo(flash, "ModelLoopsUser1", std::vector<std::uint8_t>(text.begin(), text.end())),
                  0);
    });
    ASSERT_TRUE(drive.IsTelnetStarted());
    CCommandList& list = drive.Core().GetCommandList();
    const auto keyword = [&list](const std::string& name) {
        const CExpected<CCommand*> found = list.FindCommand(name);
        EXPECT_TRUE(found.HasValue()) << name;
        return found.HasValue() ? found.Value() : nullptr;
    };
    const auto value = [&keyword](const std::string& name) {
        std::uint64_t raw = 99;
        CCommand* command = keyword(name);
        EXPECT_TRUE(command != nullptr && command->GetValue(raw) == 0) << name;
        return raw;
    };
    for (int slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(value("TF.MODEL" + std::to_string(slot) + ".STATE"), slot <= 2 ? 1u : 0u);
        EXPECT_EQ(list.FindCommand("TF.MODEL" + std::to_string(slot) + ".ERASE").HasValue(), slot >= 5);
    }
    EXPECT_FALSE(list.FindCommand("TF.MODEL0.STATE").HasValue());
    EXPECT_FALSE(list.FindCommand("TF.MODEL9.STATE").HasValue());
    EXPECT_TRUE(keyword("TF.MODEL2.NAME")->IsInUse());
    EXPECT_FALSE(keyword("TF.MODEL3.NAME")->IsInUse());
    EXPECT_FALSE(keyword("TF.MODEL3.STATE")->IsInUse());
    EXPECT_TRUE(keyword("TF.MODEL5.ACTIVE")->IsInUse());
    EXPECT_TRUE(keyword("TF.USERBUFFER")->IsInUse());

    // A raw write cannot turn the state on with any non-zero value.
    CCommand* state = keyword("TF.MODEL2.STATE");
    EXPECT_EQ(state->GetSetter()->SetValue(2), 4);
    EXPECT_EQ(state->GetSetter()->SetValue(static_cast<std::uint64_t>(-1)), 6);
    EXPECT_EQ(state->GetSetter()->SetValue(0), 0);
    EXPECT_EQ(value("TF.MODEL2.ACTIVE"), 0u);

    // Erasing slot 5 deletes its file; the model stays, inactive.
    Tessaform::CModel& user = *drive.Core().GetTessaformDrive().Model(5);
    user.m_active = 1;
    EXPECT_EQ(keyword("TF.MODEL5.ERASE")->SetValue(0), 0);
    EXPECT_EQ(value("TF.MODEL5.ACTIVE"), 0u);
    EXPECT_EQ(user.m_name, "VRX7TModelLoopsFactory1");
    std::unique_ptr<IFile> file =
        IFileFactory::CreateFile(*drive.Core().GetHwInterface().GetFlashDriver(), "ModelLoopsUser1");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Exists(), 2);
    EXPECT_EQ(keyword("TF.MODEL5.ERASE")->SetValue(0), 2);
}

}  // namespace
