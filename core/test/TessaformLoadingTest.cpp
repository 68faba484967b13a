#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AxisModelSignals.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CControlLoops.h"
#include "CConvert.h"
#include "CDigitalIoManager.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CPackageDirectory.h"
#include "ModelImage.h"
#include "ModelImageBuilder.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "StartedDriveCore.h"
#include "CTessaformDrive.h"
#include "TelnetClient.h"

namespace {

using Files = std::map<std::string, std::vector<std::uint8_t>>;

void WriteFiles(CDriveCore& core, const Files& files)
{
    for (const auto& [name, bytes] : files) {
        ASSERT_EQ(SimulatedFlash::WriteFileTo(*core.GetHwInterface().GetFlashDriver(), name.c_str(), bytes), 0);
    }
}

}  // namespace

// A fresh drive has no block models in flash: the start reports the model
// memory and the missing action-table model, and goes on.
TEST(TessaformLoadingTest, StartWithoutModelsReportsTheMissingActionTableModel)
{
    ScopedLogCapture log;
    {
        StartedDriveCore drive;
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Total Tessaform Model Memory Available (bytes) [0x80000]"));
    EXPECT_TRUE(log.Contains("Loading model [ModelActionFactory]"));
    EXPECT_EQ(log.Count("No Action_Table model in Flash Memory"), 1u);
}

// An action-table image whose block count runs past the end of the file
// fails at its first missing record, with the flash file's read status.
TEST(TessaformLoadingTest, BrokenActionTableImageFailsTheLoad)
{
    ScopedLogCapture log;
    {
        std::vector<std::uint8_t> image(ModelImage::RECORDS_OFFSET, 0);
        ModelImageBytes::WriteI32(&image[ModelImage::BLOCK_COUNT_OFFSET], 3);
        StartedDriveCore drive({}, [&image](CDriveCore& core) {
            ASSERT_EQ(SimulatedFlash::WriteFileTo(*core.GetHwInterface().GetFlashDriver(), "ModelActionFactory", image), 0);
        });
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Can't read model block[1]. Status[111]"));
    EXPECT_TRUE(log.Contains("LoadModel failed [111]"));
    EXPECT_FALSE(log.Contains("No Action_Table model in Flash Memory"));
}

// The firmware package, when one is indexed, holds the models the start
// loads: the broken action-table image in the package fails its load
// although the flash holds no model.
TEST(TessaformLoadingTest, ModelsComeFromAnIndexedFirmwarePackage)
{
    std::vector<std::uint8_t> model(ModelImage::RECORDS_OFFSET, 0);
    ModelImageBytes::WriteI32(&model[ModelImage::BLOCK_COUNT_OFFSET], 3);
    std::vector<std::uint8_t> members;
    for (const std::string& field : {std::string("#IT:ModelActionFactory"), std::string("#VER:1.0"),
                                    "#SIZE:" + std::to_string(model.size())}) {
        std::vector<std::uint8_t> bytes(CPackageDirectory::FIELD_SIZE, 0);
        std::copy(field.begin(), field.end(), bytes.begin());
        members.insert(members.end(), bytes.begin(), bytes.end());
    }
    members.insert(members.end(), model.begin(), model.end());
    std::vector<std::uint8_t> image(4, 0);
    const auto size = static_cast<std::uint32_t>(members.size());
    std::memcpy(image.data(), &size, sizeof(size));
    image.insert(image.end(), members.begin(), members.end());
    CPackageDirectory package(image.data());
    ASSERT_EQ(package.Scan(), 0);

    ScopedLogCapture log;
    {
        StartedDriveCore drive({}, [&package](CDriveCore& core) { core.GetHwInterface().SetPackageDirectory(&package); });
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Can't read model block[1]. Status[1]"));
    EXPECT_TRUE(log.Contains("LoadModel failed [1]"));
    EXPECT_FALSE(log.Contains("No Action_Table model in Flash Memory"));
}

TEST(TessaformLoadingTest, DriveKeywordsOverTelnetOnAFreshDrive)
{
    ScopedLogCapture log;
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    const struct
    {
        const char* line;
        const char* reply;
    } exchanges[] = {
        {"TF.FAULTS", "No faults\r\n-->"},
        // No loop model drives the axis's torque.
        {"TF.WARNINGS", "Axis: 1, Missing Output Block: Torque Output\r\n\r\n-->"},
        {"TF.FIELDBUSENTRIES", "\r\n-->"},
        {"AXIS1.TF.FBUS3 7", "\r\n-->"},
        {"AXIS1.TF.FBUS3", "7\r\n-->"},
        {"AXIS1.TF.FBUS3 2147483648", "Error: [0004] Argument greater than maximum.\r\n-->"},
        {"AXIS1.TF.FBUS3 -2147483648", "\r\n-->"},
        {"AXIS1.TF.FBUS3", "-2147483648\r\n-->"},
        {"AXIS1.TF.FBUS16", "0\r\n-->"},
        {"AXIS2.TF.FBUS1", "Error: [0085] Command was not found.\r\n-->"},
    };
    for (const auto& exchange : exchanges) {
        SCOPED_TRACE(exchange.line);
        ASSERT_TRUE(client.Send(std::string(exchange.line) + "\r\n"));
        EXPECT_EQ(client.ReadUntil(), exchange.reply);
    }
    // Every fieldbus keyword checks its values with the drive's shared
    // full-range 32-bit limits.
    const CExpected<CCommand*> fbus = drive.Core().GetCommandList().FindCommand("AXIS1.TF.FBUS3");
    ASSERT_TRUE(fbus.HasValue());
    ASSERT_NE(CConvert::GetInt32Limits(), nullptr);
    EXPECT_EQ(fbus.Value()->GetLimits(), CConvert::GetInt32Limits());
}

// The action-table model loads from flash; a user model that states another
// slot is refused and listed once as a failed user model; the sequencer model
// is only looked for.
TEST(TessaformLoadingTest, LoadsTheActionTableModelAndReportsAFailedUserModel)
{
    ScopedLogCapture log;
    {
        const Files files = {{"ModelActionFactory", ModelImageBuilder::MakeImage(3)},
                             {"ModelLoopsUser1", ModelImageBuilder::MakeImage(2)}};
        StartedDriveCore drive({}, [&files](CDriveCore& core) { WriteFiles(core, files); });
        ASSERT_TRUE(drive.IsTelnetStarted());
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port()));
        ASSERT_TRUE(client.Send("TF.FAULTS\r\n"));
        EXPECT_EQ(client.ReadUntil(), "User Model# 5 failed to load.\r\n\r\n-->");
    }
    EXPECT_FALSE(log.Contains("No Action_Table model in Flash Memory"));
    EXPECT_FALSE(log.Contains("LoadModel failed"));
    EXPECT_TRUE(log.Contains("Loading Model [ModelLoopsUser1]"));
    EXPECT_EQ(log.Count("Model's slot [0] is different from expected [5]"), 1u);
    EXPECT_EQ(log.Count("LoadModel [ModelLoopsUser1] failed [1]"), 1u);
    EXPECT_EQ(log.Count("Tessaform Fault: User Model# 5 failed to load."), 2u);
    EXPECT_FALSE(log.Contains("Loading Model [ModelLoopsUser2]"));
    EXPECT_TRUE(log.Contains("Loading model [ModelSequencerFactory]"));
    EXPECT_TRUE(log.Contains("No Sequencer model in Flash Memory"));
    // Three blocks are no row of the action table: the table stays unlinked
    // and the drive starts.
    EXPECT_EQ(log.Count("Action table model has too few blocks [3], the action table is not linked"), 1u);
}

// A factory model loads only for the axes the drive has; a sequencer model in
// flash is reported and left alone.
TEST(TessaformLoadingTest, FactoryModelsFollowTheAxisCountAndTheSequencerIsNotLoaded)
{
    ScopedLogCapture log;
    {
        const Files files = {{"ModelActionFactory", ModelImageBuilder::MakeImage(1)},
                             {"ModelLoopsFactory1", ModelImageBuilder::MakeImage(1)},
                             {"ModelLoopsFactory2", ModelImageBuilder::MakeImage(1)},
                             {"ModelSequencerFactory", ModelImageBuilder::MakeImage(1)}};
        StartedDriveCore drive({}, [&files](CDriveCore& core) { WriteFiles(core, files); });
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Loading Model [ModelLoopsFactory1]"));
    EXPECT_EQ(log.Count("LoadModel [ModelLoopsFactory1] failed [1]"), 1u);
    EXPECT_EQ(log.Count("Tessaform Fault: Factory Model# 1 failed to load."), 2u);
    EXPECT_FALSE(log.Contains("ModelLoopsFactory2"));
    EXPECT_TRUE(log.Contains("Sequencer model present, but not being loaded - Feature not supported in this firmware"));
}

// An action-table image of exactly the block buffer's size is read (its block
// count 0 loads the model with a warning); one byte more is refused. No loop
// model drives the axis's torque either way.
TEST(TessaformLoadingTest, AnImageOfTheBufferSizeLoadsAndOneByteMoreIsRefused)
{
    const struct
    {
        std::size_t size;
        const char* warnings;
        bool refused;
    } cases[] = {
        {0x100000,
         "Model: 1 contains no executable blocks.\r\nAxis: 1, Missing Output Block: Torque Output\r\n\r\n-->",
         false},
        {0x100001, "Axis: 1, Missing Output Block: Torque Output\r\n\r\n-->", true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.size);
        ScopedLogCapture log;
        {
            const Files files = {{"ModelActionFactory", std::vector<std::uint8_t>(entry.size, 0)}};
            StartedDriveCore drive({}, [&files](CDriveCore& core) { WriteFiles(core, files); });
            ASSERT_TRUE(drive.IsTelnetStarted());
            TelnetClient client;
            ASSERT_TRUE(client.Connect(drive.Port()));
            ASSERT_TRUE(client.Send("TF.WARNINGS\r\n"));
            EXPECT_EQ(client.ReadUntil(), entry.warnings);
        }
        EXPECT_EQ(log.Contains("Can't read model file, Size[1048577] > Buffer size[1048576]"), entry.refused);
        EXPECT_EQ(log.Contains("LoadModel failed [1]"), entry.refused);
        EXPECT_EQ(log.Contains("No Sequencer model in Flash Memory"), !entry.refused);
    }
}

// Linking binds what the models' input blocks read to the drive: each axis's
// feedbacks, current commands, saturation flags and observer type, and the
// digital-input state word.
TEST(TessaformLoadingTest, LinkingBindsTheModelInputsToTheDrive)
{
    const Files files = {{"ModelActionFactory", ModelImageBuilder::MakeImage(1)}};
    StartedDriveCore drive({}, [&files](CDriveCore& core) { WriteFiles(core, files); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    CDriveCore& core = drive.Core();
    CTessaformDrive& models = core.GetTessaformDrive();
    EXPECT_EQ(models.GetLinkTargets().digitalInputStates,
              core.GetDigitalIoManager()->GetRearrangers().inputs.GetWordAddress());
    // The drive has one axis: the second record belongs to none and keeps
    // the zero cells the records start at.
    ASSERT_EQ(core.GetAxisManager().GetAxisCount(), 1u);
    AxisModelSignals& first = models.GetAxisSignals(0);
    const AxisModelSignals& second = models.GetAxisSignals(1);
    EXPECT_EQ(first.positionFeedback, core.GetAxisManager().GetAxis(CId(1))->GetAxisPositionAddress());
    EXPECT_EQ(first.velocityFeedback, &first.velocity_feedback);
    // The axis reads its own quantities, not the zero cells.
    EXPECT_NE(first.currentCommand, second.currentCommand);
    EXPECT_NE(first.axisCurrentCommand, second.axisCurrentCommand);
    EXPECT_NE(first.currentSaturated, second.currentSaturated);
    EXPECT_NE(first.velocitySaturated, second.velocitySaturated);
    // The observer type and the routed reset cells are the control loops'
    // own cells, the integrator resets the ones their keywords show.
    const CControlLoops& loops = core.GetAxisManager().GetAxis(CId(1))->GetControl().GetControlLoops();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&loops);
    const auto inside_loops = [&](const void* cell) {
        const auto* bytes = static_cast<const std::uint8_t*>(cell);
        return bytes >= begin && bytes + sizeof(double) <= begin + sizeof(loops);
    };
    EXPECT_TRUE(inside_loops(first.observerType));
    for (const std::size_t reset : {AxisModelSignals::POSITION_RESET_FIRST, AxisModelSignals::POSITION_RESET_SECOND,
                                    AxisModelSignals::ACCELERATION_RESET}) {
        EXPECT_TRUE(inside_loops(first.signals[reset])) << reset;
    }
    // A state the model writes into a reset cell is what its keyword reads.
    const CCommandList& list = core.GetCommandList();
    const struct
    {
        std::size_t reset;
        const char* keyword;
        double state;
    } shown[] = {{AxisModelSignals::VELOCITY_INTEGRATOR_RESET, "AXIS1.VL.INTEGRATORRESETSTATE", 1.5},
                 {AxisModelSignals::POSITION_INTEGRATOR_RESET, "AXIS1.PL.INTEGRATORRESETSTATE", -2.25}};
    for (const auto& cell : shown) {
        SCOPED_TRACE(cell.keyword);
        std::memcpy(first.signals[cell.reset], &cell.state, sizeof cell.state);
        std::uint64_t raw = 0;
        ASSERT_EQ(list.FindCommand(cell.keyword).Value()->GetRawValue(raw), STATUS_SUCCESS);
        double read = 0.0;
        std::memcpy(&read, &raw, sizeof read);
        EXPECT_EQ(read, cell.state);
    }
    EXPECT_NE(first.observerType, second.observerType);
}

// The started core hands the block-model drive its components: the axes,
// the feedbacks, the analog and digital I/O, the supervision, the hardware
// interface, the safety system and the keywords.
TEST(TessaformLoadingTest, TheBlockModelDriveGetsTheDrivesComponents)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    CDriveCore& core = drive.Core();
    const CTessaformDrive& models = core.GetTessaformDrive();
    ASSERT_NE(core.GetAnalogIoManager(), nullptr);
    ASSERT_NE(core.GetSafetySystem(), nullptr);
    EXPECT_EQ(models.GetAxisManager(), &core.GetAxisManager());
    EXPECT_EQ(models.GetFeedbackManager(), &core.GetFeedbackManager());
    EXPECT_EQ(models.GetDigitalIoManager(), core.GetDigitalIoManager());
    EXPECT_EQ(models.GetAnalogIoManager(), core.GetAnalogIoManager());
    EXPECT_EQ(models.GetSupervision(), &core.GetSupervision());
    EXPECT_EQ(models.GetHwInterface(), &core.GetHwInterface());
    EXPECT_EQ(models.GetSafetySystem(), core.GetSafetySystem());
    EXPECT_EQ(models.GetCommandList(), &core.GetCommandList());
}
