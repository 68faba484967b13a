// End-to-end: what a user tunes in the built-in loop model of axis 1 comes
// back from the flash (DRV.NVSAVE, DRV.NVLOAD) and from the card
// (SD.SAVEPARAM, SD.LOADPARAM on a fresh drive): the gains, the interpolation
// count, the compensation table and the feedback scale's two factors, whose
// pair is taken only with a ratio that AXIS1.PL.KFB holds; and the
// compensation table's modulo value on every axis of every model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "BuildModelStringList.h"
#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

struct SLoopModelExchange
{
    const char* line;
    const char* reply;
};

class LoopModelSavedValuesTest : public FreshProgramTest
{
protected:
    void Expect(std::initializer_list<SLoopModelExchange> exchanges)
    {
        for (const SLoopModelExchange& exchange : exchanges) {
            EXPECT_EQ(Ask(exchange.line), exchange.reply) << exchange.line;
        }
    }

    // A fresh drive in the same program: the flash cleared, the card kept.
    void Restart()
    {
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        FreshProgramTest::Restart();
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(LoopModelSavedValuesTest, TunedValuesComeBackFromFlashAndFromTheCard)
{
    struct SSetting
    {
        const char* write;
        const char* keyword;
        const char* reads;
    };
    const SSetting settings[] = {
        {"AXIS1.VL.KP 0.7", "AXIS1.VL.KP", "0.700000"},
        {"AXIS1.VL.KI 2.5", "AXIS1.VL.KI", "2.500000"},
        {"AXIS1.VL.KFB 0.9", "AXIS1.VL.KFB", "0.900000"},
        {"AXIS1.VL.KVFF 0.8", "AXIS1.VL.KVFF", "0.800000"},
        {"AXIS1.PL.KP 40", "AXIS1.PL.KP", "40.000000"},
        {"AXIS1.PL.KI 3", "AXIS1.PL.KI", "3.000000"},
        {"AXIS1.PL.INTOUTMAX 5000", "AXIS1.PL.INTOUTMAX", "5000.000000"},
        {"AXIS1.PL.FILTER.FREQ 800", "AXIS1.PL.FILTER.FREQ", "800.000000"},
        {"AXIS1.IL.KVFF 0.25", "AXIS1.IL.KVFF", "0.250000"},
        {"AXIS1.IL.KACCFF 0.125", "AXIS1.IL.KACCFF", "0.125000"},
        {"AXIS1.IL.FRICTION 0.5", "AXIS1.IL.FRICTION", "0.500000"},
        {"AXIS1.IL.CMDACC 0.75", "AXIS1.IL.CMDACC", "0.750000"},
        {"AXIS1.IL.RATELIMITU 2", "AXIS1.IL.RATELIMITU", "2.000000"},
        {"AXIS1.VL.INTERPOLATORCOUNT 4", "AXIS1.VL.INTERPOLATORCOUNT", "4"},
        {"AXIS1.IL.COMPTABLE.MIN 10", "AXIS1.IL.COMPTABLE.MIN", "10"},
        {"AXIS1.IL.COMPTABLE.MAX 1000", "AXIS1.IL.COMPTABLE.MAX", "1000"},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE 3", "AXIS1.IL.COMPTABLE.DATA.SIZE", "3"},
        {"AXIS1.IL.COMPTABLE.DATA 2 77", "AXIS1.IL.COMPTABLE.DATA", "[0] 0\r\n[1] 0\r\n[2] 77\r\n"},
    };
    const auto expect_tuned = [&](const char* after) {
        for (const SSetting& setting : settings) {
            EXPECT_EQ(Ask(setting.keyword), setting.reads) << setting.keyword << " after " << after;
        }
    };
    for (const SSetting& setting : settings) {
        ASSERT_EQ(Ask(setting.write), "") << setting.write;
    }
    const std::string listing = Ask("DRV.NVLIST");
    EXPECT_NE(listing.find("\r\nAXIS1.VL.KP 0.700000\r\n"), std::string::npos);
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");

    // The reset brings the model's own values back, the load the saved ones.
    ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    ASSERT_EQ(Ask("AXIS1.VL.KP"), "0.500000");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    expect_tuned("DRV.NVLOAD");
    EXPECT_EQ(Ask("DRV.NVLIST"), listing);

    Restart();
    ASSERT_EQ(Ask("AXIS1.VL.KP"), "0.500000");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    expect_tuned("SD.LOADPARAM");
    EXPECT_EQ(Ask("DRV.NVLIST"), listing);
}

// The compensation table's modulo value, on every axis of every model:
// listed and saved with the table's other settings, so that the table comes
// back with its period from the flash and from the card.
class CompensationTableModuloTest : public LoopModelSavedValuesTest,
                                    public ::testing::WithParamInterface<std::string>
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("model=" + GetParam()), ""); }
};

