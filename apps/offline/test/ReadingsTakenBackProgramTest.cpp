// Values a user writes read back as written and stay so, through the real
// program: keywords whose user and internal values are doubles, and the PWM
// duty cycle, whose register holds fewer steps than its readings, and the
// motion task fields in several unit modes; each value
// written, read, written back and read again, and the saved ones through
// three cards loaded in fresh drives; the user home offset in fine user
// units; and a feedback's scaled offset and view, which a ratio change
// leaves within the bounds the offset shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

// A value of a keyword in a unit mode: the lines that select the mode, the
// value written and the reading it must give.
struct SReadingsTakenBackCase
{
    std::vector<std::string> select;
    std::string keyword;
    std::string value;
    std::string reading;
};

// `count` thousandths from `first`, `step` apart, as a user writes them.
std::vector<std::string> ReadingsTakenBackThousandths(long long first, int count, long long step = 1)
{
    std::vector<std::string> values;
    for (long long thousandths = first; thousandths < first + count * step; thousandths += step) {
        const long long magnitude = thousandths < 0 ? -thousandths : thousandths;
        char text[32];
        std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "", magnitude / 1000,
                      magnitude % 1000);
        values.emplace_back(text);
    }
    return values;
}

class ReadingsTakenBackProgramTest : public FreshProgramTest
{
protected:
    void Select(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
    }

    // The value and the reading it gives are each taken back as themselves.
    void WriteAndWriteBack(const std::string& keyword, const std::string& value, const std::string& reading)
    {
        SCOPED_TRACE(keyword + " " + value);
        ASSERT_EQ(Ask(keyword + " " + value), "");
        EXPECT_EQ(Ask(keyword), reading);
        const std::string number = reading.substr(0, reading.find(' '));
        ASSERT_EQ(Ask(keyword + " " + number), "");
        EXPECT_EQ(Ask(keyword), reading);
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// The position loop's integrator threshold and the block models' velocity
// feed-forward and feedback offset hold doubles in internal units. A value reads as the nearest one an internal value
// reads as (in deg/s an internal step is 1.34 thousandths: 10354.772 reads
// .773), and a reading is taken back as itself: .773 written back read .774
// before. The saved ones come back unchanged from three cards in fresh drives.
TEST_F(ReadingsTakenBackProgramTest, DoubleKeywordsTakeBackWhatTheyRead)
{
    const std::vector<std::string> linear = {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.VLINEAR 1"};
    const std::vector<SReadingsTakenBackCase> cases = {
        {{"AXIS1.UNIT.VROTARY 2"}, "AXIS1.PL.KITHRESH", "10354.772", "10354.773000 [deg/s]"},
        {{"AXIS1.UNIT.VROTARY 2"}, "AXIS1.PL.KITHRESH", "7976.315", "7976.315000 [deg/s]"},
        {{"AXIS1.UNIT.VROTARY 0"}, "AXIS1.PL.KITHRESH", "7780.944", "7780.944000 [rpm]"},
        {linear, "AXIS1.PL.KITHRESH", "8000.011", "8000.011000 [mm/s]"},
    };
    for (const SReadingsTakenBackCase& c : cases) {
        SCOPED_TRACE(c.select.back() + ", " + c.value);
        ASSERT_NO_FATAL_FAILURE(Select(c.select));
        ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack(c.keyword, c.value, c.reading));
        for (int card = 1; card <= 3; ++card) {
            SCOPED_TRACE("card " + std::to_string(card));
            ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
            ASSERT_NO_FATAL_FAILURE(Restart());
            ASSERT_EQ(Ask("SD.LOADPARAM"), "");
            EXPECT_EQ(Ask(c.keyword), c.reading);
        }
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    }

    // Runs of consecutive thousandths: each reads within an internal step
    // of itself, and its reading is taken back unchanged.
    const struct
    {
        std::string select;
        std::string keyword;
        long long first;
    } runs[] = {
        {"AXIS1.UNIT.VROTARY 2", "AXIS1.PL.KITHRESH", 10354700},
        {"AXIS1.UNIT.VROTARY 2", "AXIS1.VL.TFFF", 7976300},
        {"AXIS1.UNIT.VROTARY 2", "AXIS1.VL.FB.TFOFFSET", -7976300},
        {"AXIS1.UNIT.VROTARY 0", "AXIS1.VL.TFFF", 7780900},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.select + ", " + run.keyword);
        ASSERT_NO_FATAL_FAILURE(Select({run.select}));
        for (const std::string& value : ReadingsTakenBackThousandths(run.first, 60)) {
            SCOPED_TRACE(value);
            ASSERT_EQ(Ask(run.keyword + " " + value), "");
            const std::string reading = Ask(run.keyword);
            const std::string number = reading.substr(0, reading.find(' '));
            EXPECT_NEAR(std::stod(number), std::stod(value), 0.0015);
            ASSERT_EQ(Ask(run.keyword + " " + number), "");
            EXPECT_EQ(Ask(run.keyword), reading);
        }
    }
}

// Each thousandth of a percent that some register value reads as is stored
// as that register value: 1 % read 0.997 %, written back 0.994 %.
TEST_F(ReadingsTakenBackProgramTest, PwmDutyCycleTakesBackWhatItReads)
{
    ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack("PWM1.DUTYCYCLE", "1", "1.000 [%]"));
    ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack("PWM1.DUTYCYCLE", "100", "100.000 [%]"));
    ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack("PWM1.DUTYCYCLE", "0", "0.000 [%]"));
    // A register step is 3.05 thousandths: a run of thousandths reads each
    // reachable one as written and the others as the step below.
    for (const std::string& value : ReadingsTakenBackThousandths(49900, 360)) {
        SCOPED_TRACE(value);
        ASSERT_EQ(Ask("PWM1.DUTYCYCLE " + value), "");
        const std::string reading = Ask("PWM1.DUTYCYCLE");
        const std::string number = reading.substr(0, reading.find(' '));
        EXPECT_LE(std::stod(number), std::stod(value));
        ASSERT_EQ(Ask("PWM1.DUTYCYCLE " + number), "");
        EXPECT_EQ(Ask("PWM1.DUTYCYCLE"), reading);
    }
}

