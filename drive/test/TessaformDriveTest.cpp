#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandConvertFactory.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CTessaformDrive.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "Tessaform/TfBlockCommands.h"

namespace {

std::string Faults(const CTessaformDrive& drive)
{
    CollectingReply reply;
    EXPECT_EQ(drive.PrintFaults(reply), 0);
    return reply.Text();
}

}  // namespace

TEST(TessaformDriveTest, ListsEachFaultTextOnceInOrderOfFirstReport)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    EXPECT_EQ(Faults(drive), "No faults");
    CollectingReply warnings;
    EXPECT_EQ(drive.PrintWarnings(warnings), 0);
    EXPECT_EQ(warnings.Text(), "No warnings");

    drive.ReportFault(0x1, 1, "first", 9);
    drive.ReportFault(0x4, 1, "second", 9);
    drive.ReportFault(0x2, 2, "first", 9);
    EXPECT_EQ(Faults(drive), "first\r\nsecond\r\n");
    EXPECT_EQ(drive.GetFaultBits(1), 0x5u);
    EXPECT_EQ(drive.GetFaultBits(2), 0x2u);
    EXPECT_EQ(log.Count("Tessaform Fault: first"), 2u);

    drive.ReportWarning(0x8, 0, "w");
    drive.ReportWarning(0x2, 0, "w");
    EXPECT_EQ(drive.GetWarningBits(0), 0xAu);
    EXPECT_EQ(drive.GetWarningTexts(), (std::vector<std::string>{"w"}));
}

TEST(TessaformDriveTest, AFaultAgainstASlotClearsTheLoadedFlagOfItsModel)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    drive.Model(3) = std::make_shared<Tessaform::CModel>(3, &drive);
    drive.Model(3)->m_loaded = 1;
    drive.ReportFault(0, 0, "other slot", 4);
    EXPECT_EQ(drive.Model(3)->m_loaded, 1);
    drive.ReportFault(0, 0, "this slot", 3);
    EXPECT_EQ(drive.Model(3)->m_loaded, 0);
}

TEST(TessaformDriveTest, FactoryAndUserLoadFailuresMarkBothAxesAndListOnce)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    drive.ReportFactoryModelLoadFailure(2, 0);
    drive.ReportFactoryModelLoadFailure(2, 1);
    drive.ReportUserModelLoadFailure(6, 1);
    EXPECT_EQ(Faults(drive), "Factory Model# 2 failed to load.\r\nUser Model# 6 failed to load.\r\n");
    for (std::size_t index : {0U, 1U}) {
        EXPECT_EQ(drive.GetAxisSignals(index).factoryModelFailed, 1);
        EXPECT_EQ(drive.GetFaultBits(index), 0u);
    }
    EXPECT_EQ(drive.GetAxisSignals(0).failedModelMask, 0x4);
    EXPECT_EQ(drive.GetAxisSignals(1).failedModelMask, 0x44);
    EXPECT_EQ(drive.GetAxisSignals(0).userModelFailed, 0);
    EXPECT_EQ(drive.GetAxisSignals(1).userModelFailed, 1);
}

TEST(TessaformDriveTest, FeedbackBlocksConnectOnlyTheModelFeedbackIds)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    for (std::uint32_t id : {56U, 62U}) {
        SCOPED_TRACE(id);
        ModelFeedbackLink& spare = drive.ConnectFeedbackBlock(id, 1);
        spare.firstValue = 7;  // harms nothing
        EXPECT_FALSE(drive.IsFeedbackConnected(id));
    }
    EXPECT_EQ(Faults(drive),
              "Feedback Block with feedback # 56 is invalid\r\nFeedback Block with feedback # 62 is invalid\r\n");
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(drive.GetFaultBits(index), 0x1u);
    }

    EXPECT_FALSE(drive.IsFeedbackConnected(58));
    ModelFeedbackLink& first = drive.ConnectFeedbackBlock(58, 5);
    EXPECT_FALSE(log.Contains("already initialized"));
    ModelFeedbackLink& second = drive.ConnectFeedbackBlock(58, 5);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(log.Count("Feedback [58] already initialized. Ignoring first block's connection."), 1u);
    EXPECT_TRUE(drive.IsFeedbackConnected(58));
    EXPECT_FALSE(drive.IsFeedbackConnected(57));
}

TEST(TessaformDriveTest, RegistersSixteenFieldbusKeywordsPerAxisOverTheRecordValues)
{
    // The keywords take the shared 32-bit limits the drive core makes at start-up.
    CCommandConvertFactory::Install();
    CConvert::SetupLimits();
    CCommandList list;
    CTessaformDrive drive;
    drive.RegisterCommands(list, 2);
    for (std::uint16_t id = 647; id <= 662; ++id) {
        EXPECT_EQ(list.GetInstances(id).size(), 2u) << id;
    }
    ASSERT_NE(drive.GetCommand(649, 2), nullptr);
    EXPECT_STREQ(drive.GetCommand(649, 2)->GetName(), "AXIS2.TF.FBUS3");
    EXPECT_EQ(drive.GetCommand(649, 3), nullptr);
    EXPECT_EQ(drive.GetCommand(649, 0), nullptr);
    EXPECT_EQ(drive.GetCommand(5000, 1), nullptr);
    ASSERT_NE(drive.GetCommand(677, 1), nullptr);
    EXPECT_STREQ(drive.GetCommand(679, 1)->GetName(), "TF.FIELDBUSENTRIES");

    EXPECT_EQ(drive.GetCommand(649, 2)->SetValue(static_cast<std::uint64_t>(-5)), 0);
    EXPECT_EQ(drive.GetAxisSignals(1).fieldbusValues[2], -5);
    drive.GetAxisSignals(0).fieldbusValues[15] = 42;
    std::uint64_t value = 0;
    EXPECT_EQ(drive.GetCommand(662, 1)->GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int32_t>(value), 42);
}

