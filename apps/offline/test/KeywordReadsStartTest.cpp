// Product code that reads a keyword's value in a started drive: the action
// table's sources and the safety cards each reach the read the keyword
// answers (its typed read, its fast-access value).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "ActionSourceBlock.h"
#include "ActionTable/SourceBinding.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CControl.h"
#include "CCurrentFeedback.h"
#include "CDriveCore.h"
#include "CId.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CRunTime.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CParameterData.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CSafeMotionMonitor.h"
#include "StartedDriveCore.h"
#include "Supervision/CBusVoltage.h"
#include "Supervision/CSupervision.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionSource.h"
#include "Tessaform/CBlock.h"

namespace {

constexpr const char* kKeywordReadsPlainModel = "VRX7T-SPE-2V03D-A100-0000";

// A started drive of the model (its safety module marked and identified as
// the host does), halted so that the test runs its steps on this thread.
class KeywordReadsDrive
{
public:
    explicit KeywordReadsDrive(const char* model)
        : m_drive([this, model](CDriveCore& core) { DescribeDrive(core, m_files, model); },
                  [model](CDriveCore&) { offline::COffline::MarkSafetyModule(CModelNumber(model).m_safety); },
                  [model](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(core, CModelNumber(model).m_safety, "1.04");
                  })
    {
        m_drive.Core().Shutdown();
    }
    // The pin is process-wide; later drives of this program start without a module.
    ~KeywordReadsDrive() { offline::COffline::MarkSafetyModule(0); }

    CDriveCore& Core() { return m_drive.Core(); }
    CCurrentFeedback& CurrentFeedback(std::uint16_t axis)
    {
        return Core().GetAxisManager().GetAxis(CId(axis))->GetControl().GetCurrentRegulator().GetCurrentFeedback();
    }

private:
    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
};

}  // namespace

// The "mains ready" source reads the bus-voltage window keyword and the
// typed read of keyword 1241, which answers from axis 1's offset flags.
TEST(KeywordReadsStartTest, MainsReadySourceNeedsTheVoltageWindowAndAdjustedOffsets)
{
    KeywordReadsDrive drive(kKeywordReadsPlainModel);
    CBusVoltage& bus = drive.Core().GetSupervision().GetBusVoltage();
    bus.SetUnderVoltageFaultThreshold(150);
    bus.SetOverVoltageFaultThreshold(420);
    CCurrentFeedback& feedback = drive.CurrentFeedback(1);
    const auto set_offsets = [&feedback](std::uint8_t adjusted) {
        for (std::uint8_t stage = 0; stage < std::max<std::uint8_t>(feedback.GetStageCount(), 1); ++stage) {
            feedback.GetStage(stage).adjusted_u = adjusted;
            feedback.GetStage(stage).adjusted_v = adjusted;
        }
    };
    const auto set_bus = [&bus](std::int16_t volts) {
        std::uint32_t fault = 0;
        std::uint32_t warning = 0;
        bus.Step(volts, true, fault, warning, true);
    };
    struct Case
    {
        const char* what;
        std::int16_t volts;
        std::uint8_t adjusted;
        double expected;
    };
    for (const Case& c : {Case{"in the window, offsets adjusted", 300, 1, 1.0},
                          Case{"in the window, offsets not adjusted", 300, 0, 0.0},
                          Case{"above the window, offsets adjusted", 421, 1, 0.0}}) {
        SCOPED_TRACE(c.what);
        set_bus(c.volts);
        set_offsets(c.adjusted);
        ActionSourceBlock source(1);
        EXPECT_EQ(source.Run(), c.expected);
    }
}

// AXIS1.PL.CMD offers its value only at its fast-access address; the
// recordable-parameter source reads it there.
TEST(KeywordReadsStartTest, RecordableParameterSourceReadsThePositionCommand)
{
    KeywordReadsDrive drive(kKeywordReadsPlainModel);
    CCommand* command = drive.Core().GetCommandList().FindCommand("AXIS1.PL.CMD").Value();
    ASSERT_NE(command, nullptr);
    ASSERT_NE(command->GetFastAccessAddress(), nullptr);
    // The position-command cell of axis 1's model signals, as the loops write it.
    const std::int64_t position = -123456789012;
    std::memcpy(const_cast<void*>(command->GetFastAccessAddress()), &position, sizeof position);
    std::uint64_t internal = 0;
    ASSERT_EQ(command->GetRawValue(internal), 0);
    ASSERT_EQ(static_cast<std::int64_t>(internal), position);

    ActionTable::SourceBinding binding;
    binding.command = command;
    ActionSourceBlock source(26, 0, 0.0, &binding);
    EXPECT_EQ(source.Run(), static_cast<double>(position));
}

// Both safety cards hand the drive's run time (DRV.RUNTIME, whose only value
// read is its 32-bit typed read) to the module as drive parameter 6.
TEST(KeywordReadsStartTest, SafetyCardsSampleTheRunTime)
{
    for (const char* model : {"VRX7T-SPE-2V06S-A300-0000", "VRX7T-SPE-2V06S-A400-0000"}) {
        SCOPED_TRACE(model);
        KeywordReadsDrive drive(model);
        auto* card = dynamic_cast<Safety::CSafetyDevice*>(drive.Core().GetSafetySystem());
        ASSERT_NE(card, nullptr);
        *drive.Core().GetRunTime().GetRunTimeAddress() = 90071;
        card->SampleTime();

        Safety::CDriveParameters* parameters = nullptr;
        if (auto* monitor = dynamic_cast<Safety::CSafeMotionMonitor*>(card)) {
            parameters = &monitor->GetDriveParameters();
        } else if (auto* plus = dynamic_cast<Safety::CPassThroughPlus*>(card)) {
            parameters = &plus->GetDriveParameters();
        }
        ASSERT_NE(parameters, nullptr);
        Safety::CParameterEntry* entry = nullptr;
        ASSERT_EQ(parameters->GetEntry(Safety::CDriveParameters::ID_RUN_TIME, entry), 0);
        std::array<std::uint8_t, 4> bytes{};
        ASSERT_EQ(entry->GetSize(), bytes.size());
        entry->Serialize(bytes.data());
        // The module's parameters travel most significant byte first.
        const std::uint32_t seconds = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                      (std::uint32_t{bytes[2]} << 8) | bytes[3];
        EXPECT_EQ(seconds, 90071u);
    }
}