TEST_P(CompensationTableModuloTest, ModuloValueComesBackOnEveryAxis)
{
    std::vector<std::string> axes = {"AXIS1"};
    if (Ask("AXIS2.IL.COMPTABLE.MODULOVALUE").rfind("Error", 0) != 0) {
        axes.push_back("AXIS2");
    }
    const auto keyword = [](const std::string& axis) { return axis + ".IL.COMPTABLE.MODULOVALUE"; };
    const auto value = [](std::size_t i) { return std::to_string(360000 + i); };
    const auto expect_tuned = [&](const char* after) {
        for (std::size_t i = 0; i < axes.size(); ++i) {
            EXPECT_EQ(Ask(keyword(axes[i])), value(i)) << axes[i] << " after " << after;
        }
    };
    for (std::size_t i = 0; i < axes.size(); ++i) {
        ASSERT_EQ(Ask(axes[i] + ".IL.COMPTABLE.MODULO"), "1 (Enabled)");
        ASSERT_EQ(Ask(keyword(axes[i])), "4294967296");
        ASSERT_EQ(Ask(keyword(axes[i]) + " " + value(i)), "");
    }
    const std::string listing = Ask("DRV.NVLIST");
    for (std::size_t i = 0; i < axes.size(); ++i) {
        EXPECT_NE(listing.find("\r\n" + keyword(axes[i]) + " " + value(i) + "\r\n"), std::string::npos);
    }
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    for (const std::string& axis : axes) {
        ASSERT_EQ(Ask(keyword(axis) + " 5"), "");
    }
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    expect_tuned("DRV.NVLOAD");

    Restart();
    ASSERT_EQ(Ask(keyword("AXIS1")), "4294967296");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    expect_tuned("SD.LOADPARAM");
    EXPECT_EQ(Ask("DRV.NVLIST"), listing);
}