TEST(TessaformDriveTest, ListsTheFieldbusEntriesWithTheObjectBaseOfTheFieldbus)
{
    CTessaformDrive drive;
    drive.GetFieldbusEntries()[12] = {5, "UserVar", 1};
    drive.GetFieldbusEntries()[3] = {6, "Other", 0};
    const struct
    {
        std::uint8_t kind;
        const char* text;
    } cases[] = {
        {2, "19459, Other, Read/Write\r\n19468, UserVar, Cyclic Read\r\n"},
        {5, "8003, Other, Read/Write\r\n8012, UserVar, Cyclic Read\r\n"},
        {0, "3, Other, Read/Write\r\n12, UserVar, Cyclic Read\r\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.kind);
        drive.SetFieldbusKind(entry.kind);
        CollectingReply reply;
        EXPECT_EQ(drive.PrintFieldbusEntries(reply), 0);
        EXPECT_EQ(reply.Text(), entry.text);
    }
}

TEST(TessaformDriveTest, KeepsTheFieldbusTablesOfTheUserSlotsOnly)
{
    CTessaformDrive drive;
    drive.AddFieldbusTableEntry(5, {"A", "Read/Write", "1"});
    drive.AddFieldbusTableEntry(8, {"B", "Cyclic Read", "2"});
    drive.AddFieldbusTableEntry(4, {"C", "Cyclic Read", "3"});
    EXPECT_EQ(drive.GetFieldbusTable(5).size(), 1u);
    EXPECT_EQ(drive.GetFieldbusTable(8).at(0).keyword, "B");
    EXPECT_TRUE(drive.GetFieldbusTable(4).empty());
}

TEST(TessaformDriveTest, AnAxisBuildsItsEmptyModelThroughItsRecord)
{
    CTessaformDrive drive;
    AxisModelSignals& record = drive.GetAxisSignals(1);
    record.outputBlockCounters[3] = 2;
    record.CreateEmptyModel(nullptr);
    ASSERT_TRUE(record.emptyModel);
    EXPECT_EQ(record.boundModel, record.emptyModel);
    EXPECT_EQ(record.emptyModel->m_slot, 0);
    EXPECT_EQ(record.outputBlockCounters[3], 0);
    EXPECT_EQ(Tessaform::CModel::GetHost(), &drive);
}

// After a parameter load every observer-set keyword copies its matrices, as
// the load left them, into its observer block again (C, D, B, A, IV from
// byte 32, then the new-coefficients mark at 24); other notifications leave
// the block alone.
TEST(TessaformDriveTest, AParameterLoadReappliesTheObserverMatrices)
{
    alignas(8) std::array<std::uint8_t, 256> parameters{};
    parameters[8] = 3;
    Tessaform::CTessaformModelInfo::BlockInfo block;
    block.parameters = parameters.data();
    block.parameterBytes = parameters.size();
    const auto read = [&parameters](std::size_t offset) {
        double value = 0.0;
        std::memcpy(&value, parameters.data() + offset, sizeof value);
        return value;
    };
    Tessaform::TfObserverMatrixCommand a("OBS.A", 9, 0, 0, 1);
    Tessaform::TfObserverMatrixCommand b("OBS.B", 6, 0, 0, 1);
    Tessaform::TfObserverMatrixCommand c("OBS.C", 3, 0, 0, 1);
    Tessaform::TfObserverMatrixCommand d("OBS.D", 2, 0, 0, 1);
    Tessaform::TfObserverMatrixCommand iv("OBS.IV", 3, 0, 0, 1);
    Tessaform::TfObserverSetCommand set("OBS.SET", block, nullptr, a, b, c, d, iv, 1);
    CTessaformDrive drive;
    drive.AddObserverSetCommand(&set);
    // The loaded values, written element by element as the parameter load
    // writes them; the k-th value of the block's order gets k + 1.
    double value = 1.0;
    for (Tessaform::TfObserverMatrixCommand* matrix : {&c, &d, &b, &a, &iv}) {
        for (std::uint16_t index = 0; index < matrix->Values().size(); ++index) {
            ASSERT_EQ(matrix->SetValue(std::bit_cast<std::uint64_t>(value), index), 0);
            value += 1.0;
        }
    }

    drive.OnNvParametersNotification(2);
    EXPECT_EQ(read(24), 0.0);
    EXPECT_EQ(read(32), 0.0);
    drive.OnNvParametersNotification(5);
    EXPECT_EQ(read(24), 1.0);
    for (std::size_t k = 0; k < 23; ++k) {
        EXPECT_EQ(read(32 + 8 * k), static_cast<double>(k + 1)) << k;
    }
}
