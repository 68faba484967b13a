// The keywords that drive components read and write past the interpreter
// (direct reads and writes, element and typed reads), on a started drive with
// the safe motion monitor: each reaches the read or write its keyword's class
// implements, answers as the keyword's own internal read does, and a direct
// write in the keyword's type reads back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CRunTime.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "RunTimeCommand.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kKeywordDirectAccessModel = "VRX7T-SPE-2V06S-A300-0000";

// A started drive of the model with the simulated safe motion monitor.
class KeywordDirectAccessTest : public ::testing::Test
{
protected:
    KeywordDirectAccessTest()
        : m_drive([this](CDriveCore& core) { DescribeDrive(core, m_files, kKeywordDirectAccessModel); },
                  [](CDriveCore&) {
                      offline::COffline::MarkSafetyModule(CModelNumber(kKeywordDirectAccessModel).m_safety);
                  },
                  [](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(
                          core, CModelNumber(kKeywordDirectAccessModel).m_safety, "1.04");
                  })
    {
    }
    // The pin is process-wide; later drives of this program start without a module.
    ~KeywordDirectAccessTest() override { offline::COffline::MarkSafetyModule(0); }

    CCommand* Keyword(std::uint16_t id, std::uint16_t instance)
    {
        const CExpected<CCommand*> found = m_drive.Core().GetCommandList().GetCommand(id, instance);
        return found.HasValue() ? found.Value() : nullptr;
    }

    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
};

struct KeywordDirectAccessRead
{
    const char* caller;
    std::uint16_t id;
    std::uint16_t instance;
};

// The keywords read through the direct read, by their callers.
const std::vector<KeywordDirectAccessRead> kKeywordDirectAccessReads = {
    {"CCyclicDataHandler::ReadStoPulseCounter", 1242, 1},
    {"CPassThroughPlus::UpgradeFirmware, CSafeBrakeTest (AXIS#.ACTIVE)", 1291, 1},
    {"CSafeBrakeTest::CheckReadiness (BRAKE#.STATE)", 34, 1},
    {"CSafeBrakeTest::CheckReadiness (AXIS#.ZEROREACHED)", 777, 1},
    {"CSafeBrakeTest::BrakeMask, CSafeMotionMonitor brakes (BRAKE#.AXIS)", 33, 1},
    {"CSafeMotionMonitor brakes (AXIS#.MOTOR.BRAKE)", 568, 1},
    {"CSafeMotionMonitor::UpdateDriveValues (position)", 122, 1},
    {"CSafeMotionMonitor::UpdateDriveValues (AXIS#.IL.FB)", 93, 1},
    {"CSafeMotionMonitor encoders (feedback type)", 358, 1},
    {"CSafeMotionMonitor encoders (FB#.USERID)", 405, 1},
    {"CSafeMotionMonitor uart tester, CFunctionGraph (SAFE.STATE)", 1350, 1},
    {"CFunctionGraph (AXIS#.SAFE.FSOE.STATE)", 1331, 1},
    {"CFunctionGraph (FSoE request bits)", 1398, 1},
    {"CFunctionGraph (SIN1.STATE)", 1338, 1},
    {"CFunctionGraph (SINDUAL1.STATE)", 1342, 1},
    {"CFunctionGraph (STO active)", 959, 1},
    {"CFunctionGraph (STO activation)", 1415, 1},
    {"CFunctionGraph (SS1_1 active)", 1317, 1},
    {"CFunctionGraph (SS1_1 internal state)", 1447, 1},
    {"CFunctionGraph (SS1_1 activation)", 1420, 1},
    {"CFunctionGraph (SLS_1 active)", 1465, 1},
    {"CFunctionGraph (SLS_1 internal state)", 1569, 1},
    {"CFunctionGraph (SLS_1 activation)", 1542, 1},
    {"CFunctionGraph (SDIp safe input)", 1622, 1},
    {"CFunctionGraph (SDIp FSoE)", 1620, 1},
    {"CActionSource DIN#.STATE", 204, 1},
    {"CActionSource DIO#.STATE", 250, 1},
    {"CActionSource AXIS#.VL.FB", 732, 1},
    {"CActionSource AXIS#.MOTIONSTAT", 1256, 1},
    {"CActionSource AXIS#.CS.STATE", 3, 1},
    {"CActionSource AXIS#.SWLS.STATE", 847, 1},
    {"CActionSource AXIS#.MT.RUNNINGTASK", 642, 1},
    {"CActionSource AXIS#.PL.ERR", 798, 1},
    {"CActionSource AXIS#.IL.CMD", 87, 1},
    {"CActionSource AXIS#.VL.ERR", 741, 1},
    {"CActionSource AXIS#.VL.CMD", 729, 1},
    {"CActionSource AXIS#.PL.FB", 783, 1},
    {"CActionSource, CActionTaskMaskUserBits USER.INT#", 291, 1},
    {"CActionSource ACTION.RUNNING", 272, 1},
    {"CActionSource SEQ1.ACTIVEEVENTS", 276, 1},
    {"CActionSource SEQ1.STATE", 275, 1},
    {"CActionSource mains ready (bus voltage in range)", 923, 1},
    {"CActionSource SOUT1.STATE", 1344, 1},
    {"CActionSource SOUTDUAL1.STATE", 1348, 1},
    {"CActionSource AXIS#.SAFE.SS2_1.ACTIVE", 1453, 1},
    {"CActionSource AXIS#.SAFE.SOS.ACTIVE", 1455, 1},
    {"CActionSource AXIS#.SAFE.SBC.ACTIVE", 1314, 1},
    {"CActionSource AXIS#.SAFE.SSM_1.INRANGE", 1478, 1},
    {"CActionSource AXIS#.SAFE.SDIN.MOTIONACTIVE", 1461, 1},
    {"CActionSource AXIS#.SAFE.SLA.ACTIVE", 1477, 1},
    {"CActionTaskMotionTaskStartSelected AXIS#.MT.ACTIONSELECTED", 641, 1},
    {"CCoggingCompensation table range (AXIS#.IL.COMPTABLE.MAX)", 149, 1},
    {"CCoggingCompensation table range (AXIS#.IL.COMPTABLE.MIN)", 150, 1},
    {"CCoggingCompensation table range (AXIS#.IL.COMPTABLE.MODULO)", 151, 1},
    {"CCoggingCompensation table range (AXIS#.IL.COMPTABLE.MODULOVALUE)", 152, 1},
};

