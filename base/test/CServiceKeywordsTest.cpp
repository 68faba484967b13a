#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "ServiceTestSupport.h"

using svctest::CPlainKeyword;
using svctest::ServiceFixture;

namespace {

const std::string SERVICE_KEYWORDS_PROMPT = "\r\n-->";

std::string ServiceKeywordsError(int code)
{
    char head[32];
    std::snprintf(head, sizeof(head), "Error: [%04d] ", code);
    return head + std::string(CStatusMessage::GetText(static_cast<EStatus>(code))) + SERVICE_KEYWORDS_PROMPT;
}

class CServiceKeywordsTest : public ::testing::Test, public ServiceFixture
{
protected:
    CServiceKeywordsTest()
    {
        CDebugVariable::Reset();
        CDebugVariable::EnableRegistration();
        CDebugVariable::Register("CTest", "counter", &counter, CDebugVariable::TYPE_S32);
        CDebugVariable::Register("CTest", "small", &small, CDebugVariable::TYPE_U8);
        CDebugVariable::Register("CTest", "ratio", &ratio, CDebugVariable::TYPE_DBL);
        CDebugVariable::Register("CTest", "gain", &gain, CDebugVariable::TYPE_FLT);
    }
    ~CServiceKeywordsTest() override { CDebugVariable::Reset(); }

