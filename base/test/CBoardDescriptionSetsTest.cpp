// The control board's factory description and the two FPGA descriptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CControlFactoryParams.h"
#include "CControlFpgaParams.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CPowerFpgaParams.h"
#include "CollectingReply.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"

namespace {

// The record names of a written description, in file order.
class CNameRecorder : public CParameterFileReader::CCallbackBase
{
public:
    EStatus OnParameter(const char* name, std::uint8_t, std::uint32_t, const std::uint8_t*) override
    {
        names.emplace_back(name);
        return 0;
    }
    bool Has(const std::string& name) const
    {
        for (const auto& n : names) {
            if (n == name) return true;
        }
        return false;
    }
    std::vector<std::string> names;
};

CNameRecorder WrittenNames(CControlFactoryParams& params)
{
    CParameterFileWriter writer;
    EXPECT_EQ(writer.WriteHeader(1), 0);
    EXPECT_EQ(params.WriteFactoryDescription(writer), 0);
    const std::uint8_t end = CParameterFileWriter::END_BYTE;
    EXPECT_EQ(writer.AppendBytes(&end, 1), 0);
    EXPECT_EQ(writer.AppendChecksum(), 0);
    CNameRecorder recorder;
    EXPECT_EQ(CParameterFileReader().ParseBuffer(writer.GetData(), writer.GetSize(), recorder), 0);
    return recorder;
}

TEST(ControlFactoryParamsTest, RecordsAreCheckedAndDispatched)
{
    ScopedLogCapture log;
    CControlFactoryParams params;
    struct SCase
    {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint8_t> data;
        EStatus status;
    };
    const SCase cases[] = {
        {"AxisCount", ParamType::U8, {3}, 4},
        {"PushbuttonCount", ParamType::U8, {0}, 6},
        {"Fan", ParamType::U16, {1, 0}, 1},
        {"Unknown.Group", ParamType::U8, {1}, 0},
        {"CustomerCode", ParamType::U8, {7}, 0},
        {"Fan", ParamType::U8, {2}, 0},
        {"DigitalIo.Count", ParamType::U8, {1}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(params.SetFromRecord(c.name, c.type, static_cast<std::uint16_t>(c.data.size()), c.data.data()),
                  c.status);
    }
    EXPECT_TRUE(log.Contains("Invalid Fan count: type = 7, byte_count = 2"));
    EXPECT_TRUE(log.Contains("Unknown Parameter Unknown.Group, type = 6 length = 1"));
    EXPECT_EQ(params.GetAxisCount(), 1);
    EXPECT_EQ(params.GetCustomerCode(), 7);
    EXPECT_EQ(params.Fans().GetCount(), 2u);
    EXPECT_EQ(params.DigitalIo().GetCount(), 1u);
    EXPECT_EQ(params.Feedback().GetCount(), 5u);
    EXPECT_EQ(params.Feedback().GetRecord(2).TypesSupported, 0xBE000717C0307C02ULL);
}

TEST(ControlFactoryParamsTest, WrittenDescriptionFollowsTheSettings)
{
    CControlFactoryParams params;
    CNameRecorder names = WrittenNames(params);
    EXPECT_EQ(names.names.front(), "MACAddress");
    EXPECT_FALSE(names.Has("MAC"));
    EXPECT_TRUE(names.Has("BrakeType"));
    EXPECT_FALSE(names.Has("Fan"));
    // The customer code is kept right behind the hardware revision.
    for (std::size_t i = 0; i + 1 < names.names.size(); ++i) {
        if (names.names[i] == "HardwareRevision") {
            EXPECT_EQ(names.names[i + 1], "CustomerCode");
        }
    }

    const std::uint8_t no_brakes = 0;
    const std::uint8_t one_fan = 1;
    ASSERT_EQ(params.SetFromRecord("BrakeCount", ParamType::U8, 1, &no_brakes), 0);
    ASSERT_EQ(params.SetFromRecord("Fan", ParamType::U8, 1, &one_fan), 0);
    names = WrittenNames(params);
    EXPECT_FALSE(names.Has("BrakeType"));
    EXPECT_FALSE(names.Has("BrakeInvertPwm"));
    EXPECT_TRUE(names.Has("Fan"));
    EXPECT_TRUE(names.Has("FanTempSensors"));

    CollectingReply reply;
    EXPECT_EQ(params.AccessByText({"MAC", {}}, reply), 0);
    params.ForgetFormerMacItem();
    EXPECT_FALSE(params.HasFormerMacItem());
    EXPECT_EQ(params.AccessByText({"MAC", {}}, reply), 2);
    EXPECT_EQ(params.AccessByText({"AxisCount", {"2"}}, reply), 0);
    EXPECT_EQ(params.GetAxisCount(), 2);
}

TEST(FpgaParamsTest, OwnRecordsOfTheFpgaDescriptions)
{
    ScopedLogCapture log;
    CControlFpgaParams control;
    const std::uint8_t eight[8] = {};
    EXPECT_EQ(control.SetFromRecord("FBSEL", ParamType::U64, 8, eight), 1);
    EXPECT_TRUE(control.GetFeedbackSelection().empty());
    EXPECT_TRUE(log.Contains("Invalid FBSEL, type = 9 length = 8, array size = 0"));
    const std::uint8_t one = 1;
    ASSERT_EQ(control.SetFromRecord("FB#", ParamType::U8, 1, &one), 0);
    const std::uint8_t mask[8] = {2, 0, 0, 0, 0, 0, 0, 0xFE};
    EXPECT_EQ(control.SetFromRecord("FBSEL", ParamType::U64, 8, mask), 0);
    EXPECT_EQ(control.GetFeedbackSelection(), (std::vector<std::uint64_t>{0xFE00000000000002ULL}));

    const std::string long_top(63, 'x');
    EXPECT_EQ(control.SetFromRecord("TOP", ParamType::String, 64, reinterpret_cast<const std::uint8_t*>(
                                                                      (long_top + "yy").c_str())),
              1);
    EXPECT_STREQ(control.GetTopName(), "top_chip");
    EXPECT_EQ(control.SetFromRecord("TOP", ParamType::String, 63, reinterpret_cast<const std::uint8_t*>(long_top.c_str())),
              0);
    EXPECT_EQ(std::string(control.GetTopName()), long_top);
    EXPECT_EQ(control.SetFromRecord("TYPE", ParamType::U8, 1, &one), 1);

    CPowerFpgaParams power;
    EXPECT_EQ(power.GetType(), 27);
    EXPECT_EQ(power.SetFromRecord("ADCTHRESH0", ParamType::U8, 7, eight), 1);
    const std::uint8_t thresholds[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(power.SetFromRecord("ADCTHRESH0", ParamType::U8, 8, thresholds), 0);
    EXPECT_EQ(power.GetAdcThresholds0(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(power.SetFromRecord("ARCH", ParamType::String, 1, eight), 0);
}

}  // namespace