// A direct read answers what the keyword's own internal read answers.
TEST_F(KeywordDirectAccessTest, DirectReadsAnswerAsTheKeywordsInternalRead)
{
    for (const KeywordDirectAccessRead& row : kKeywordDirectAccessReads) {
        SCOPED_TRACE(std::string(row.caller) + ", keyword " + std::to_string(row.id));
        CCommand* keyword = Keyword(row.id, row.instance);
        ASSERT_NE(keyword, nullptr);
        std::uint64_t direct = 0xA5A5;
        std::uint64_t internal = 0;
        const EStatus internal_status = keyword->GetRawValue(internal);
        EXPECT_EQ(keyword->ReadDirect(direct), internal_status);
        if (internal_status == STATUS_SUCCESS) {
            EXPECT_EQ(direct, internal);
        }
    }
    // The element reads of the action sources: AXIS#.MT.RUNNING and the
    // motion tasks' flags.
    for (const std::uint16_t id : {std::uint16_t{640}, std::uint16_t{644}}) {
        SCOPED_TRACE(id);
        CCommand* keyword = Keyword(id, 1);
        ASSERT_NE(keyword, nullptr);
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        ASSERT_EQ(keyword->GetIndexRange(first, last), STATUS_SUCCESS);
        for (const std::uint16_t index : {first, last}) {
            std::uint64_t direct = 0xA5A5;
            std::uint64_t internal = 0;
            ASSERT_EQ(keyword->GetRawValue(internal, index), STATUS_SUCCESS);
            EXPECT_EQ(keyword->ReadElementDirect(index, direct), STATUS_SUCCESS);
            EXPECT_EQ(direct, internal);
        }
    }
}

// DRV.RUNTIME has no getter: the safety cards sample its seconds through the
// typed read of its own class; the mains-ready source reads the current
// offsets' state through the typed read of its keyword.
TEST_F(KeywordDirectAccessTest, TypedReadsReachTheKeywordsOwnClass)
{
    CCommand* runtime = Keyword(CRunTime::ID_RUNTIME, 1);
    ASSERT_NE(dynamic_cast<DrvRunTimeCommand*>(runtime), nullptr);
    EXPECT_EQ(runtime->GetUInt32(), dynamic_cast<DrvRunTimeCommand*>(runtime)->GetSeconds());
    std::uint64_t unused = 0;
    EXPECT_EQ(runtime->ReadDirect(unused), CmdStatus::UnknownFault);

    // The simulated current offsets are adjusted at the start.
    CCommand* offsets = Keyword(1241, 1);
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->GetInt64(), 1);
}