// The user home offset in user units of 2^32 - 1 a turn, where a count is
// about one user unit: a large offset converted to counts may list as the
// count beside the written value (-7510437795600864.256 written back listed
// -7510437795600865.280, and each card lost a count more). The offset that
// lists as the written value is stored, so a reading is taken back as itself,
// also from three cards in fresh drives.
TEST_F(ReadingsTakenBackProgramTest, HomeUserOffsetTakesBackWhatItReads)
{
    const std::string keyword = "AXIS1.HOME.OFFSETUSER";
    const std::vector<std::string> fine = {"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1",
                                           "AXIS1.HOME.OFFSETUSERLIMIT 9007199252643840.000"};
    ASSERT_NO_FATAL_FAILURE(Select(fine));
    ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack(keyword, "-7510437795600863.455", "-7510437795600864.256 [PIN/POUT]"));
    for (int card = 1; card <= 3; ++card) {
        SCOPED_TRACE("card " + std::to_string(card));
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Ask(keyword), "-7510437795600864.256 [PIN/POUT]");
    }

    // Offsets across the range, a little over a count apart: each reading
    // is taken back unchanged.
    for (const long long first : {-9007199252643840000LL, -7510437795600863455LL, 4503599627370496123LL}) {
        for (const std::string& value : ReadingsTakenBackThousandths(first, 40, 1000333)) {
            SCOPED_TRACE(value);
            ASSERT_EQ(Ask(keyword + " " + value), "");
            const std::string reading = Ask(keyword);
            const std::string number = reading.substr(0, reading.find(' '));
            ASSERT_EQ(Ask(keyword + " " + number), "");
            EXPECT_EQ(Ask(keyword), reading);
        }
    }
}