INSTANTIATE_TEST_SUITE_P(Models, CompensationTableModuloTest, ::testing::ValuesIn(BuildModelStringList()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The ratio keyword's range bounds every pair of factors a client sets, one
// factor at a time or through the ratio itself; a pair at either end of the
// range is taken. DRV.HELP shows each factor's range given the other, and a
// refused factor answers with the side of that range it passes.
TEST_F(LoopModelSavedValuesTest, FeedbackScaleTakesOnlyPairsWhoseRatioTheRatioKeywordHolds)
{
    const auto range = [&](const char* factor) {
        const std::string help = Ask(std::string("DRV.HELP ") + factor);
        const std::size_t from = help.find("Minval = ");
        const std::size_t to = help.find("\r\n", help.find("Maxval = "));
        return from == std::string::npos || to == std::string::npos ? help : help.substr(from, to - from);
    };
    EXPECT_EQ(range("AXIS1.PL.KFB.PIN"), "Minval = -2147483\r\nMaxval = 2147483");
    EXPECT_EQ(range("AXIS1.PL.KFB.POUT"), "Minval = 1\r\nMaxval = 2147483647");
    Expect({
        {"AXIS1.PL.KFB.PIN 2147483647", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.PL.KFB.PIN 2147484", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.PL.KFB.PIN -2147484", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB.PIN 2147483", ""},
        {"AXIS1.PL.KFB.PIN -2147483", ""},
        {"AXIS1.PL.KFB.PIN 1", ""},
        {"AXIS1.PL.KFB.POUT 3", ""},
        {"AXIS1.PL.KFB.PIN 2147483647", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.PL.KFB.PIN -2147483648", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB.PIN", "1"},
    });
    EXPECT_EQ(range("AXIS1.PL.KFB.PIN"), "Minval = -6442450\r\nMaxval = 6442450");
    Expect({
        {"AXIS1.PL.KFB.POUT 1000", ""},
        {"AXIS1.PL.KFB.PIN 2147483647", ""},
        {"AXIS1.PL.KFB", "2147483.647000"},
    });
    EXPECT_EQ(range("AXIS1.PL.KFB.PIN"), "Minval = -2147483648\r\nMaxval = 2147483647");
    EXPECT_EQ(range("AXIS1.PL.KFB.POUT"), "Minval = 1000\r\nMaxval = 2147483647");
    Expect({
        // A denominator too small for the ratio is below its minimum.
        {"AXIS1.PL.KFB.POUT 999", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB.PIN -2147483648", ""},
        {"AXIS1.PL.KFB", "-2147483.648000"},
        {"AXIS1.PL.KFB.POUT 999", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB.POUT", "1000"},
        // The factors' own limits still come first.
        {"AXIS1.PL.KFB.POUT 0", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB.POUT 2147483648", "Error: [0004] Argument greater than maximum."},
        // Both factors at their largest, then the smallest denominator.
        {"AXIS1.PL.KFB.POUT 2147483647", ""},
        {"AXIS1.PL.KFB.PIN 2147483647", ""},
        {"AXIS1.PL.KFB.POUT 1", "Error: [0006] Argument less than minimum."},
        {"AXIS1.PL.KFB 1000.123456", ""},
        {"AXIS1.PL.KFB.PIN", "1000123456"},
        {"AXIS1.PL.KFB.POUT", "1000000"},
    });
}

// Every ratio of the ratio keyword's range is taken: where its fraction of
// ten million parts leaves the factors' limits, they take the nearest ratio
// they hold, which reads back as the value written wherever a ratio that
// near exists. The pair comes back from the card on a fresh drive.
TEST_F(LoopModelSavedValuesTest, FeedbackRatioOfManyDecimalsTakesTheNearestPair)
{
    struct SRatio
    {
        const char* write;
        const char* reads;
        const char* pin;
        const char* pout;
        bool reload;  // also through the card on a fresh drive
    };
    const SRatio ratios[] = {
        {"3000.000001", "3000.000001", "2147481001", "715827", true},
        {"-1500.0000001", "-1500.000000", "-1500", "1", false},
        {"1000.1234567", "1000.123457", "959021383", "958903", false},
        {"-1000.1234567", "-1000.123457", "-959021383", "958903", true},
        {"214.7483649", "214.748365", "1220017888", "5681151", false},
        {"123456.789012", "123456.789012", "267407405", "2166", false},
        {"-98765.4321987", "-98765.432199", "-1427555557", "14454", true},
        {"65535.9999999", "65536.000000", "65536", "1", false},
        // Both ends of the range, and just inside them.
        {"2147483.647", "2147483.647000", "2147483647", "1000", false},
        {"2147483.6469999", "2147483.647000", "2147483647", "1000", true},
        {"-2147483.648", "-2147483.648000", "-2147483648", "1000", false},
        {"-2147483.6479999", "-2147483.648000", "-268435456", "125", false},
        // Near the top the factors hold no ratio nearer than a thousandth's
        // fraction: the nearest is kept.
        {"2147483.5002", "2147483.500000", "4294967", "2", false},
        // Tiny ratios fit the factors as they are.
        {"0.0000009", "0.000001", "9", "10000000", false},
        {"-0.000001234567", "-0.000001", "-12", "10000000", true},
        {"0.12345678912345", "0.123457", "1234567", "10000000", false},
    };
    for (const SRatio& ratio : ratios) {
        SCOPED_TRACE(ratio.write);
        const auto expect_ratio = [&](const char* after) {
            EXPECT_EQ(Ask("AXIS1.PL.KFB"), ratio.reads) << after;
            EXPECT_EQ(Ask("AXIS1.PL.KFB.PIN"), ratio.pin) << after;
            EXPECT_EQ(Ask("AXIS1.PL.KFB.POUT"), ratio.pout) << after;
        };
        ASSERT_EQ(Ask(std::string("AXIS1.PL.KFB ") + ratio.write), "");
        expect_ratio("the write");
        if (ratio.reload) {
            ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
            Restart();
            EXPECT_EQ(Ask("SD.LOADPARAM"), "");
            expect_ratio("SD.LOADPARAM");
        }
    }
}

// A parameter file of the earlier form saves the ratio itself, not the
// factors: a ratio whose fraction leaves the factors' limits loads as the
// nearest pair.
TEST_F(LoopModelSavedValuesTest, AnEarlierFilesRatioLoadsAsTheNearestPair)
{
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::filesystem::path file = m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx";
    std::string text = ScopedSdRoot::Read(file);
    for (const char* factor : {"AXIS1.PL.KFB.PIN ", "AXIS1.PL.KFB.POUT "}) {
        const std::size_t at = text.find(std::string("\n") + factor);
        ASSERT_NE(at, std::string::npos) << factor;
        text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    const std::size_t end = text.find('\n', text.find("\nAXIS1.")) + 1;
    const std::string line_end = text.compare(end - 2, 2, "\r\n") == 0 ? "\r\n" : "\n";
    text.insert(end, "AXIS1.PL.KFB 3000.000001" + line_end);
    ScopedSdRoot::Write(file, text);
    Restart();
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("AXIS1.PL.KFB"), "3000.000001");
    EXPECT_EQ(Ask("AXIS1.PL.KFB.PIN"), "2147481001");
    EXPECT_EQ(Ask("AXIS1.PL.KFB.POUT"), "715827");
}

// Pairs whose ratio the ratio keyword shows only rounded (or as 0), whose
// numerator a fresh drive's denominator 1 would refuse, and at the lower
// end of the range: each comes back as it was set.
TEST_F(LoopModelSavedValuesTest, FeedbackScalePairsComeBackFromFlashAndFromTheCard)
{
    struct SPair
    {
        const char* pin;
        const char* pout;
        const char* ratio;
    };
    const SPair pairs[] = {
        {"1", "2147483647", "0.000000"},
        {"1", "3", "0.333333"},
        {"6000000", "3", "2000000.000000"},
        {"-2147483648", "1000", "-2147483.648000"},
    };
    for (const SPair& pair : pairs) {
        SCOPED_TRACE(std::string(pair.pin) + "/" + pair.pout);
        const auto expect_pair = [&](const char* after) {
            EXPECT_EQ(Ask("AXIS1.PL.KFB.PIN"), pair.pin) << after;
            EXPECT_EQ(Ask("AXIS1.PL.KFB.POUT"), pair.pout) << after;
            EXPECT_EQ(Ask("AXIS1.PL.KFB"), pair.ratio) << after;
        };
        ASSERT_EQ(Ask("AXIS1.PL.KFB 1"), "");
        ASSERT_EQ(Ask(std::string("AXIS1.PL.KFB.POUT ") + pair.pout), "");
        ASSERT_EQ(Ask(std::string("AXIS1.PL.KFB.PIN ") + pair.pin), "");
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask("AXIS1.PL.KFB 5"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        expect_pair("DRV.NVLOAD");
        Restart();
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        expect_pair("SD.LOADPARAM");
    }
}

}  // namespace
