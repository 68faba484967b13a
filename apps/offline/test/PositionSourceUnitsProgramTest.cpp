// Capture, compare and the encoder output show a position taken from a
// feedback channel in that channel's own units, the ones its FB#.P shows,
// and in the axis's units when the source is the axis. A second start of the
// drive answers as the first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "StartedProgramTest.h"

namespace {

using namespace std::chrono_literals;

struct SSourceUnitsCase
{
    const char* source_line;
    const char* keyword;
    // The feedback channel's own position keyword.
    const char* feedback_keyword;
};

// EEO3 sits on the connector of FB1, so it takes FB2.
const std::vector<SSourceUnitsCase> SOURCE_UNITS_CASES = {
    {"CAP1.SOURCE 1", "CAP1.P", "FB1.P"},
    {"CMP1.SOURCE 2", "CMP1.SOURCEVAL", "FB2.P"},
    {"EEO3.SOURCE 2", "EEO3.ZP", "FB2.P"},
};

class PositionSourceUnitsProgramTest : public StartedProgramTest
{
protected:
    void RestartDrive()
    {
        m_client.Close();
        ASSERT_EQ(s_program->Command("stop"), "");
        ASSERT_EQ(s_program->Command("start"), "");
        ASSERT_TRUE(m_client.Connect(s_port, 5s));
    }
    // The units text of a reply ("0.000 [Counts]" gives " [Counts]").
    static std::string Units(const std::string& reply)
    {
        const std::size_t at = reply.find(" [");
        return at == std::string::npos ? std::string() : reply.substr(at);
    }
};

TEST_F(PositionSourceUnitsProgramTest, SourceOnAFeedbackShowsTheFeedbackUnitsAfterEveryStart)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        RestartDrive();
        // The axis's units first, so that the feedback source is a change.
        ASSERT_EQ(Line("CAP1.SOURCE 11"), "");
        const std::string axis_units = Units(Line("CAP1.P"));
        for (const SSourceUnitsCase& c : SOURCE_UNITS_CASES) {
            SCOPED_TRACE(c.source_line);
            ASSERT_EQ(Line(c.source_line), "");
            const std::string feedback_units = Units(Line(c.feedback_keyword));
            EXPECT_EQ(feedback_units, " [Counts]");
            EXPECT_EQ(Units(Line(c.keyword)), feedback_units);
        }
        EXPECT_NE(axis_units, " [Counts]");
    }
}

}  // namespace
