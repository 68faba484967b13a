// The recorder's trigger value on a double channel through the real program:
// the channel's conversion takes a 32-bit whole number, so the fraction is
// cut and a value past the 32-bit range is held at its nearest end, never
// wrapped. The trigger level the recorder keeps (the bits of the converted
// double) shows it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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

}  // namespace
