#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "CChallengeKey.h"
#include "CodeShowingDisplay.h"
#include "CInfoCommand.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"

using svctest::CArrayKeyword;
using svctest::CCollectingCharBuf;
using svctest::CPlainKeyword;
using svctest::ServiceFixture;

namespace {

const std::string SERVICE_PROMPT = "\r\n-->";

std::string ServiceError(int code, const std::string& text)
{
    char head[32];
    std::snprintf(head, sizeof(head), "Error: [%04d] ", code);
    return head + text + SERVICE_PROMPT;
}

class CServiceTest : public ::testing::Test, public ServiceFixture
{
protected:
    CServiceTest()
    {
        integer = Add(new CPlainKeyword(1001, "TEST.INT", ATT_INT32 | ATT_SIGNED));
        unsigned_int = Add(new CPlainKeyword(1002, "TEST.UINT", ATT_INT32));
        fixed = Add(new CPlainKeyword(1003, "TEST.FLOAT", ATT_INT32 | ATT_SIGNED | ATT_FLOAT));
        text = Add(new CPlainKeyword(1004, "TEST.TEXT", ATT_STRING));
        maintainer = Add(new CPlainKeyword(1005, "TEST.MAINT", ATT_INT32 | ATT_MAINTAINER));
        superuser = Add(new CPlainKeyword(1006, "TEST.SUPER", ATT_INT32 | ATT_SUPERUSER));
        production = Add(new CPlainKeyword(1007, "TEST.PROD", ATT_INT32 | ATT_PRODUCTION));
        admin_only = Add(new CPlainKeyword(1008, "TEST.ADMIN", ATT_INT32 | ATT_ADMIN_ONLY));
        hidden = Add(new CPlainKeyword(1009, "TEST.HIDDEN", ATT_INT32 | ATT_HIDDEN));
        feedback = Add(new CPlainKeyword(1010, "TEST.FBPWD", ATT_INT32 | ATT_FEEDBACK_PASSWORD));
        array = Add(new CArrayKeyword(1011, "TEST.ARRAY"));
        Generate();
    }

