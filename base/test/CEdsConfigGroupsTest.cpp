#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CAnalogIoCfgGroup.h"
#include "CCurrentLoopCfgFactoryGroup.h"
#include "CCurrentLoopCfgUpdateableGroup.h"
#include "CDigitalIoCfgGroup.h"
#include "CEEOCfgGroup.h"
#include "CFanCfgFactoryGroup.h"
#include "CFanCfgUpdateableGroup.h"
#include "CFeedbackCfgGroup.h"
#include "CFieldbusMacGroup.h"
#include "CFlashDriver.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CTemperatureSensorCfgGroup.h"
#include "CTemperatureSensorCfgUpdateableGroup.h"
#include "CollectingReply.h"
#include "FillDefaultConnectors.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"
#include "SimulatedFlash.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

EStatus EdsConfigGroupsRecord(CEdsParamsBase& group, const char* name, std::uint8_t type, const Bytes& data)
{
    return group.SetFromRecord(name, type, static_cast<std::uint16_t>(data.size()), data.data());
}

Bytes Le32(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (const std::uint32_t v : values) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    return bytes;
}

Bytes Le16(std::initializer_list<std::uint16_t> values)
{
    Bytes bytes;
    for (const std::uint16_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

Bytes Doubles(std::initializer_list<double> values)
{
    Bytes bytes;
    for (const double v : values) {
        std::uint8_t b[8];
        std::memcpy(b, &v, 8);
        bytes.insert(bytes.end(), b, b + 8);
    }
    return bytes;
}

template <typename Group>
std::pair<EStatus, std::string> EdsConfigGroupsText(Group& group, const std::string& name, std::vector<std::string> values = {})
{
    CollectingReply reply;
    const EStatus status = group.AccessByText({name, std::move(values)}, reply);
    return {status, reply.Text()};
}

// Hands the records of a file to a group: the parameter part of two-part
// names, plain names as they are.
class CGroupFeeder : public CParameterFileReader::CCallbackBase
{
public:
    explicit CGroupFeeder(CEdsParamsBase& group) : m_group(group) {}
    EStatus OnParameter(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value) override
    {
        const char* dot = std::strchr(name, '.');
        return m_group.SetFromRecord(dot != nullptr ? dot + 1 : name, type, static_cast<std::uint16_t>(length), value);
    }

private:
    CEdsParamsBase& m_group;
};

// The file a group writes: head, its records, end byte and checksum.
template <typename Group>
Bytes Written(const Group& group)
{
    CParameterFileWriter writer;
    writer.WriteHeader(1);
    EXPECT_EQ(group.WriteGroup(writer), 0);
    return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
}

// Writes the group into a flash file, reads it back into the fresh group
// and checks that the fresh group writes the same records.
template <typename Group>
void ExpectRoundTrip(const Group& group, Group& fresh, const char* file_name)
{
    SCOPED_TRACE(file_name);
    SimulatedFlash flash;
    CParameterFileWriter writer;
    writer.WriteHeader(1);
    ASSERT_EQ(group.WriteGroup(writer), 0);
    ASSERT_EQ(writer.WriteFile(*IFileFactory::CreateFile(flash.Driver(), file_name), false), 0);
    CGroupFeeder feeder(fresh);
    CParameterFileReader reader;
    EXPECT_EQ(reader.Read(*IFileFactory::CreateFile(flash.Driver(), file_name), feeder, false), 0);
    EXPECT_EQ(Written(fresh), Written(group));
}

class EdsGroupsTest : public ::testing::Test
{
protected:
    ScopedLogCapture log;
};
}  // namespace

TEST_F(EdsGroupsTest, RecordListCountAndOrder)
{
    CDigitalIoCfgGroup io;
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Id", 6, {1}), 1);
    EXPECT_EQ(io.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("Invalid DigitalIo param order, parameter set before count"));
    EXPECT_EQ(EdsConfigGroupsRecord(io, "DefaultFaultOutput", 6, {4}), 0);
    EXPECT_EQ(io.GetDefaultFaultOutput(), 4);

    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Count"), std::make_pair(EStatus{0}, std::string("0")));
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Cfg").first, 3);
    EXPECT_TRUE(log.Contains("CDigitalIoCfgGroup data not initialized"));

    EXPECT_EQ(EdsConfigGroupsRecord(io, "Count", 6, {5}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Id", 6, {1, 2, 3, 4, 5}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Cfg", 8, Le32({1, 2})), 1);
    EXPECT_TRUE(log.Contains("Invalid DigitalIo.Cfg length: 8"));
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Count", 7, {3, 0}), 1);
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Count", 6, {3}), 0);
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Id"), std::make_pair(EStatus{0}, std::string("1,2,3")));
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Id", {"7", "8", "9"}).first, 0);
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Id").second, "7,8,9");
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.Nothing").first, 3);
    EXPECT_EQ(EdsConfigGroupsText(io, "AnalogInput.Count").first, 2);
    EXPECT_EQ(EdsConfigGroupsRecord(io, "Unknown", 6, {1}), 0);
}

TEST_F(EdsGroupsTest, AnalogDefaultsByDirection)
{
    CAnalogIoCfgGroup inputs(CAnalogIoCfgGroup::INPUTS);
    CAnalogIoCfgGroup outputs(CAnalogIoCfgGroup::OUTPUTS);
    ASSERT_EQ(EdsConfigGroupsRecord(inputs, "Count", 6, {2}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(outputs, "Count", 6, {2}), 0);
    EXPECT_EQ(inputs.GetRecord(1).CalScale, 1.0);
    EXPECT_EQ(inputs.GetRecord(1).CalOffset, 0.0);
    EXPECT_EQ(outputs.GetRecord(1).CalScale, 0.15538464942397193);
    EXPECT_EQ(outputs.GetRecord(1).CalOffset, 5000.0);
    EXPECT_EQ(EdsConfigGroupsText(outputs, "AnalogOutput.CalOffset").second, "5000.000000,5000.000000");
    EXPECT_EQ(EdsConfigGroupsText(outputs, "AnalogInput.CalOffset").first, 2);
    EXPECT_THROW(CAnalogIoCfgGroup(2), AssertException);
}

TEST_F(EdsGroupsTest, FeedbackIdsCircuitTypesAndEmptying)
{
    CFeedbackCfgGroup feedback;
    ASSERT_EQ(EdsConfigGroupsRecord(feedback, "Count", 6, {3}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(feedback, "Id", 6, {1, 0, 3}), 1);
    EXPECT_EQ(feedback.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("Invalid Feedback.Id value can't be 0"));

    ASSERT_EQ(EdsConfigGroupsRecord(feedback, "Count", 6, {2}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(feedback, "CircuitType", 6, {9, 6}), 0);
    EXPECT_EQ(feedback.GetRecord(0).TypesSupported, 2u);
    EXPECT_EQ(feedback.GetRecord(0).Types, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(feedback.GetRecord(0).CircuitType, 9);
    EXPECT_TRUE(log.Contains("Unknown Circuit Type: 9"));
    EXPECT_EQ(feedback.GetRecord(1).Types, (std::vector<std::uint16_t>{1, 40, 57, 58, 59, 60, 61, 63}));

    // Circuit types given: supported types are left alone, whatever their shape.
    EXPECT_EQ(EdsConfigGroupsRecord(feedback, "TypesSupported", 9, {1}), 0);
    EXPECT_EQ(feedback.GetRecord(1).TypesSupported, 0xBE00010000000002ULL);
    EXPECT_EQ(EdsConfigGroupsRecord(feedback, "ResolverPhaseAdj", 12, Doubles({1.0})), 1);
    EXPECT_EQ(feedback.GetCount(), 2u);
    EXPECT_EQ(EdsConfigGroupsText(feedback, "Feedback.CircuitType").second, "9,6");
    EXPECT_EQ(EdsConfigGroupsText(feedback, "Feedback.Other").first, 3);
    EXPECT_EQ(EdsConfigGroupsRecord(feedback, "ConnectorId", 6, {1}), 1);
    EXPECT_EQ(feedback.GetCount(), 0u);
    EXPECT_THROW(feedback.GetFirstResolverGainPct(), AssertException);

    CFeedbackCfgGroup board({SFeedbackConfig(CId(1), 2, 0x6, 5, 100.0, 0.0)});
    EXPECT_EQ(board.GetFirstResolverGainPct(), 100.0);
    EXPECT_EQ(board.GetFirstResolverPhaseAdj(), 0.0);
    EXPECT_EQ(board.GetRecord(0).Types, (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(EdsGroupsTest, EeoEmptiesOnRefusedRecordsAndFieldbusAddresses)
{
    CEEOCfgGroup eeo;
    ASSERT_EQ(EdsConfigGroupsRecord(eeo, "Count", 6, {2}), 0);
    EXPECT_EQ(eeo.GetRecord(1).Id.Get(), 1);
    EXPECT_EQ(EdsConfigGroupsRecord(eeo, "Count", 6, {2, 2}), 1);
    EXPECT_EQ(eeo.GetCount(), 2u);
    EXPECT_EQ(EdsConfigGroupsRecord(eeo, "AId", 6, {1}), 1);
    EXPECT_EQ(eeo.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("Invalid EEO.AId length: 1"));
    EXPECT_TRUE(log.Contains("Resetting items vector to empty"));
    ASSERT_EQ(EdsConfigGroupsRecord(eeo, "Count", 6, {2}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(eeo, "Id", 6, {4, 0}), 1);
    EXPECT_EQ(eeo.GetCount(), 0u);

    CFieldbusMacGroup mac;
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Address", {"00-11-22-33-44-55"}).first, 1);
    EXPECT_TRUE(log.Contains("Invalid param order, parameter set before count"));
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Count", {"2"}).first, 0);
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Address", {"00-11-22-33-44-55"}).first, 1);
    EXPECT_TRUE(log.Contains("Invalid FieldbusMac.Address length: 6"));
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Address", {"00-11-22-33-44-55", "0A-0B-0C-0D-0E-0F"}).first, 0);
    EXPECT_EQ(mac.GetAddresses()[1], 0x0A0B0C0D0E0FULL);
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Address").second, "00-11-22-33-44-55,0A-0B-0C-0D-0E-0F");
    EXPECT_EQ(EdsConfigGroupsText(mac, "FieldbusMAC.Count").second, "2");
    EXPECT_EQ(EdsConfigGroupsRecord(mac, "Other", 6, {1}), 0);
}

TEST_F(EdsGroupsTest, DefaultConnectors)
{
    CDigitalIoCfgGroup io;
    ASSERT_EQ(EdsConfigGroupsRecord(io, "Count", 6, {4}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(io, "Type", 6, {2, 1, 3, 1}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(io, "Id", 6, {9, 13, 4, 2}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(io, "ConnectorId", 6, {0, 0, 0, 30}), 0);
    CEEOCfgGroup eeo;
    ASSERT_EQ(EdsConfigGroupsRecord(eeo, "Count", 6, {3}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(eeo, "ConnectorId", 6, {23, 22, 23}), 0);
    ASSERT_EQ(EdsConfigGroupsRecord(eeo, "AId", 6, {0, 0, 7}), 0);
    FillDefaultConnectors(io, eeo);
    EXPECT_EQ(EdsConfigGroupsText(io, "DigitalIo.ConnectorId").second, "21,0,23,30");
    EXPECT_TRUE(log.Contains("Unknown connector for input 13"));
    EXPECT_EQ(EdsConfigGroupsText(eeo, "EEO.AId").second, "3,1,7");
    EXPECT_EQ(EdsConfigGroupsText(eeo, "EEO.ZId").second, "5,0,0");
}

TEST_F(EdsGroupsTest, CurrentLoopChecks)
{
    CCurrentLoopCfgUpdateableGroup loops;
    loops.SetCount(2);
    struct Case
    {
        const char* name;
        std::uint8_t type;
        Bytes data;
        EStatus status;
    };
    const Case cases[] = {
        {"PwmDeadTime", 7, Le16({80, 90}), 3},
        {"PwmDeadTime", 7, Le16({10240, 80}), 4},
        {"IPeakPercent", 6, {0, 50}, 6},
        {"IPeakPercent", 6, {101, 50}, 4},
        {"PwmFrequency", 8, Le32({1525, 2000}), 6},
        {"PwmFrequency", 8, Le32({200001, 2000}), 4},
        {"PwmFrequencyHigh", 8, Le32({1525, 2000}), 6},
        {"PwmFrequency", 8, Le32({2000}), 1},
        {"TemperatureWarning", 6, {5}, 6},
        {"ILoopId", 6, {3, 0}, 1},
        {"Other", 6, {1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EdsConfigGroupsRecord(loops, c.name, c.type, c.data), c.status);
    }
    // Elements before the refused one keep their new values.
    EXPECT_EQ(loops.GetRecord(0).PwmDeadTime, 80);
    EXPECT_EQ(loops.GetRecord(1).PwmDeadTime, 4200);
    EXPECT_EQ(loops.GetRecord(0).ILoopId.Get(), 3);
    EXPECT_EQ(loops.GetRecord(1).ILoopId.Get(), 2);
    EXPECT_EQ(loops.GetCount(), 2u);
    EXPECT_EQ(loops.GetRecord(1).TemperatureWarning, 90);
    EXPECT_TRUE(log.Contains("Invalid PwmDeadTime (Not mod 40), value = 90"));
    EXPECT_TRUE(log.Contains("Invalid ILoopId value can't be 0"));

    EXPECT_EQ(EdsConfigGroupsRecord(loops, "TemperatureWarning", 6, {85}), 0);
    EXPECT_EQ(loops.GetRecord(0).TemperatureWarning, 85);
    EXPECT_EQ(loops.GetRecord(1).TemperatureWarning, 85);
    EXPECT_TRUE(log.Contains("Old EDS with only one TemperatureWarning, using for both axis' values"));
    EXPECT_EQ(EdsConfigGroupsText(loops, "TemperatureWarning").second, "85,85");
    EXPECT_EQ(EdsConfigGroupsText(loops, "PwmFrequencyHigh", {"3000", "4000"}).first, 0);
    EXPECT_EQ(EdsConfigGroupsText(loops, "ILoopId").second, "3,2");
    EXPECT_EQ(EdsConfigGroupsText(loops, "TemperatureWarn").first, 2);

    CCurrentLoopCfgFactoryGroup factory;
    factory.SetCount(2);
    EXPECT_EQ(EdsConfigGroupsRecord(factory, "IPeak", 8, Le32({12000, 6000})), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(factory, "IPeak", 8, Le32({1})), 1);
    EXPECT_EQ(factory.GetRecord(1).IPeak, 6000u);
    factory.SetCount(0);
    EXPECT_EQ(EdsConfigGroupsRecord(factory, "ILoopId", 6, {}), 1);
    EXPECT_TRUE(log.Contains("Current loops counts not set"));
    EXPECT_EQ(EdsConfigGroupsText(factory, "IPeak"), std::make_pair(EStatus{0}, std::string()));
    CParameterFileWriter writer;
    EXPECT_EQ(factory.WriteGroup(writer), 3);
}

TEST(CurrentLoopKeywordTest, AxisPeakCurrentThroughTheInterpreter)
{
    svctest::ServiceFixture fixture;
    CCurrentLoopCfgFactoryGroup factory;
    factory.SetCount(2);
    factory.RegisterLoopKeywords(fixture.list);
    fixture.Generate();
    EXPECT_NE(fixture.Line("AXIS2.IPEAK").find("9.000"), std::string::npos);
    const Bytes peaks = Le32({5500, 12345});
    ASSERT_EQ(factory.SetFromRecord("IPeak", 8, 8, peaks.data()), 0);
    EXPECT_NE(fixture.Line("AXIS2.IPEAK").find("12.345"), std::string::npos);
    EXPECT_NE(fixture.Line("AXIS1.IPEAK").find("5.500"), std::string::npos);
}

TEST_F(EdsGroupsTest, SensorNamesAndLabels)
{
    CTemperatureSensorCfgGroup sensors;
    ASSERT_EQ(EdsConfigGroupsRecord(sensors, "Count", 6, {2}), 0);
    const Bytes names{'H', 'e', 'a', 't', 0, 'A', 'm', 'b', 0};
    EXPECT_EQ(sensors.SetFromRecord("Name", 0, 9, names.data()), 0);
    EXPECT_STREQ(sensors.GetRecord(0).Label, " (Heat) [degC]");
    EXPECT_STREQ(sensors.GetRecord(1).Label, " (Amb) [degC]");
    Bytes twenty(20, 'x');
    EXPECT_EQ(sensors.SetFromRecord("Name", 0, 20, twenty.data()), 1);
    EXPECT_TRUE(log.Contains("Invalid TempSensor.Name length: 20"));

    const std::string long_name = std::string("Temperature1") + '\0' + "Amb" + '\0';
    EXPECT_EQ(sensors.SetFromRecord("Name", 0, static_cast<std::uint16_t>(long_name.size()),
                                    reinterpret_cast<const std::uint8_t*>(long_name.data())),
              0);
    EXPECT_STREQ(sensors.GetRecord(0).Name, "Temperatu");
    EXPECT_STREQ(sensors.GetRecord(1).Name, "Amb");
    EXPECT_EQ(EdsConfigGroupsText(sensors, "TempSensor.Name").second, "Temperatu,Amb");
    EXPECT_EQ(EdsConfigGroupsText(sensors, "TempSensor.Other").first, 2);

    CTemperatureSensorCfgGroup nine;
    ASSERT_EQ(EdsConfigGroupsRecord(nine, "Count", 6, {9}), 0);
    std::vector<std::string> texts;
    for (int i = 0; i < 9; ++i) {
        texts.push_back("Sensor_" + std::to_string(i));
    }
    ASSERT_EQ(EdsConfigGroupsText(nine, "TempSensor.Name", texts).first, 0);
    const Bytes file = Written(nine);
    const std::string record = std::string("TempSensor.Name") + '\0';
    const auto at = std::search(file.begin(), file.end(), record.begin(), record.end());
    ASSERT_NE(at, file.end());
    const auto length = at + static_cast<std::ptrdiff_t>(record.size()) + 1;
    EXPECT_EQ(length[0] | length[1] << 8, 81);
    CTemperatureSensorCfgGroup fresh;
    ExpectRoundTrip(nine, fresh, "Nine");
    EXPECT_STREQ(fresh.GetRecord(8).Name, "Sensor_8");
}

TEST_F(EdsGroupsTest, UpdateableSensorsAndFans)
{
    CTemperatureSensorCfgUpdateableGroup sensors;
    EXPECT_EQ(EdsConfigGroupsRecord(sensors, "WarningTemp", 6, {50}), 1);
    EXPECT_TRUE(log.Contains("Updateable TempSensor param set before factory TempSensor.Count"));
    sensors.InitFromFactory(2, {4, 7});
    EXPECT_EQ(EdsConfigGroupsRecord(sensors, "FaultTemp", 6, {9, 100}), 6);
    EXPECT_EQ(EdsConfigGroupsRecord(sensors, "FaultTemp", 6, {141, 100}), 4);
    EXPECT_FALSE(sensors.IsSet(CTemperatureSensorCfgUpdateableGroup::FAULT));
    EXPECT_EQ(EdsConfigGroupsRecord(sensors, "FaultTemp", 6, {10, 140}), 0);
    EXPECT_TRUE(sensors.IsSet(CTemperatureSensorCfgUpdateableGroup::FAULT));
    EXPECT_EQ(EdsConfigGroupsText(sensors, "TempSensor.FaultTemp").second, "10,140");

    CFanCfgFactoryGroup fan_factory;
    EXPECT_EQ(EdsConfigGroupsRecord(fan_factory, "FanPwmFrequency", 8, {1}), 0);
    EXPECT_EQ(EdsConfigGroupsRecord(fan_factory, "Fan", 6, {2}), 0);
    EXPECT_EQ(fan_factory.GetFanCount(), 2u);
    EXPECT_EQ(EdsConfigGroupsRecord(fan_factory, "Fans", 6, {2}), 2);

    CFanCfgUpdateableGroup fans;
    EXPECT_EQ(EdsConfigGroupsRecord(fans, "FanTempSensors", 7, Le16({1})), 1);
    EXPECT_TRUE(log.Contains("Invalid fan param order, FanTempSensors set before Fan"));
    EXPECT_EQ(EdsConfigGroupsRecord(fans, "FanMinDutyCycle", 6, {1}), 1);
    EXPECT_TRUE(log.Contains("No storage allocated for fan updateable parameters"));
    EXPECT_EQ(EdsConfigGroupsText(fans, "FanDecelTime"), std::make_pair(EStatus{0}, std::string()));
    fans.SetFanCount(2);
    EXPECT_EQ(EdsConfigGroupsRecord(fans, "FanMinDutyCycle", 6, {30, 40}), 0);
    fans.SetFanCount(2);
    EXPECT_EQ(fans.GetFanMinDutyCycle(1), 25);
    EXPECT_EQ(fans.GetFanTempSensors(1), 0xFFFF);
    EXPECT_THROW(fans.GetFanDecelTime(2), AssertException);
}

TEST_F(EdsGroupsTest, WrittenGroupsReadBackUnchanged)
{
    {
        CCurrentLoopCfgFactoryGroup group;
        group.SetCount(2);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "IPeak", 8, Le32({12000, 6000})), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "IuScale", 7, Le16({100, 200})), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "CurrentSensorType", 6, {1, 2}), 0);
        CCurrentLoopCfgFactoryGroup fresh;
        fresh.SetCount(2);
        ExpectRoundTrip(group, fresh, "LoopFactory");
    }
    {
        CCurrentLoopCfgUpdateableGroup group;
        group.SetCount(2);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "PwmDeadTime", 7, Le16({80, 120})), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "IPeakPercent", 6, {50, 60}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "TemperatureFault", 6, {120, 130}), 0);
        CCurrentLoopCfgUpdateableGroup fresh;
        fresh.SetCount(2);
        ExpectRoundTrip(group, fresh, "LoopUpdateable");
    }
    {
        CTemperatureSensorCfgGroup group;
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Count", 6, {2}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Id", 6, {3, 4}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "a2", 12, Doubles({0.25, -1.5})), 0);
        CTemperatureSensorCfgGroup fresh;
        ExpectRoundTrip(group, fresh, "Sensors");
        EXPECT_EQ(fresh.GetIds(), (std::vector<std::uint8_t>{3, 4}));
    }
    {
        CTemperatureSensorCfgUpdateableGroup group;
        group.InitFromFactory(2, {3, 4});
        ASSERT_EQ(EdsConfigGroupsRecord(group, "LowFanSpeedTemp", 6, {40, 45}), 0);
        CTemperatureSensorCfgUpdateableGroup fresh;
        fresh.InitFromFactory(2, {3, 4});
        ExpectRoundTrip(group, fresh, "SensorsUpdateable");
    }
    {
        CFanCfgUpdateableGroup group;
        group.SetFanCount(2);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "FanDutyOverSpeedRatio", 7, Le16({30, 31})), 0);
        CFanCfgUpdateableGroup fresh;
        fresh.SetFanCount(2);
        ExpectRoundTrip(group, fresh, "Fans");
    }
    {
        CDigitalIoCfgGroup group(7);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Count", 6, {2}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "HwTypes", 8, Le32({0x80000001, 2})), 0);
        CDigitalIoCfgGroup fresh;
        ExpectRoundTrip(group, fresh, "DigitalIo");
        EXPECT_EQ(fresh.GetDefaultFaultOutput(), 7);
    }
    {
        CAnalogIoCfgGroup group(CAnalogIoCfgGroup::OUTPUTS);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Count", 6, {2}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "CalScale", 12, Doubles({0.1, 0.2})), 0);
        CAnalogIoCfgGroup fresh(CAnalogIoCfgGroup::OUTPUTS);
        ExpectRoundTrip(group, fresh, "AnalogOutput");
    }
    {
        CEEOCfgGroup group;
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Count", 6, {2}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Id", 6, {2, 3}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "ZId", 6, {5, 6}), 0);
        CEEOCfgGroup fresh;
        ExpectRoundTrip(group, fresh, "Eeo");
    }
    {
        CFeedbackCfgGroup group;
        ASSERT_EQ(EdsConfigGroupsRecord(group, "Count", 6, {2}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "CircuitType", 6, {2, 5}), 0);
        ASSERT_EQ(EdsConfigGroupsRecord(group, "ResolverPhaseAdj", 12, Doubles({1.25, -3.0})), 0);
        CFeedbackCfgGroup fresh;
        ExpectRoundTrip(group, fresh, "Feedback");
        EXPECT_EQ(fresh.GetRecord(1).Types, group.GetRecord(1).Types);
    }
}
