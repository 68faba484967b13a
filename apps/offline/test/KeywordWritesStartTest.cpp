// Product code that writes a keyword directly in a started drive: the action
// table's tasks and the safety card's cycle and encoder hook each hand the
// keyword its value in the keyword's own type (a double's bits, a signed
// value sign-extended), so the keyword stores it and nothing throws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "ActionTaskBlock.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "CModularDeviceProfile.h"
#include "CObjectDictionary.h"
#include "HaltedModelDrive.h"
#include "Safety/CSafeMotionMonitor.h"
#include "ScopedLogCapture.h"

namespace {

constexpr const char* kKeywordWritesPlainModel = "VRX7T-SPE-2V03D-A100-0000";
// Single axis on EtherCAT with the safe motion monitor (FS3).
constexpr const char* kKeywordWritesMonitorModel = "VRX7T-SPE-2V06S-A300-0000";

CCommand& KeywordWritesFind(CDriveCore& core, const char* name)
{
    CCommand* command = core.GetCommandList().FindCommand(name).Value();
    EXPECT_NE(command, nullptr) << name;
    return *command;
}

CCommand& KeywordWritesInstance(CDriveCore& core, std::uint16_t id, std::uint16_t instance)
{
    CCommand* command = core.GetCommandList().GetCommandInstance(id, instance);
    EXPECT_NE(command, nullptr) << id;
    return *command;
}

std::uint64_t KeywordWritesRaw(CCommand& command)
{
    std::uint64_t raw = 0;
    EXPECT_EQ(command.GetRawValue(raw), STATUS_SUCCESS) << command.GetNameString();
    return raw;
}

Safety::CSafeMotionMonitor& KeywordWritesMonitor(HaltedModelDrive& drive)
{
    auto* card = dynamic_cast<Safety::CSafeMotionMonitor*>(drive.Core().GetSafetySystem());
    EXPECT_NE(card, nullptr);
    return *card;
}

}  // namespace

// The analog output's action-table command (keyword 12) keeps a double:
// (input x gain + 5) x 1000 arrives as that number, also below zero.
TEST(KeywordWritesStartTest, AnalogOutputTaskStoresTheDouble)
{
    HaltedModelDrive drive(kKeywordWritesPlainModel);
    CCommand& command = KeywordWritesInstance(drive.Core(), Tessaform::CActionTask::ID_ANALOG_OUTPUT_COMMAND, 1);
    ActionTaskBlock task(15, 1, 0.0, 2.0);
    for (const auto& [input, stored] : {std::pair{0.0, 5000.0}, std::pair{1.25, 7500.0}, std::pair{-5.0, -5000.0}}) {
        SCOPED_TRACE(input);
        EXPECT_NO_THROW(task.Run(1.0, input));
        EXPECT_EQ(task.block.GetStatus(), STATUS_SUCCESS);
        EXPECT_EQ(CCommandValue(KeywordWritesRaw(command)).ToDouble(), stored);
    }
}

// USER.INT# is signed 16-bit: a negative variable, and the mask -32768 that
// the row accepts, come back as the signed number.
TEST(KeywordWritesStartTest, UserBitsTaskKeepsTheVariableSigned)
{
    HaltedModelDrive drive(kKeywordWritesPlainModel);
    CCommand& variable = KeywordWritesFind(drive.Core(), "USER.INT1");
    struct Case
    {
        std::int16_t before;
        double mask;
        double condition;
        std::int16_t after;
    };
    for (const Case& c : {Case{-2, 1, 0, -2}, Case{-2, 1, 1, -1}, Case{5, -32768, 1, -32763},
                          Case{-1, -32768, 0, 32767}}) {
        SCOPED_TRACE(testing::Message() << c.before << " mask " << c.mask << " condition " << c.condition);
        ASSERT_EQ(variable.SetValue(CCommandValue::From<std::int16_t>(c.before)), STATUS_SUCCESS);
        ActionTaskBlock task(31, 1, c.mask);
        EXPECT_NO_THROW(task.Run(c.condition));
        EXPECT_EQ(task.block.GetStatus(), STATUS_SUCCESS);
        EXPECT_EQ(static_cast<std::int64_t>(KeywordWritesRaw(variable)), c.after);
    }
}

