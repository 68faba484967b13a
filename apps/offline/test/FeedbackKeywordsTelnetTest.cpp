// The feedback channels' FB#.* keywords over telnet on a started drive: the
// replies of a representative set, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "CDriveCore.h"
#include "CFeedbackMemorySimulation.h"
#include "CHwInterface.h"
#include "DescribedTelnetDrive.h"
#include "OfflineKeywordSession.h"
#include "ScopedLogCapture.h"

namespace {

constexpr const char* kFeedbackKeywordsTelnetDefaultModel = "VRX7T-OPE-2V03S-A100-0000";

struct LineAndReply
{
    const char* line;
    const char* reply;
};

class FeedbackKeywordsTelnetTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    // The encoder memories answer as in the offline program: an SFD3 with
    // memory version 4 on FB1 (and on FB2, whose circuit does not serve it).
    void SetUp() override
    {
        StartDescribed(kFeedbackKeywordsTelnetDefaultModel, [this](CDriveCore& core) {
            ASSERT_TRUE(m_encoders.Attach(&core.GetHwInterface().GetGeneralPurposeFake()));
        });
    }
    void TearDown() override { StopDescribed(); }

    void ExpectReplies(std::initializer_list<LineAndReply> table)
    {
        for (const LineAndReply& entry : table) {
            SCOPED_TRACE(entry.line);
            EXPECT_EQ(Ask(entry.line), entry.reply);
        }
    }

    offline::CFeedbackMemorySimulation m_encoders;
};

// After start-up: FB1 identified its SFD3; FB2's search found no encoder that
// answers (it leaves out the FPGA's own ideal encoder and the block-model
// feedbacks) and ended without a device, with the channel's fault.
TEST_F(FeedbackKeywordsTelnetTest, IdentityPrintsAndProtectedKeywords)
{
    ExpectReplies({
        {"FB1.SELECT", "-1 (Auto Identify)"},
        {"FB2.SELECT", "-1 (Auto Identify)"},
        {"FB1.SELECT 33", "Error: [0003] Data value is invalid."},
        {"FB1.SELECT", "-1 (Auto Identify)"},
        {"FB1.IDENTIFIED", "45 (SFD3 (Smart Feedback Device Gen 3))"},
        {"FB1.LASTIDENTIFIED", "45 (SFD3 (Smart Feedback Device Gen 3))"},
        {"FB1.INFO", "Type: 45 (SFD3 (Smart Feedback Device Gen 3))\r\nSafety: None\r\n"},
        {"FB1.MEMVER", "0.4"},
        {"FB2.MEMVER", "0.0"},
        {"FB2.IDENTIFIED", "0 (No Feedback Identified)"},
        {"FB2.LASTIDENTIFIED", "1 (No Encoder)"},
        {"FB2.DIAG", "Identification State: 0x0\r\nFault Bits: 0x20000\r\nMotor id data valid: false\r\n"},
        {"FB2.FAULTS", "4215: Failed to set feedback type.\r\n"},
        // The memory's motor was taken whole: no motor-data fault.
        {"FB1.FAULTS", "No faults"},
        {"FB1.SAFETYFILE", "Error: [0002] Data Not Found"},
        {"FB1.SETMULTITURNS 1", "Error: [0103] Invalid feedback type."},
        // Feedback-protected and Maintainer keywords at the lowest role.
        {"FB1.INITCALSINEGAIN", "Error: [0085] Command was not found."},
        {"FB1.CALSINGAIN", "Error: [0085] Command was not found."},
        {"FB1.CMD 6", "Error: [0291] Insufficient privilege."},
        {"FB1.MEMDUMP", "Error: [0291] Insufficient privilege."},
        {"FB1.RID 0x40 2", "Error: [0291] Insufficient privilege."},
        // FB1 is served by the first smart feedback adapter: it has the
        // adapter's monitor keywords.
        {"FB1.MONITOR1.SOURCE", "0 (None)"},
        {"FB3.SELECT", "Error: [0085] Command was not found."},
    });
}

