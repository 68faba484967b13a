// The recorder's trigger value through the real program: a double channel's
// conversion takes a 32-bit whole number, an integer channel's a 64-bit one
// (in thousandths on a Float channel), so the fraction is cut and a value
// past that range is held at its nearest end, never wrapped or turned into
// 0; the channel keyword then takes or refuses it as any other value, and an
// integer channel's level is the internal value nearest to the conversion
// that the channel reads as the value written. The trigger level the
// recorder keeps shows it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "StartedProgramTest.h"

namespace {

class RecorderTriggerValueRangeTest : public StartedProgramTest
{
protected:
    // The trigger level as the double it holds on a double channel.
    double TriggerLevel()
    {
        const std::string bits = Line("DRV.MEM CRecorder.trigger_level");
        return std::bit_cast<double>(static_cast<std::int64_t>(std::stoll(bits)));
    }
};

TEST_F(RecorderTriggerValueRangeTest, ADoubleChannelTakesValuesPastThirtyTwoBitsAtTheNearestEnd)
{
    ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), "");
    ASSERT_EQ(Line("REC.TRIGPARAM TF.USERBUFFER 0"), "");
    const struct
    {
        const char* value;
        double level;
    } values[] = {
        {"3000000000", 2147483647.0},
        {"-3000000000", -2147483648.0},
        {"100000000000000000000", 2147483647.0},
        {"-100000000000000000000", -2147483648.0},
        {"2147483647.9", 2147483647.0},
        {"-2147483648.9", -2147483648.0},
        {"-12.7", -12.0},
    };
    for (const auto& [value, level] : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Line(std::string("REC.TRIGVAL ") + value), "");
        EXPECT_EQ(TriggerLevel(), level);
        EXPECT_EQ(Line("REC.TRIGVAL").rfind(value, 0), 0U);
    }

    // A value set before the channel is bound converts the same way.
    ASSERT_EQ(Line("REC.TRIGPARAM 0"), "");
    ASSERT_EQ(Line("REC.TRIGVAL 3000000000"), "");
    ASSERT_EQ(Line("REC.TRIGPARAM TF.USERBUFFER 0"), "");
    EXPECT_EQ(TriggerLevel(), 2147483647.0);
}

// The trigger level on an integer channel: the converted value itself.
TEST_F(RecorderTriggerValueRangeTest, AnIntegerChannelHoldsValuesPastSixtyFourBitsAtTheNearestEnd)
{
    ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), "");
    const std::string above = "Error: [0004] Argument greater than maximum.";
    const std::string below = "Error: [0006] Argument less than minimum.";
    struct SWrite
    {
        const char* value;
        std::string reply;
        const char* level;  // the trigger level after the write; null: the level before it
    };
    const auto expect = [&](const char* channel, std::initializer_list<SWrite> writes) {
        ASSERT_EQ(Line("REC.TRIGPARAM 0"), "");
        ASSERT_EQ(Line("REC.TRIGVAL 0"), "");
        ASSERT_EQ(Line(std::string("REC.TRIGPARAM ") + channel), "");
        std::string level = Line("DRV.MEM CRecorder.trigger_level");
        for (const SWrite& write : writes) {
            SCOPED_TRACE(std::string(channel) + " " + write.value);
            EXPECT_EQ(Line(std::string("REC.TRIGVAL ") + write.value), write.reply);
            if (write.level != nullptr) {
                level = write.level;
            }
            EXPECT_EQ(Line("DRV.MEM CRecorder.trigger_level"), level);
            EXPECT_EQ(Line("REC.TRIGVAL").rfind(write.value, 0), 0U);
        }
    };
    // A Float channel (thousandths of amperes): past the 64-bit range the
    // value is refused as past the channel's bound, and the level stays.
    expect("AXIS1.IL.FB", {
                              {"1", "", "1436"},
                              {"9000000000000000", above, nullptr},
                              {"9300000000000000", above, nullptr},
                              {"-9300000000000000", below, nullptr},
                              {"100000000000000000000", above, nullptr},
                          });
    // A plain integer channel takes every 64-bit value as it is.
    expect("DIN1.STATE", {
                             {"5", "", "5"},
                             {"9200000000000000000", "", "9200000000000000000"},
                             {"9300000000000000000", "", "9223372036854775807"},
                             {"-9300000000000000000", "", "-9223372036854775808"},
                             {"-100000000000000000000", "", "-9223372036854775808"},
                         });
}

// The level on an integer channel is the internal value nearest to the
// conversion that the channel reads as the value written, to the thousandth
// on a Float channel; the fraction past that is still cut.
TEST_F(RecorderTriggerValueRangeTest, AnIntegerChannelsLevelReadsAsTheValueWritten)
{
    ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), "");
    const struct
    {
        const char* channel;
        const char* value;
        const char* level;
    } values[] = {
        {"AXIS1.PL.CMD", "1.005", "1005"},   {"AXIS1.PL.CMD", "-1.005", "-1005"},
        {"AXIS1.PL.CMD", "1.0005", "1000"},  {"AXIS1.IL.FB", "1.005", "1443"},
        {"AXIS1.IL.FB", "1", "1436"},        {"AXIS1.IL.COMMANGLE", "119.998", "21845"},
        {"AXIS1.IL.VCMD", "2.5", "17"},      {"DIN1.STATE", "4.9999999", "5"},
        {"DIN1.STATE", "4.99", "4"},
    };
    for (const auto& [channel, value, level] : values) {
        SCOPED_TRACE(std::string(channel) + " " + value);
        ASSERT_EQ(Line(std::string("REC.TRIGPARAM ") + channel), "");
        EXPECT_EQ(Line(std::string("REC.TRIGVAL ") + value), "");
        EXPECT_EQ(Line("DRV.MEM CRecorder.trigger_level"), level);
    }
}

}  // namespace