// The module's apply current goes to the brake's current keyword (1248,
// signed 16-bit) as 16 bits: 40000 arrives as the signed -25536.
TEST(KeywordWritesStartTest, BrakeApplyCurrentArrivesAsSixteenSignedBits)
{
    HaltedModelDrive drive(kKeywordWritesMonitorModel);
    Safety::CSafeMotionMonitor& card = KeywordWritesMonitor(drive);
    // A current scale whose x1000 is the conversion's 16931: the current is d.
    drive.Core().GetHwInterface().SetCurrentScale(1, 16.931);
    card.SetTestTorqueRequest(1, true);
    CCommand& current = KeywordWritesInstance(drive.Core(), Safety::CSafeMotionMonitor::ID_BRAKE_CURRENT, 1);
    for (const auto& [d, stored] : {std::pair{1200U, 1200}, std::pair{40000U, -25536}}) {
        SCOPED_TRACE(d);
        std::memcpy(&card.CyclicData()[Safety::CCyclicData::WORD_FIELDS[2]], &d, sizeof d);
        EXPECT_NO_THROW(card.Cycle());
        EXPECT_EQ(static_cast<std::int64_t>(KeywordWritesRaw(current)), stored);
    }
}

// FB#.USERID holds one byte: an id above it is refused with a warning and
// leaves the feedback's id as it was; an id that fits goes to the keyword.
TEST(KeywordWritesStartTest, DslEncoderIdIsWrittenOnlyWhenItFitsTheFeedbacksByte)
{
    HaltedModelDrive drive(kKeywordWritesMonitorModel);
    Safety::CSafeMotionMonitor& card = KeywordWritesMonitor(drive);
    CCommand& user_id = KeywordWritesFind(drive.Core(), "FB1.USERID");
    const std::uint64_t before = KeywordWritesRaw(user_id);
    const char* refused = "Hiperface DSL Encoder ID from SMM does not fit FB1.USERID; not written.";
    for (const std::uint16_t id : {255, 256, 300}) {
        SCOPED_TRACE(id);
        ScopedLogCapture log;
        card.GetDriveParameters().SetDslEncoderId(1, id);
        EXPECT_NO_THROW(card.OnDslFeedbackIdentified(1));
        EXPECT_EQ(log.Contains(refused), id > 255);
        if (id > 255) {
            EXPECT_EQ(KeywordWritesRaw(user_id), before);
        }
    }
}

// The master's write of a safety module ident sets the module's parameter
// source through the card's keyword 1334 (4 for the SRA module, 0 for the PC
// tool's): the card takes the write and the ident is stored.
TEST(KeywordWritesStartTest, SafetyModuleIdentSetsTheParameterSource)
{
    HaltedModelDrive drive(kKeywordWritesMonitorModel);
    // The module's link in its cyclic state, where the card takes parameter writes.
    KeywordWritesMonitor(drive).GetLink()->SetState(3);
    CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance();
    ASSERT_NE(dictionary, nullptr);
    CanOpen::CObject* ident = dictionary->Find(CanOpen::CModularDeviceProfile::INDEX_IDENT_LIST, 1);
    ASSERT_NE(ident, nullptr);
    for (const std::int64_t module : {0x140000, 0x180000}) {
        SCOPED_TRACE(module);
        EStatus status = CmdStatus::UnknownFault;
        EXPECT_NO_THROW(status = ident->WriteValue(module));
        EXPECT_EQ(status, STATUS_SUCCESS);
        std::int64_t stored = 0;
        EXPECT_EQ(ident->ReadValue(stored), STATUS_SUCCESS);
        EXPECT_EQ(stored, module);
    }
}