struct KeywordDirectAccessWrite
{
    const char* caller;
    std::uint16_t id;
    std::uint16_t instance;
    std::uint64_t value;  // as the caller hands it: in the keyword's type
    bool reads_back;      // false: the write acts, or its read shows a state, not the value
};

// The keywords written through the direct write, by their callers.
const std::vector<KeywordDirectAccessWrite> kKeywordDirectAccessWrites = {
    {"CSafeBrakeTest brake test hold", 35, 1, 1, false},
    {"CSafeMotionMonitor encoders FB#.USERID", 405, 1, 3, false},
    {"CSafeMotionMonitor encoders FB#.FBMODE", 427, 1, 1, false},
    {"CSafeMotionMonitor brake apply current (signed 16-bit)", 1248, 1, CCommandValue::From<std::int16_t>(-5), true},
    {"CSafeMotionMonitor SS1 stop deceleration", 1236, 1, 5000, false},
    {"CSafeMotionMonitor SS2 stop deceleration", 1237, 1, 5000, false},
    {"CActionTaskReleaseBrake", 571, 1, 1, true},
    {"CActionTask DIO state", 1240, 1, 1, false},
    {"CActionTask jog (signed 32-bit)", 1219, 1, CCommandValue::From<std::int32_t>(-100), false},
    {"CActionTask add gearing position (signed 64-bit)", 351, 1, CCommandValue::From<std::int64_t>(-3), false},
    {"CActionTask sequencer state", 275, 1, 2, true},
    {"CActionTaskAnalogOutputFromSource (double)", 12, 1, CCommandValue::From<double>(2500.0), true},
    {"CActionTaskMotionTaskFeedrate (unsigned 16-bit)", 629, 1, 0x8000, true},
    {"CActionTaskMaskUserBits USER.INT# (signed 16-bit)", 291, 1, CCommandValue::From<std::int16_t>(-2), true},
    {"CAxis gearing ratio AXIS#.PL.KFB.PIN", 788, 1, 3, true},
    {"CAxis gearing ratio AXIS#.PL.KFB.POUT", 789, 1, 7, true},
};

// A direct write reaches the keyword's own write (never the default that
// answers 1); a stored value reads back in the keyword's type.
TEST_F(KeywordDirectAccessTest, DirectWritesReachTheKeywordsOwnWrite)
{
    for (const KeywordDirectAccessWrite& row : kKeywordDirectAccessWrites) {
        SCOPED_TRACE(std::string(row.caller) + ", keyword " + std::to_string(row.id));
        CCommand* keyword = Keyword(row.id, row.instance);
        ASSERT_NE(keyword, nullptr);
        const EStatus status = keyword->WriteDirect(0, &row.value);
        EXPECT_NE(status, CmdStatus::UnknownFault);
        if (row.reads_back) {
            EXPECT_EQ(status, STATUS_SUCCESS);
            std::uint64_t back = 0;
            ASSERT_EQ(keyword->GetRawValue(back), STATUS_SUCCESS);
            EXPECT_EQ(back, row.value);
        }
    }
}

// The cogging teach writes the table's size from a 16-bit bin count and the
// table's elements as signed 64-bit sums.
TEST_F(KeywordDirectAccessTest, CoggingTableWritesReachTheModelKeywords)
{
    CCommand* size = Keyword(146, 1);
    ASSERT_NE(size, nullptr);
    std::uint64_t bins = 0;
    ASSERT_EQ(size->GetRawValue(bins), STATUS_SUCCESS);
    EXPECT_EQ(size->WriteDirectFrom(static_cast<std::uint16_t>(bins)), STATUS_SUCCESS);
    std::uint64_t back = 0;
    ASSERT_EQ(size->GetRawValue(back), STATUS_SUCCESS);
    EXPECT_EQ(back, bins);

    CCommand* table = Keyword(145, 1);
    ASSERT_NE(table, nullptr);
    const std::uint64_t sum = CCommandValue::From<std::int64_t>(-7);
    EXPECT_EQ(table->WriteElementDirect(0, sum), STATUS_SUCCESS);
    ASSERT_EQ(table->GetRawValue(back, 0), STATUS_SUCCESS);
    EXPECT_EQ(back, sum);
}

}  // namespace