TEST_F(FeedbackKeywordsTelnetTest, LimitsUnitsAndScaledPosition)
{
    ExpectReplies({
        {"FB1.SCALED.P", "0.000 [deg]"},
        {"FB1.SCALED.PIN 0", "Error: [0006] Argument less than minimum."},
        {"FB1.SCALED.POUT 0", "Error: [0006] Argument less than minimum."},
        {"FB1.SCALED.POUT 4294967297", "Error: [0004] Argument greater than maximum."},
        {"FB1.SCALED.LABEL abcdefghijklmnopq", "Error: [0005] Too many characters in command."},
        {"FB1.SCALED.LABEL abcdefghijklmnop", ""},
        {"FB1.SCALED.P", "0.000 [abcdefghijklmnop]"},
        {"FB1.SCALED.DIR", "0 (Positive direction)"},
        {"FB1.POLES 3", "Error: [0013] Data must be even."},
        {"FB1.POLES 512", "Error: [0004] Argument greater than maximum."},
        {"FB1.POLES 0", "Error: [0006] Argument less than minimum."},
        {"FB1.RESKTR 50.001", "Error: [0004] Argument greater than maximum."},
        {"FB1.RESKTR 0.249", "Error: [0006] Argument less than minimum."},
        {"FB1.RESKTR 0.250", ""},
        {"FB1.RESKTR", "0.250"},
        {"FB1.RESREFPHASE", "2.200 [deg]"},
        {"FB1.LINEPITCH", "20000.000 [nm/line]"},
        {"FB1.P", "0 [Counts]"},
        {"FB1.PRES", "4294967296 [Counts/rev]"},
        {"FB1.MECHTYPE 1", ""},
        {"FB1.PRES", "4294967296 [Counts/mm]"},
        {"FB1.FBUSDIR 2", "Error: [0004] Argument greater than maximum."},
        {"FB1.STOREMULTITURN.BITS 9", "Error: [0004] Argument greater than maximum."},
        {"FB1.STOREMULTITURN.ENABLE 1", ""},
        {"FB1.STOREMULTITURN.ENABLE", "1"},
    });
}

// A BiSS-C channel (through its smart feedback adapter) under a rotary motor
// guards its bit counts (the keywords are in use); the axis that makes its motor linear makes the channel linear
// and lifts the guards, and a rotary motor again guards them.
TEST_F(FeedbackKeywordsTelnetTest, MotorTypeOfTheAxisSetsTheBitCountGuards)
{
    const auto in_use = [this](const char* keyword) {
        return Ask(std::string("DRV.HELP ") + keyword).find("[NotInUse]") == std::string::npos;
    };
    ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    ASSERT_EQ(Ask("FB1.SELECT 134"), "");
    EXPECT_EQ(Ask("FB1.MECHTYPE"), "0 (Rotary)");
    EXPECT_TRUE(in_use("FB1.SINGLETURNBITS"));
    EXPECT_TRUE(in_use("FB1.MULTITURNBITS"));
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 1"), "");
    EXPECT_EQ(Ask("FB1.MECHTYPE"), "1 (Linear)");
    EXPECT_FALSE(in_use("FB1.SINGLETURNBITS"));
    EXPECT_FALSE(in_use("FB1.MULTITURNBITS"));
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 0"), "");
    EXPECT_EQ(Ask("FB1.MECHTYPE"), "0 (Rotary)");
    EXPECT_TRUE(in_use("FB1.SINGLETURNBITS"));
    EXPECT_TRUE(in_use("FB1.MULTITURNBITS"));
}

// Selecting No Encoder on the operational drive re-identifies the channel.
TEST_F(FeedbackKeywordsTelnetTest, SelectionReidentifiesTheChannel)
{
    ExpectReplies({
        {"FB1.SELECT 1", ""},
        {"FB1.SELECT", "1 (No Encoder)"},
        {"FB1.IDENTIFIED", "1 (No Encoder)"},
        {"FB1.DIAG", "Identification State: 0x4\r\nFault Bits: 0x0000\r\nMotor id data valid: false\r\n"},
        {"FB1.MEMDUMP", "Error: [0291] Insufficient privilege."},
    });
}

// The raw access keywords at the Maintainer role.
class FeedbackRawAccessTest : public OfflineKeywordSession
{
};

TEST_F(FeedbackRawAccessTest, ArgumentRulesOfCmdAndRid)
{
    ScopedLogCapture log;
    BecomeMaintainer();
    const LineAndReply table[] = {
        {"FB1.CMD 6 1 2000", "Error: [0003] Data value is invalid."},
        {"FB1.CMD 6 1 4 6000", "Error: [0003] Data value is invalid."},
        {"FB1.CMD 6 1 4 10 5", "Error: [0091] Wrong number of arguments for parameter."},
        {"FB1.CMD 6x", "Error: [0003] Data value is invalid."},
        {"FB1.RID abc 2", "Error: [0003] Data value is invalid."},
        {"FB1.RID 1 300", "Error: [0004] Argument greater than maximum."},
        {"FB1.RID 1 x", "Error: [0003] Data value is invalid."},
        {"FB1.RID 1", "Error: [0268] Unexpected number of arguments"},
        {"FB1.RID 0x40 2", "Error: [0054] Unknown Encoder Type."},
        {"FB1.RID 0x40 2 7", "Error: [0054] Unknown Encoder Type."},
    };
    for (const LineAndReply& entry : table) {
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(Value(entry.line), entry.reply);
    }
    EXPECT_TRUE(log.Contains("RID address not in range (abc)"));
}

}  // namespace