    CPlainKeyword* integer;
    CPlainKeyword* unsigned_int;
    CPlainKeyword* fixed;
    CPlainKeyword* text;
    CPlainKeyword* maintainer;
    CPlainKeyword* superuser;
    CPlainKeyword* production;
    CPlainKeyword* admin_only;
    CPlainKeyword* hidden;
    CPlainKeyword* feedback;
    CArrayKeyword* array;
};

TEST_F(CServiceTest, KeywordLookupIgnoresCaseButNeedsTheFirstColumn)
{
    integer->value = 7;
    EXPECT_EQ(Line("test.int"), "7" + SERVICE_PROMPT);
    EXPECT_EQ(Line("TeSt.InT"), "7" + SERVICE_PROMPT);
    EXPECT_NE(Line("drv.list").find("DRV.LIST\r\n"), std::string::npos);
    EXPECT_EQ(Line(" DRV.LIST"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line("TEST.NOSUCH"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line(std::string(65, 'A')), ServiceError(85, "Command was not found."));
    // A trailing blank or several blanks before a value are separators only.
    EXPECT_EQ(Line("TEST.INT   12 "), SERVICE_PROMPT);
    EXPECT_EQ(integer->value, 12U);
}

// Names whose punctuation sorts between upper- and lower-case letters, and a
// name of the longest length that is still looked up.
TEST_F(CServiceTest, LookupFindsPunctuationAndTheLongestNameInAnyCase)
{
    const std::string longest = "TEST.LONG." + std::string(54, 'X');
    Add(new CPlainKeyword(1030, "TEST.A_B", ATT_INT32))->value = 1;
    Add(new CPlainKeyword(1031, "TEST.AZB", ATT_INT32))->value = 2;
    Add(new CPlainKeyword(1032, "TEST.A[B", ATT_INT32))->value = 3;
    Add(new CPlainKeyword(1033, longest.c_str(), ATT_INT32))->value = 4;
    // Bytes next to the letters and beyond ASCII keep their case.
    Add(new CPlainKeyword(1034, "TEST.A@B", ATT_INT32))->value = 5;
    Add(new CPlainKeyword(1035, "TEST.\xC1Z", ATT_INT32))->value = 6;
    Generate();
    for (const auto& [line, reply] : {std::pair<std::string, std::string>{"test.a_b", "1"}, {"Test.aZb", "2"},
                                      {"test.a[b", "3"}, {"test.long." + std::string(54, 'x'), "4"},
                                      {"TEST.A{B", ""}, {"test.long." + std::string(55, 'x'), ""},
                                      {"test.a@b", "5"}, {"test.a`b", ""}, {"test.\xC1z", "6"}, {"test.\xE1z", ""}}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Line(line), reply.empty() ? ServiceError(85, "Command was not found.") : reply + SERVICE_PROMPT);
    }
}

TEST_F(CServiceTest, EmptyLinesAndChannels)
{
    EXPECT_EQ(Line(""), SERVICE_PROMPT);
    EXPECT_EQ(Line("", 9), SERVICE_PROMPT);
    EXPECT_EQ(Line("", 1), ServiceError(85, "Command was not found."));
    // Channel 1 runs with the forwarding requester.
    Line("TEST.INT 3", 1);
    EXPECT_EQ(integer->last_requester, CmdRequester::Forwarded);
    Line("TEST.INT 4", 0);
    EXPECT_EQ(integer->last_requester, CmdRequester::Interpreter);
    // Channel 2 executes but its output is discarded.
    EXPECT_EQ(Line("TEST.INT 5", 2), "");
    EXPECT_EQ(integer->value, 5U);
    EXPECT_EQ(Line("TEST.INT", 2), "");
}

TEST_F(CServiceTest, ArgumentCounts)
{
    EXPECT_EQ(Line("TEST.INT 1 2"), ServiceError(91, "Wrong number of arguments for parameter."));
    EXPECT_EQ(Line("DRV.LIST a b c d e f"), ServiceError(91, "Wrong number of arguments for parameter."));
    // Five arguments separated by several blanks each reach an info keyword.
    Add(new CInfoCommandWithArguments<int>(
        1020, "TEST.ECHO", nullptr,
        [](int*, CCharBuf& b, std::uint16_t n, const char* const* a) {
            b << n;
            for (std::uint16_t i = 0; i < n; ++i) {
                b << "|" << a[i];
            }
            return EStatus{0};
        },
        0, 5));
    Generate();
    EXPECT_EQ(Line("TEST.ECHO  a   B  c    d e"), "5|a|B|c|d|e" + SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.ECHO a b c d e f"), ServiceError(91, "Wrong number of arguments for parameter."));
    EXPECT_EQ(Line("DRV.ERRORLIST x"), ServiceError(291, "Insufficient privilege."));
}

TEST_F(CServiceTest, ValueConversion)
{
    struct Case
    {
        const char* line;
        std::string reply;
        CPlainKeyword* keyword;
        std::uint64_t stored;
    };
    const Case cases[] = {
        {"TEST.FLOAT 1.5", SERVICE_PROMPT, nullptr, 1500},
        {"TEST.FLOAT 2", SERVICE_PROMPT, nullptr, 2000},
        {"TEST.FLOAT -0.005", SERVICE_PROMPT, nullptr, static_cast<std::uint64_t>(-5)},
        {"TEST.FLOAT 1.2345", ServiceError(360, "More than three digits after decimal point."), nullptr, 0},
        {"TEST.INT 1.5", ServiceError(90, "No float allowed."), nullptr, 0},
        {"TEST.INT abc", ServiceError(86, "Wrong argument for parameter."), nullptr, 0},
        {"TEST.INT -", ServiceError(86, "Wrong argument for parameter."), nullptr, 0},
        {"TEST.INT 0x1F", SERVICE_PROMPT, nullptr, 31},
        {"TEST.INT -12", SERVICE_PROMPT, nullptr, static_cast<std::uint64_t>(-12)},
        {"TEST.UINT -1", ServiceError(89, CStatusMessage::GetText(89)), nullptr, 0},
        {"TEST.INT 99999999999999999999", ServiceError(9, "Argument is out of data-range."), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        CPlainKeyword* keyword = line.rfind("TEST.FLOAT", 0) == 0 ? fixed : line.rfind("TEST.UINT", 0) == 0 ? unsigned_int : integer;
        keyword->value = 0xDEAD;
        EXPECT_EQ(Line(line), c.reply);
        EXPECT_EQ(keyword->value, c.reply == SERVICE_PROMPT ? c.stored : 0xDEADU);
    }
}

TEST_F(CServiceTest, ReadsPrintByAttributes)
{
    fixed->value = static_cast<std::uint64_t>(-1250);
    EXPECT_EQ(Line("TEST.FLOAT"), "-1.250" + SERVICE_PROMPT);
    fixed->value = 5;
    EXPECT_EQ(Line("TEST.FLOAT"), "0.005" + SERVICE_PROMPT);
    text->SetTextValue("hello");
    EXPECT_EQ(Line("TEST.TEXT"), "hello" + SERVICE_PROMPT);

    EXPECT_EQ(FixedPoint3ToString32(0), "0.000");
    EXPECT_EQ(FixedPoint3ToString32(-5), "-0.005");
    EXPECT_EQ(FixedPoint3ToString32(123456), "123.456");
    EXPECT_EQ(FixedPoint3ToString32(-2147483647 - 1), "-2147483.648");
}

TEST_F(CServiceTest, TextKeywordTakesTheRestOfTheLine)
{
    EXPECT_EQ(Line("TEST.TEXT  abc def"), SERVICE_PROMPT);
    EXPECT_EQ(text->TextValue(), " abc def");
}

TEST_F(CServiceTest, RolesDecideWhatExists)
{
    role = 0;
    EXPECT_EQ(Line("TEST.MAINT"), ServiceError(291, "Insufficient privilege."));
    EXPECT_EQ(Line("TEST.SUPER"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line("TEST.PROD"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line("TEST.HIDDEN"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line("TEST.FBPWD"), ServiceError(85, "Command was not found."));
    role = 1;
    EXPECT_EQ(Line("TEST.MAINT 4"), SERVICE_PROMPT);
    EXPECT_EQ(maintainer->value, 4U);
    EXPECT_EQ(Line("TEST.SUPER"), ServiceError(85, "Command was not found."));
    role = 3;
    EXPECT_EQ(Line("TEST.SUPER"), "0" + SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.PROD"), "0" + SERVICE_PROMPT);
}

TEST_F(CServiceTest, AdminOnlyKeywordsAreListedOnlyForTheAdminButRunForAnyone)
{
    role = 3;
    admin = false;
    EXPECT_EQ(Line("DRV.LIST TEST.A").find("TEST.ADMIN"), std::string::npos);
    EXPECT_EQ(Line("TEST.ADMIN 5"), SERVICE_PROMPT);
    EXPECT_EQ(admin_only->value, 5U);
    admin = true;
    EXPECT_NE(Line("DRV.LIST TEST.A").find("TEST.ADMIN\r\n"), std::string::npos);
}

TEST_F(CServiceTest, ListingFollowsPrefixAndVisibility)
{
    EXPECT_EQ(Line("DRV.LIST drv.h"), "DRV.HELP\r\nDRV.HELPALL\r\n" + SERVICE_PROMPT);
    const std::string all = Line("DRV.LIST");
    EXPECT_EQ(all.find("TEST.MAINT"), std::string::npos);
    EXPECT_EQ(all.find("TEST.HIDDEN"), std::string::npos);
    EXPECT_EQ(all.find("REC.TRIGPRMLIST"), std::string::npos);
    EXPECT_EQ(all.find("DRV.MEM\r\n"), std::string::npos);  // unlisted
    EXPECT_LT(all.find("DRV.BLOCKEDCMDS"), all.find("DRV.LIST"));
    role = 1;
    EXPECT_NE(Line("DRV.LIST TEST.M").find("TEST.MAINT\r\n"), std::string::npos);
    EXPECT_NE(Line("DRV.HIDDENLIST").find("TEST.HIDDEN\r\n"), std::string::npos);
}

TEST_F(CServiceTest, HiddenAliasRunsTheRecordableList)
{
    EXPECT_EQ(Line("REC.TRIGPRMLIST"), SERVICE_PROMPT);
    EXPECT_EQ(Line("rec.recprmlist x"), ServiceError(91, "Wrong number of arguments for parameter."));
}

TEST_F(CServiceTest, ArrayReadsAndWrites)
{
    EXPECT_EQ(Line("TEST.ARRAY"), "[1] 10\r\n[2] -20\r\n[3] 30\r\n" + SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.ARRAY 2"), "-20" + SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.ARRAY 2 7  8"), SERVICE_PROMPT);
    EXPECT_EQ(array->values[1], 7);
    EXPECT_EQ(array->values[2], 8);
    EXPECT_EQ(Line("TEST.ARRAY 3 1 2 3"), ServiceError(60, CStatusMessage::GetText(60)));
    EXPECT_EQ(array->values[2], 8);
    EXPECT_EQ(Line("TEST.ARRAY x"), ServiceError(60, CStatusMessage::GetText(60)));
    EXPECT_EQ(Line("TEST.ARRAY 1 1.5"), ServiceError(90, "No float allowed."));
}

TEST_F(CServiceTest, HeldReplyWaitsForTheLastLine)
{
    integer->value = 1;
    Line("TEST.INT", 0, true);
    EXPECT_EQ(buffer.Flushes(), 0);
    EXPECT_EQ(std::string(buffer.GetText()), "1" + SERVICE_PROMPT);
    message.Set("TEST.INT", 0, 8, &buffer, false);
    service.ExecuteLine(&message, 1);
    EXPECT_EQ(buffer.Sent(), "1" + SERVICE_PROMPT + "1" + SERVICE_PROMPT);
}

TEST_F(CServiceTest, MissingMessageIsLoggedAndAnswered)
{
    service.ExecuteLine(nullptr, 1);  // no sender, nothing to answer into
    EXPECT_EQ(service.GetMonitorCountdown(), CService::MONITOR_IDLE);
}

TEST_F(CServiceTest, ParameterFileStepsWithOwnContext)
{
    CService::CommandContext context;
    CCommandRequest request;
    context.SetLine("test.int 42");
    ASSERT_EQ(service.ParseLine(request, context), 0);
    ASSERT_EQ(service.CheckAccessAndDispatch(request, 11, context), 0);
    EXPECT_EQ(integer->value, 42U);
    EXPECT_EQ(request.id, 0);

    CService::CommandContext unknown;
    CCommandRequest request2;
    unknown.SetLine("");
    EXPECT_EQ(service.ParseLine(request2, unknown), 85);
    EXPECT_EQ(service.CheckAccessAndDispatch(request2, 0, unknown), CmdStatus::TooManyCharacters);
}

TEST_F(CServiceTest, ErrorListAndHelp)
{
    role = 1;
    const std::string list = Line("DRV.ERRORLIST");
    EXPECT_NE(list.find("Error: [0001] Unknown Fault!\r\n"), std::string::npos);
    EXPECT_NE(list.find("Error: [0147] Error\r\n"), std::string::npos);
    EXPECT_NE(list.find("Error: [0380] "), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t p = list.find("\r\n"); p != std::string::npos; p = list.find("\r\n", p + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 380U + 1U);  // and the line end before the prompt

    EXPECT_EQ(Line("DRV.HELP"), ServiceError(85, "Command was not found."));
    EXPECT_EQ(Line("DRV.HELP TEST.INT /NOENUM"), ServiceError(86, "Wrong argument for parameter."));
    fixed->value = 1500;
    fixed->default_value = 250;
    EXPECT_EQ(Line("DRV.HELP test.float"),
              "Help for: TEST.FLOAT [Float] [ReadWrite]\r\nDefault = 0.250\r\nActual value = 1.500" + SERVICE_PROMPT);
    EXPECT_EQ(Line("DRV.HELP TEST.ARRAY 4"), ServiceError(60, CStatusMessage::GetText(60)));
    EXPECT_EQ(Line("DRV.HELP TEST.ARRAY 2"),
              "Help for: TEST.ARRAY [Array] [ReadWrite]\r\nItem type = Integer\r\nIndex range = [1 to 3]\r\nIndex = "
              "2\r\nActual value = -20" +
                  SERVICE_PROMPT);
    role = 0;
    EXPECT_EQ(Line("DRV.HELP TEST.MAINT"), ServiceError(291, "Insufficient privilege."));
    EXPECT_EQ(Line("DRV.HELPALL").find("TEST.MAINT"), std::string::npos);
}

TEST_F(CServiceTest, ReadFormatBelongsToTheChannelBuffer)
{
    integer->value = 255;
    EXPECT_EQ(Line("DRV.READFORMAT 16"), SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.INT"), "0xFF" + SERVICE_PROMPT);
    EXPECT_EQ(Line("DRV.READFORMAT"), "0x10" + SERVICE_PROMPT);
    // Info keywords print in decimal whatever the channel's format.
    EXPECT_NE(Line("DRV.CONFIGCONFLICTLIST").find("[019] "), std::string::npos);
    EXPECT_EQ(Line("DRV.READFORMAT 12"), ServiceError(3, CStatusMessage::GetText(3)));
    EXPECT_EQ(Line("DRV.READFORMAT 10"), SERVICE_PROMPT);
    EXPECT_EQ(Line("TEST.INT"), "255" + SERVICE_PROMPT);
}

TEST_F(CServiceTest, TuningAndKeywordListsForOtherComponents)
{
    auto* tuning = Add(new CPlainKeyword(1012, "AXIS#.TUNE", ATT_INT32 | ATT_TUNING, 1));
    Add(new CPlainKeyword(1012, "AXIS#.TUNE", ATT_INT32 | ATT_TUNING, 2));
    Generate();
    (void)tuning;
    CCollectingCharBuf out;
    EXPECT_EQ(service.PrintTuningParameters(out, 2), 0);
    EXPECT_EQ(std::string(out.GetText()), "AXIS2.TUNE\r\n");
    out.Reset();
    service.PrintKeywordList({{1001, 1}, {1005, 1}, {1012, 1}}, out);
    EXPECT_EQ(std::string(out.GetText()), "TEST.INT\r\nAXIS1.TUNE\r\n");
    out.Reset();
    out.SetNumberFormat(CCharBuf::kModeHex);
    service.PrintBufferCapacity(out);
    EXPECT_EQ(std::string(out.GetText()), "telnet capacity: 4096\r\n");
    EXPECT_EQ(out.GetSignedMode(), CCharBuf::kModeHex);
}

TEST_F(CServiceTest, CommandTimeoutIsReportedForItsAxis)
{
    service.OnThreadMonitor(2, CId(2), 1001);
    EXPECT_FALSE(service.CheckCommandTimeout(CId(1)));
    EXPECT_TRUE(service.CheckCommandTimeout(CId(2)));
    service.OnThreadMonitor(1, CId(2), 1001);
    EXPECT_FALSE(service.CheckCommandTimeout(CId(2)));
}

}  // namespace

#include "CDriveUserManager.h"
#include "SimulatedFlash.h"
#include "UserTestSupport.h"

namespace {

TEST(CServiceUserManagerTest, AdminLoginListsAdminOnlyKeywords)
{
    SimulatedFlash flash;
    UserMgmt::CDriveUserManager users(flash.Driver(), UserTest::FixedSerialNumber());
    users.LoadUserData();
    CCommandList list;
    CService service;
    service.SetCommandList(&list);
    service.SetUserManager(&users);
    auto* keyword = new CPlainKeyword(1001, "TEST.ADMIN", ATT_INT32 | ATT_ADMIN_ONLY);
    list.RegisterCommand(keyword);
    list.RegisterCommand(new CPlainKeyword(1002, "TEST.MAINT", ATT_INT32 | ATT_MAINTAINER));
    service.GenerateKeywords();

    CService::CommandContext context;
    auto run = [&](const char* line) {
        CCommandRequest request;
        context.SetLine(line);
        EStatus status = service.ParseLine(request, context);
        return status != 0 ? status : service.CheckAccessAndDispatch(request, 1, context);
    };
    EXPECT_FALSE(service.IsListed(keyword->GetFlags()));
    EXPECT_EQ(run("TEST.MAINT 3"), 291);
    ASSERT_EQ(users.Login("admin 0-0000-00000"), 0);
    EXPECT_TRUE(service.IsListed(keyword->GetFlags()));
    EXPECT_EQ(run("TEST.ADMIN 3"), 0);
    EXPECT_EQ(keyword->value, 3U);
    service.SetUserManager(nullptr);
    EXPECT_FALSE(service.IsListed(keyword->GetFlags()));
}

}  // namespace

namespace {

// Lines through the interpreter on channel 0 with the drive's user manager
// and its keywords, over a fresh simulated flash.
class CServiceUsersTest : public UserTest::ChallengeKeyTest
{
protected:
    void SetUp() override
    {
        ChallengeKeyTest::SetUp();
        CStatusMessage::BuildTable();
        m_users = std::make_unique<UserMgmt::CDriveUserManager>(m_flash.Driver(), UserTest::FixedSerialNumber());
        m_users->LoadUserData();
        m_users->SetDisplay(&m_display);
        m_service.SetCommandList(&m_list);
        m_service.SetUserManager(m_users.get());
        m_service.RegisterCommands(m_list);
        m_users->RegisterCommands(m_list);
        m_service.GenerateKeywords();
    }
    void TearDown() override
    {
        m_service.SetUserManager(nullptr);
        ChallengeKeyTest::TearDown();
    }

    std::string Line(const std::string& line)
    {
        m_buffer.Reset();
        m_message.Set(line.c_str(), 0, line.size(), &m_buffer, false);
        m_service.ExecuteLine(&m_message, 1);
        return m_buffer.Sent() + m_buffer.GetText();
    }

    // The reply without its prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = Line(line);
        if (reply.size() >= SERVICE_PROMPT.size() && reply.compare(reply.size() - SERVICE_PROMPT.size(), SERVICE_PROMPT.size(), SERVICE_PROMPT) == 0) {
            reply.resize(reply.size() - SERVICE_PROMPT.size());
        }
        return reply;
    }

    ScopedLogCapture m_log;
    CodeShowingDisplay m_display;
    SimulatedFlash m_flash;
    std::unique_ptr<UserMgmt::CDriveUserManager> m_users;
    CCommandList m_list;
    CService m_service;
    CCollectingCharBuf m_buffer{32768};
    CMessageServiceObject m_message{};
};

TEST_F(CServiceUsersTest, LoginWithTheSerialAndNoClearPasswordsInTheUserFile)
{
    EXPECT_EQ(Line("DRV.LOGIN admin wrong-password"), ServiceError(52, "Access denied."));
    EXPECT_TRUE(m_log.Contains("Security: Login failure[1] for [admin]"));
    EXPECT_EQ(Value("DRV.LOGIN"), "none");

    EXPECT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), SERVICE_PROMPT);
    EXPECT_EQ(Value("DRV.LOGIN"), "admin");

    EXPECT_EQ(Line("DRV.ADDUSER operator1 first-secret"), SERVICE_PROMPT);
    EXPECT_EQ(Line("DRV.ADDUSER operator2 second-secret"), SERVICE_PROMPT);
    const std::vector<std::uint8_t> file = m_flash.ReadFile("AuthCtrlUser");
    EXPECT_EQ(file.size(), 512U);
    const std::string bytes(file.begin(), file.end());
    const std::string dump = Value("DRV.DUMPUSERDATA");
    for (const char* secret : {"first-secret", "second-secret", "0-0000-00000"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(bytes.find(secret), std::string::npos);
        EXPECT_EQ(m_flash.Bytes().find(secret), std::string::npos);
        EXPECT_EQ(dump.find(secret), std::string::npos);
    }
    for (const std::string& line : m_log.Lines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    // One line per user: name, blank, "$5$", an 8-character salt, "$" and the digest.
    std::size_t start = 0;
    int users = 0;
    while (start <= dump.size()) {
        const std::size_t end = std::min(dump.find("\r\n", start), dump.size());
        const std::string entry = dump.substr(start, end - start);
        SCOPED_TRACE(entry);
        const std::size_t blank = entry.find(' ');
        ASSERT_NE(blank, std::string::npos);
        EXPECT_EQ(entry.compare(blank + 1, 3, "$5$"), 0);
        EXPECT_EQ(entry.find('$', blank + 4), blank + 12);
        EXPECT_GT(entry.size(), blank + 13);
        ++users;
        start = end + 2;
    }
    EXPECT_EQ(users, 3);
}

TEST_F(CServiceUsersTest, SuperUserChallengeCodeRaisesTheRoleOnce)
{
    ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), SERVICE_PROMPT);
    EXPECT_EQ(Line("DRV.PWDSUPERUSER"), ServiceError(291, "Insufficient privilege."));
    ASSERT_EQ(Line("DRV.PWDROOT"), SERVICE_PROMPT);
    ASSERT_EQ(Line("DRV.PWDROOT " + m_display.Code()), SERVICE_PROMPT);
    EXPECT_EQ(Value("DRV.LOGIN"), "admin [Maintainer]");

    const std::string challenge = Value("DRV.PWDSUPERUSER");
    ASSERT_EQ(challenge.size(), 344U) << challenge;
    EXPECT_EQ(challenge.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    const std::string code = s_keys->Decrypt(challenge);
    ASSERT_EQ(code.size(), 12U);
    EXPECT_EQ(Line("DRV.PWDSUPERUSER " + code), SERVICE_PROMPT);
    EXPECT_EQ(Value("DRV.LOGIN"), "admin [Maintainer] [Production] [SuperUser]");

    // Back to Maintainer: the code already used does not raise the role again.
    ASSERT_EQ(Line("DRV.PWDROOT"), SERVICE_PROMPT);
    ASSERT_EQ(Line("DRV.PWDROOT " + m_display.Code()), SERVICE_PROMPT);
    EXPECT_EQ(Line("DRV.PWDSUPERUSER " + code), SERVICE_PROMPT);
    EXPECT_EQ(Value("DRV.LOGIN"), "admin [Maintainer]");
}

}  // namespace