    alignas(8) std::int32_t counter = -7;
    alignas(8) std::uint8_t small = 200;
    double ratio = 0.5;
    alignas(8) float gain = 2.0F;
};

TEST_F(CServiceKeywordsTest, NvChecksumIsCrc16CcittFalse)
{
    auto* nv = Add(new CPlainKeyword(1001, "TEST.NVTEXT", ATT_STRING | ATT_NV));
    nv->SetDataType(DataType::Text);
    nv->SetTextValue("123456789");
    Generate();
    EXPECT_EQ(Line("DRV.NVCHECK"), std::to_string(0x29B1) + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.NVCHECK 1"), ServiceKeywordsError(7));
}

TEST_F(CServiceKeywordsTest, NvChecksumFollowsTheNameOrder)
{
    auto run = [](bool reversed) {
        ServiceFixture f;
        auto add = [&f](std::uint16_t id, const char* name, std::uint64_t v) {
            auto* k = f.Add(new CPlainKeyword(id, name, ATT_INT16 | ATT_NV));
            k->SetDataType(DataType::S16);
            k->value = v;
        };
        if (reversed) {
            add(1001, "TEST.B", 0x1234);
            add(1002, "TEST.A", 0x0042);
        } else {
            add(1001, "TEST.A", 0x0042);
            add(1002, "TEST.B", 0x1234);
        }
        f.Generate();
        return f.Line("DRV.NVCHECK");
    };
    EXPECT_EQ(run(false), run(true));
}

TEST_F(CServiceKeywordsTest, DifVarListsChangedNvValues)
{
    auto* a = Add(new CPlainKeyword(1001, "TEST.A", ATT_INT32 | ATT_SIGNED | ATT_NV));
    a->SetDataType(DataType::S32);
    a->value = 5;
    a->default_value = 3;
    auto* b = Add(new CPlainKeyword(1002, "TEST.B", ATT_INT32 | ATT_SIGNED | ATT_NV | ATT_FLOAT));
    b->SetDataType(DataType::S32);
    b->value = 1500;
    b->default_value = 1500;
    auto* unknown = Add(new CPlainKeyword(1003, "TEST.C", ATT_INT32 | ATT_NV));
    unknown->SetDataType(DataType::None);
    auto* d = Add(new CPlainKeyword(1004, "TEST.D", ATT_INT32 | ATT_SIGNED | ATT_NV));
    d->SetDataType(DataType::S32);
    d->value = 7;
    Generate();
    // A keyword that cannot be shown ends the listing with its status, after
    // the lines already written.
    EXPECT_EQ(Line("DRV.DIFVAR"), "TEST.A 5 (3)\r\n" + ServiceKeywordsError(59));
    unknown->SetDataType(DataType::U32);
    EXPECT_EQ(Line("DRV.DIFVAR"), "TEST.A 5 (3)\r\nTEST.D 7 (0)\r\n" + SERVICE_KEYWORDS_PROMPT);
}

TEST_F(CServiceKeywordsTest, ConfigConflictsAndBlockedKeywords)
{
    auto* k = Add(new CPlainKeyword(1001, "TEST.IO", ATT_INT32));
    k->SetConfigConflictFunction([] { return true; });
    k->SetConfigConflictCallback([] { return CConfigConflictReasons{{"TEST.OTHER", 11, 2}, {"TEST.X", 25, -1}}; });
    Generate();
    EXPECT_EQ(Line("DRV.CONFIGCONFLICTS"),
              "TEST.IO#2, TEST.OTHER, [011] Value of index 2 of TEST.IO out of index range of TEST.OTHER\r\n"
              "TEST.IO, TEST.X, [025] Error\r\n" +
                  SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.BLOCKEDCMDS"), SERVICE_KEYWORDS_PROMPT);
}

TEST_F(CServiceKeywordsTest, FeedbackPasswordShowsAndHidesKeywords)
{
    auto* k = Add(new CPlainKeyword(1001, "TEST.FB", ATT_INT32 | ATT_FEEDBACK_PASSWORD));
    (void)k;
    Generate();
    EXPECT_EQ(Line("DRV.PWDFB pkcar8570"), ServiceKeywordsError(291));
    role = 1;
    EXPECT_EQ(Line("DRV.PWDFB"), "Password protection active!" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("TEST.FB"), ServiceKeywordsError(85));
    EXPECT_EQ(Line("DRV.PWDFB wrong"), ServiceKeywordsError(364));
    EXPECT_EQ(Line("DRV.PWDFB PKCAR8570"), ServiceKeywordsError(364));
    EXPECT_EQ(Line("DRV.PWDFB pkcar8570"), "Password protection deactivated!" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("TEST.FB"), "0" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.PWDFB"), "Password protection not active!" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.PWDFB lock"), "Password protection activated!" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("TEST.FB"), ServiceKeywordsError(85));
}

TEST_F(CServiceKeywordsTest, SecretWordsComeFromSettings)
{
    ::setenv(CService::PWDFB_WORD_SETTING, "other-word", 1);
    ::setenv(CService::CRASH_WORD_SETTING, "boom", 1);
    ServiceFixture f;
    ::unsetenv(CService::PWDFB_WORD_SETTING);
    ::unsetenv(CService::CRASH_WORD_SETTING);
    f.Generate();
    f.role = 1;
    EXPECT_EQ(f.Line("DRV.PWDFB pkcar8570"), ServiceKeywordsError(364));
    EXPECT_EQ(f.Line("DRV.PWDFB other-word"), "Password protection deactivated!" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(f.Line("DRV.CRASH 2 plovek"), ServiceKeywordsError(93));
    EXPECT_EQ(f.Line("DRV.CRASH 2 boom"), SERVICE_KEYWORDS_PROMPT);
}

TEST_F(CServiceKeywordsTest, CrashTestChecksSyntaxWordAndMode)
{
    Generate();
    EXPECT_EQ(Line("DRV.CRASH 2 plovek"), ServiceKeywordsError(291));
    role = 1;
    const struct
    {
        const char* line;
        std::string reply;
    } cases[] = {
        {"DRV.CRASH 2 plovek", SERVICE_KEYWORDS_PROMPT},
        {"DRV.CRASH 17 plovek  ", SERVICE_KEYWORDS_PROMPT},
        {"DRV.CRASH 2 wrong", ServiceKeywordsError(93)},
        {"DRV.CRASH 2", ServiceKeywordsError(91)},
        {"DRV.CRASH x plovek", ServiceKeywordsError(91)},
        {"DRV.CRASH 2 plo-vek", ServiceKeywordsError(91)},
        {"DRV.CRASH", ServiceKeywordsError(273)},
        {"DRV.CRASH 99 plovek", ServiceKeywordsError(86)},
        {"DRV.CRASH 4 plovek", ServiceKeywordsError(86)},  // would never return
        {"DRV.CRASH 5 plovek", ServiceKeywordsError(3)},   // watchdog counter not registered
        {"DRV.CRASH 2 plovek01234567890123456789012345678901234", ServiceKeywordsError(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), c.reply);
    }
    // A registered watchdog counter would only make the thread spin: refused.
    std::uint32_t watchdog = 0;
    std::uint32_t fast_watchdog = 0;
    CDebugVariable::Register("CWatchdog", "watchdog_1kHz_counter", &watchdog, CDebugVariable::TYPE_U32);
    CDebugVariable::Register("CWatchdog", "watchdog_4kHz_counter", &fast_watchdog, CDebugVariable::TYPE_U32);
    EXPECT_EQ(Line("DRV.CRASH 6 plovek"), ServiceKeywordsError(86));
    EXPECT_EQ(Line("DRV.CRASH 5 plovek"), ServiceKeywordsError(86));

    EXPECT_THROW(Line("DRV.CRASH 16 plovek"), std::runtime_error);
    try {
        Line("DRV.CRASH 017 plovek");  // octal 15
        ADD_FAILURE() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CService");
        EXPECT_EQ(e.GetLine(), 1143);
    }
}

TEST_F(CServiceKeywordsTest, MemoryKeywordRegisteredVariablesOnly)
{
    Generate();
    // Reading a registered variable needs no role.
    EXPECT_EQ(Line("DRV.MEM CTest.counter"), "-7" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEM CTest.small"), "200" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEM CTest.ratio"), "0.500000" + SERVICE_KEYWORDS_PROMPT);
    // Writes need the role, the floating ones included.
    EXPECT_EQ(Line("DRV.MEM CTest.counter 5"), ServiceKeywordsError(291));
    EXPECT_EQ(Line("DRV.MEM CTest.ratio 1.25"), ServiceKeywordsError(291));
    EXPECT_EQ(Line("DRV.MEM CTest.gain 3.5"), ServiceKeywordsError(291));
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(gain, 2.0F);
    role = 2;
    EXPECT_EQ(Line("DRV.MEM CTest.counter 5"), ServiceKeywordsError(291));
    role = 1;
    EXPECT_EQ(Line("DRV.MEM CTest.counter 5"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(Line("DRV.MEM CTest.ratio 1.25"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(ratio, 1.25);
    EXPECT_EQ(Line("DRV.MEM CTest.gain 3.5"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(gain, 3.5F);
    EXPECT_EQ(Line("DRV.MEM CTest.gain"), "3.500000" + SERVICE_KEYWORDS_PROMPT);

    const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(&counter));
    const struct
    {
        std::string line;
        int status;
    } refused[] = {
        {"DRV.MEM " + address + ".S32", 145},          // numeric address
        {"DRV.MEM " + address + ".S32 1", 145},
        {"DRV.MEM CTest.counter.1", 145},              // past the variable
        {"DRV.MEM CTest.counter.-1", 145},             // before it
        {"DRV.MEM CTest.counter.65535", 145},
        {"DRV.MEM CTest.small.0.U32", 145},            // wider than the variable
        {"DRV.MEM CTest.small.0.XYZ", 145},            // no type: fails the alignment test
        {"DRV.MEM CTest.nothing", 145},
        {"DRV.MEM counter", 146},
        {"DRV.MEM CTest.counter 1 2", 91},
        {"DRV.MEM CTest.counter abc", 3},
        {"DRV.MEM", 91},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), ServiceKeywordsError(c.status));
    }
    EXPECT_EQ(counter, 5);
    // A narrower view inside the variable stays allowed.
    EXPECT_EQ(Line("DRV.MEM CTest.counter.0.U8"), "5" + SERVICE_KEYWORDS_PROMPT);
}

TEST_F(CServiceKeywordsTest, MemoryAddressAndData)
{
    Generate();
    EXPECT_EQ(Line("DRV.MEMDATA 3"), ServiceKeywordsError(291));
    role = 1;
    EXPECT_EQ(Line("DRV.MEMDATA 3"), ServiceKeywordsError(146));  // nothing selected
    EXPECT_EQ(Line("DRV.MEMADDR CTest.counter"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEMADDR"), "CTest.counter" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEMDATA"), "-7" + SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEMDATA 0x10"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(counter, 16);
    EXPECT_EQ(Line("DRV.MEMDATA x"), ServiceKeywordsError(146));
    EXPECT_EQ(Line("DRV.MEMADDR 4096.U8"), ServiceKeywordsError(145));
    EXPECT_EQ(Line("DRV.MEMADDR CTest.counter.2"), ServiceKeywordsError(145));
    EXPECT_EQ(Line("DRV.MEMADDR " + std::string(50, 'a')), ServiceKeywordsError(5));
    EXPECT_EQ(Line("DRV.MEMADDR CTest"), ServiceKeywordsError(146));
    EXPECT_EQ(Line("DRV.MEMADDR"), "CTest.counter" + SERVICE_KEYWORDS_PROMPT);  // unchanged by the refusals
    EXPECT_EQ(Line("DRV.MEMADDR CTest.ratio"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(Line("DRV.MEMDATA 0.25"), SERVICE_KEYWORDS_PROMPT);
    EXPECT_EQ(ratio, 0.25);
    EXPECT_EQ(Line("DRV.MEMDATA"), "0.250000" + SERVICE_KEYWORDS_PROMPT);
    // A text that names no type refuses and leaves nothing selected.
    EXPECT_EQ(Line("DRV.MEMADDR CTest.small.0.XYZ"), ServiceKeywordsError(145));
    EXPECT_EQ(Line("DRV.MEMDATA"), ServiceKeywordsError(146));
    EXPECT_EQ(Line("DRV.MEMDATA 1"), ServiceKeywordsError(146));
    EXPECT_EQ(ratio, 0.25);
    role = 0;
    EXPECT_EQ(Line("DRV.MEMDATA 1"), ServiceKeywordsError(291));
    EXPECT_EQ(ratio, 0.25);
}

}  // namespace