// An offset taken under one ratio of a feedback's scaled view lies past the
// limits of a coarser one, where its reading left the 64-bit range and showed
// as the most negative number: the ratio change holds it at the new limits,
// which the offset and the view then read, and which are taken back. An
// offset within the new limits stays. The ratio comes back from the card.
TEST_F(ReadingsTakenBackProgramTest, ScaledFeedbackOffsetStaysWithinItsLimitsAcrossARatioChange)
{
    const std::string bound = "9007199252643840.000";
    const struct
    {
        std::string channel;
        std::vector<std::string> lines;
        std::string reading;
    } cases[] = {
        {"FB1", {"OFFSET 1000", "PIN 4294967295", "POUT 1"}, bound},
        {"FB1", {"OFFSET -1000", "PIN 4294967295", "POUT 1"}, "-" + bound},
        {"FB2", {"PIN 1", "OFFSET 2097152", "PIN 4294967295", "POUT 1"}, bound},
        {"FB1", {"OFFSET 1000", "PIN 720"}, "2000.000"},
    };
    for (const auto& c : cases) {
        const std::string prefix = c.channel + ".SCALED.";
        SCOPED_TRACE(prefix + c.lines.front());
        for (const std::string& line : c.lines) {
            ASSERT_EQ(Ask(prefix + line), "") << line;
        }
        EXPECT_EQ(Ask(prefix + "OFFSET"), c.reading + " [deg]");
        EXPECT_EQ(Ask(prefix + "P"), c.reading + " [deg]");
        if (c.reading.ends_with(bound)) {
            const std::string help = Ask("DRV.HELP " + prefix + "OFFSET");
            EXPECT_NE(help.find("\r\nMinval = -" + bound + "\r\nMaxval = " + bound + "\r\n"), std::string::npos)
                << help;
        }
        ASSERT_EQ(Ask(prefix + "OFFSET " + c.reading), "");
        EXPECT_EQ(Ask(prefix + "OFFSET"), c.reading + " [deg]");
        for (const std::string line : {"PIN 360", "POUT 4294967296", "OFFSET 0"}) {
            ASSERT_EQ(Ask(prefix + line), "") << line;
        }
    }

    for (const std::string line : {"FB1.SCALED.OFFSET 1000", "FB1.SCALED.PIN 4294967295", "FB1.SCALED.POUT 1"}) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("FB1.SCALED.PIN"), "4294967295");
    EXPECT_EQ(Ask("FB1.SCALED.POUT"), "1");
    EXPECT_EQ(Ask("FB1.SCALED.OFFSET"), "0.000 [deg]");
}

}  // namespace

// Motion task fields, elements of array keywords, in several unit modes: a
// value reads as the nearest one an internal value reads as (an acceleration
// of 1000 rpm/s is 1000.017, the internal step being that coarse), and each
// reading is taken back as itself (4459.086 deg/s read .087 written back
// before). Each mode's fields come back unchanged from three cards loaded in
// fresh drives; a task's velocity is written first, a task without one being
// left out of the card.
TEST_F(ReadingsTakenBackProgramTest, MotionTaskFieldsTakeBackWhatTheyRead)
{
    const struct
    {
        std::vector<std::string> select;
        std::vector<SReadingsTakenBackCase> fields;
    } modes[] = {
        {{"AXIS1.UNIT.VROTARY 0"},
         {
             {{}, "AXIS1.MT.V 1", "1000", "1000.000 [rpm]"},
             {{}, "AXIS1.MT.ACC 1", "1000", "1000.017 [rpm/s]"},
             {{}, "AXIS1.MT.P 1", "-12345.678", "-12345.678 [Counts16Bit]"},
             {{}, "AXIS1.MT.TNEXT 1", "250", "250 [ms]"},
         }},
        {{"AXIS1.UNIT.VROTARY 2", "AXIS1.UNIT.ACCROTARY 2"},
         {
             {{}, "AXIS1.MT.V 2", "4459.085", "4459.086 [deg/s]"},
             {{}, "AXIS1.MT.V 3", "7952.056", "7952.057 [deg/s]"},
         }},
        {{"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.ACCROTARY 3", "AXIS1.UNIT.PIN 3",
          "AXIS1.UNIT.POUT 7"},
         {
             {{}, "AXIS1.MT.V 4", "100", "100.000 [(PIN/POUT)/s]"},
             {{}, "AXIS1.MT.ACC 4", "4686.234", "4686.235 [(PIN/POUT)/s^2]"},
             {{}, "AXIS1.MT.DEC 4", "8174.426", "8174.427 [(PIN/POUT)/s^2]"},
             {{}, "AXIS1.MT.P 4", "1234.567", "1234.567 [PIN/POUT]"},
         }},
    };
    for (const auto& [select, fields] : modes) {
        SCOPED_TRACE(select.back());
        ASSERT_NO_FATAL_FAILURE(Select(select));
        for (const SReadingsTakenBackCase& field : fields) {
            ASSERT_NO_FATAL_FAILURE(WriteAndWriteBack(field.keyword, field.value, field.reading));
        }
        for (int card = 1; card <= 3; ++card) {
            SCOPED_TRACE("card " + std::to_string(card));
            ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
            ASSERT_NO_FATAL_FAILURE(Restart());
            ASSERT_EQ(Ask("SD.LOADPARAM"), "");
            for (const SReadingsTakenBackCase& field : fields) {
                EXPECT_EQ(Ask(field.keyword), field.reading);
            }
        }
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    }
}
