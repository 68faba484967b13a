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
#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "CCanOpenStack.h"
#include "CObjectDictionary.h"
#include "CRunTime.h"
#include "HaltedModelDrive.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CParameterData.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Supervision/CBusVoltage.h"
#include "Supervision/CSupervision.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionSource.h"
#include "Tessaform/CBlock.h"

namespace {

constexpr const char* kKeywordReadsPlainModel = "VRX7T-SPE-2V03D-A100-0000";

// The current feedback of an axis of the drive.
CCurrentFeedback& KeywordReadsCurrentFeedback(CDriveCore& core, std::uint16_t axis)
{
    return core.GetAxisManager().GetAxis(CId(axis))->GetControl().GetCurrentRegulator().GetCurrentFeedback();
}

}  // namespace

// The "mains ready" source reads the bus-voltage window keyword and the
// typed read of keyword 1241, which answers from axis 1's offset flags.
TEST(KeywordReadsStartTest, MainsReadySourceNeedsTheVoltageWindowAndAdjustedOffsets)
{
    HaltedModelDrive drive(kKeywordReadsPlainModel);
    CBusVoltage& bus = drive.Core().GetSupervision().GetBusVoltage();
    bus.SetUnderVoltageFaultThreshold(150);
    bus.SetOverVoltageFaultThreshold(420);
    CCurrentFeedback& feedback = KeywordReadsCurrentFeedback(drive.Core(), 1);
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
    HaltedModelDrive drive(kKeywordReadsPlainModel);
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

// A fieldbus object bound to AXIS1.PL.CMD (as a block model maps it) reads
// the keyword's direct value, the position command at its fast-access
// address, through the axis's position scale: one revolution either way
// reads as opposite non-zero numbers.
TEST(KeywordReadsStartTest, FieldbusObjectReadsThePositionCommand)
{
    HaltedModelDrive drive(kKeywordReadsPlainModel);
    CCommand* command = drive.Core().GetCommandList().FindCommand("AXIS1.PL.CMD").Value();
    ASSERT_NE(command, nullptr);
    CCanOpenStack& stack = dynamic_cast<EtherCat::CEtherCat&>(*drive.Core().GetFieldbus()).GetStack();
    constexpr std::uint16_t index = 0x4DFF;
    ASSERT_EQ(stack.GetObjectDictionary().Find(index, 0), nullptr);
    ASSERT_EQ(stack.AddMappedKeywordObject(index, *command, CanOpen::PDO_MAPPING_TX, 2), STATUS_SUCCESS);
    const CanOpen::CObject* object = stack.GetObjectDictionary().Find(index, 0);
    ASSERT_NE(object, nullptr);
    std::int64_t read[2] = {0, 0};
    const std::int64_t positions[2] = {std::int64_t{1} << 32, -(std::int64_t{1} << 32)};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(const_cast<void*>(command->GetFastAccessAddress()), &positions[i], sizeof positions[i]);
        ASSERT_EQ(object->ReadValue(read[i]), STATUS_SUCCESS);
    }
    EXPECT_NE(read[0], 0);
    EXPECT_EQ(read[1], -read[0]);
}

// Both safety cards hand the drive's run time (DRV.RUNTIME, whose only value
// read is its 32-bit typed read) to the module as drive parameter 6.
TEST(KeywordReadsStartTest, SafetyCardsSampleTheRunTime)
{
    for (const char* model : {"VRX7T-SPE-2V06S-A300-0000", "VRX7T-SPE-2V06S-A400-0000"}) {
        SCOPED_TRACE(model);
        HaltedModelDrive drive(model);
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
