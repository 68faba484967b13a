// The power board's factory and updateable descriptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CollectingReply.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"

namespace {

std::vector<std::uint8_t> PowerBoardSetsBytes(double value)
{
    std::vector<std::uint8_t> bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

TEST(PowerFactoryParamsTest, RecordsAreCheckedAndDispatched)
{
    ScopedLogCapture log;
    CPowerFactoryParams params;
    struct SCase
    {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint8_t> data;
        EStatus status;
    };
    const SCase cases[] = {
        {"BoardID", ParamType::U8, {2}, 4},
        {"Type", ParamType::U8, {0}, 6},
        {"VBusCalibrationOffsetVolts", ParamType::Double, PowerBoardSetsBytes(40.0), 1},  // scale 1: at most 32
        {"VBusScale", ParamType::U16, {2, 0}, 0},
        {"VBusCalibrationOffsetVolts", ParamType::Double, PowerBoardSetsBytes(64.5), 1},
        {"VBusCalibrationOffsetVolts", ParamType::Double, PowerBoardSetsBytes(64.0), 0},
        {"VBusCalibrationOffsetVolts", ParamType::U32, {1, 0, 0, 0}, 1},
        {"GateDriveDelayVL", ParamType::S8, {0xFD}, 0},
        {"GateDriveDelayWL", ParamType::U8, {1}, 1},
        {"SerialNumber", ParamType::String, {'7', '7', 0}, 0},
        {"ILoopId", ParamType::U8, {1}, 0},
        {"Fan", ParamType::U8, {2}, 0},
        {"TempSensor.Count", ParamType::U8, {1}, 0},
        {"Nothing", ParamType::U8, {1}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(params.SetFromRecord(c.name, c.type, static_cast<std::uint16_t>(c.data.size()), c.data.data()),
                  c.status);
    }
    EXPECT_TRUE(log.Contains("VBusCalibrationOffsetVolts Invalid  max value = 64.000000, min value = -64.000000 "
                             "value is 64.500000"));
    EXPECT_TRUE(log.Contains("Invalid VBusCalibrationOffsetVolts, type = 8 length = 4"));
    EXPECT_TRUE(log.Contains("Invalid GateDriveDelayWL, type = 6 length = 1"));
    EXPECT_TRUE(log.Contains("Unknown Parameter, name=Nothing, type = 6 length = 1"));
    EXPECT_EQ(params.GetVBusCalibrationOffsetVolts(), 64.0);
    EXPECT_EQ(params.GetGateDriveDelay(4), -3);
    EXPECT_STREQ(params.GetBoardSerialNumber(), "77");
    EXPECT_EQ(params.Fans().GetFanCount(), 2u);
    EXPECT_EQ(params.TempSensors().GetCount(), 1u);

    CollectingReply reply;
    EXPECT_EQ(params.AccessByText({"Fan", {}}, reply), 0);
    EXPECT_EQ(params.AccessByText({"GateDriveDelayVL", {"5"}}, reply), 0);
    EXPECT_EQ(params.GetGateDriveDelay(4), 5);
    EXPECT_EQ(params.AccessByText({"NoSuchName", {}}, reply), 2);
    EXPECT_EQ(reply.Text(), "2");
}

// A set just built describes one current loop and one sensor (identifier 1)
// with their defaults, and no fan.
TEST(PowerUpdateableParamsTest, BuiltWithOneLoopAndOneSensor)
{
    CPowerUpdateableParams params;
    EXPECT_EQ(params.CurrentLoops().GetCount(), 1u);
    ASSERT_EQ(params.TempSensors().GetCount(), 1u);
    EXPECT_EQ(params.TempSensors().GetRecord(0).Id, 1);
    EXPECT_EQ(params.Fans().GetCount(), 0u);
    CollectingReply reply;
    EXPECT_EQ(params.AccessByText({"TempSensor.FaultTemp", {}}, reply), 0);
    EXPECT_EQ(reply.Text(), "100");
}

TEST(PowerUpdateableParamsTest, SensorDefaultsComeFromTheirCurrentLoops)
{
    struct SCase
    {
        std::uint8_t loops;
        bool fault_given;
        std::vector<std::uint8_t> fault;  // per sensor after the defaults
    };
    const SCase cases[] = {
        {2, false, {110, 120}},
        {1, false, {110, 110}},  // fewer loops than sensors: loop 0 for all
        {2, true, {70, 71}},
        {0, false, {100, 100}},  // no loop: the sensors keep their own defaults
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loops));
        CPowerUpdateableParams params;
        params.CurrentLoops().SetCount(c.loops);
        params.TempSensors().InitFromFactory(2, {1, 2});
        if (c.loops != 0) {
            const std::vector<std::uint8_t> faults = c.loops == 2 ? std::vector<std::uint8_t>{110, 120}
                                                                  : std::vector<std::uint8_t>{110};
            ASSERT_EQ(params.SetFromRecord("TemperatureFault", ParamType::U8, static_cast<std::uint16_t>(faults.size()),
                                           faults.data()),
                      0);
        }
        const std::uint8_t full = 77;
        ASSERT_EQ(params.SetFromRecord("FanFullSpeed", ParamType::U8, 1, &full), 0);
        if (c.fault_given) {
            const std::uint8_t given[2] = {70, 71};
            ASSERT_EQ(params.SetFromRecord("TempSensor.FaultTemp", ParamType::U8, 2, given), 0);
        }
        params.ApplyUpdateableDefaults();
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(params.TempSensors().GetRecord(i).FaultTemp, c.fault[i]) << i;
            EXPECT_EQ(params.TempSensors().GetRecord(i).FullFanSpeedTemp, 77) << i;
        }
    }
}

}  // namespace

// One AXIS#.IPEAK per current loop, each reading its own record, also through
// the fast value address that block models and recorders use.
TEST(CurrentLoopFactoryGroupTest, PeakCurrentKeywordsFollowTheirRecords)
{
    CPowerFactoryParams factory;
    factory.CurrentLoops().SetCount(2);
    const std::uint8_t peaks[] = {0x10, 0x27, 0, 0, 0x20, 0x4E, 0, 0};  // 10000 and 20000
    ASSERT_EQ(factory.CurrentLoops().SetFromRecord("IPeak", ParamType::U32, sizeof peaks, peaks), 0);
    CCommandList list;
    factory.CurrentLoops().RegisterLoopKeywords(list);
    for (std::uint16_t loop : {1, 2}) {
        SCOPED_TRACE(loop);
        CCommand* keyword = list.GetCommandInstance(CCurrentLoopCfgFactoryGroup::ID_AXIS_IPEAK, loop);
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(keyword->GetFastAccessAddress(), &factory.CurrentLoops().GetRecord(loop - 1U).IPeak);
        std::uint64_t value = 0;
        ASSERT_TRUE(keyword->ReadFastAccessValue(value));
        EXPECT_EQ(value, loop * 10000U);
    }
    EXPECT_EQ(list.GetInstances(CCurrentLoopCfgFactoryGroup::ID_AXIS_IPEAK).size(), 2U);
}
