#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CChallengeKey.h"
#include "CodeShowingDisplay.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CUserVariableCollection.h"
#include "CollectingReply.h"
#include "OperationalNotifier.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "UserTestSupport.h"

using UserMgmt::CDriveUserManager;

namespace {

struct Reply
{
    EStatus status;
    std::string text;
    bool operator==(const Reply&) const = default;
};

void PrintTo(const Reply& reply, std::ostream* out)
{
    *out << reply.status << " \"" << reply.text << "\"";
}

class UserKeywordsTest : public UserTest::ChallengeKeyTest
{
protected:
    void SetUp() override
    {
        ChallengeKeyTest::SetUp();
        m_manager = std::make_unique<CDriveUserManager>(m_flash.Driver(), UserTest::FixedSerialNumber());
        m_manager->LoadUserData();
        m_manager->SetDisplay(&m_display);
        m_manager->RegisterCommands(m_list);
    }

    CCommand& Keyword(const char* name)
    {
        const auto found = m_list.FindCommand(name);
        EXPECT_TRUE(found.HasValue()) << name;
        return *found.Value();
    }

    Reply Read(const char* name, std::vector<const char*> arguments = {})
    {
        CollectingReply output;
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        request.output = &output;
        request.value = arguments.size();
        request.data = arguments.empty() ? nullptr : arguments.data();
        const EStatus status = Keyword(name).Execute(request);
        return {status, output.Text()};
    }

    EStatus Write(const char* name, const std::string& text)
    {
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.SetText(text.c_str());
        return Keyword(name).Execute(request);
    }

    ScopedLogCapture m_log;
    CodeShowingDisplay m_display;
    SimulatedFlash m_flash;
    CCommandList m_list;
    std::unique_ptr<CDriveUserManager> m_manager;
};

TEST_F(UserKeywordsTest, AccessBitsAndTimeOutsForTheInterpreter)
{
    const struct
    {
        const char* name;
        std::uint16_t id;
        std::uint64_t flags;
        std::uint8_t timeout;
    } cases[] = {
        {"DRV.ADDUSER", 225, ATT_ADMIN_ONLY | ATT_STRING | ATT_WRITEONLY, 0},
        {"DRV.DELUSER", 226, ATT_ADMIN_ONLY | ATT_STRING, 0},
        {"DRV.SETUSERPWD", 227, ATT_STRING, 0},
        {"DRV.LISTUSERS", 228, ATT_ADMIN_ONLY | ATT_INFO, 0},
        {"DRV.DUMPUSERDATA", 229, ATT_ADMIN_ONLY | ATT_INFO, 0},
        {"DRV.LOGIN", 230, ATT_STRING | ATT_INFO, 5},
        {"DRV.LOGOUT", 231, ATT_ACTION, 0},
        {"DRV.PWDROOT", 232, ATT_STRING | ATT_NO_RETURN_VALUE | ATT_NOLIST, 5},
        {"DRV.PWDSUPERUSER", 233, ATT_MAINTAINER | ATT_NOLIST | ATT_INFO, 10},
        {"DRV.PWDPRODMODE", 234, ATT_MAINTAINER | ATT_NOLIST | ATT_INFO, 10},
        {"DRV.RESETLOGINDATA", 236, ATT_MAINTAINER | ATT_NOLIST | ATT_ACTION, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCommand& command = Keyword(c.name);
        EXPECT_EQ(c.id, command.GetId());
        EXPECT_EQ(c.flags, command.GetFlags() & c.flags);
        EXPECT_EQ(c.timeout, command.GetExtendedTimeout());
    }
    EXPECT_EQ(0u, Keyword("DRV.SETUSERPWD").GetFlags() & ATT_ADMIN_ONLY);
    EXPECT_EQ(0u, Keyword("DRV.LOGIN").GetFlags() & (ATT_ADMIN_ONLY | ATT_MAINTAINER | ATT_NOLIST));

    // The keyword without a name tells whether a role is held.
    std::uint64_t has_role = 1;
    ASSERT_EQ(0, m_list.GetValue(235, has_role, 0, 1));
    EXPECT_EQ(0u, has_role);
}

TEST_F(UserKeywordsTest, LoginLogoutAndUserKeywords)
{
    EXPECT_EQ(52, Write("DRV.LOGIN", "admin 1-0000-00000"));
    EXPECT_TRUE(m_log.Contains("Security: Login failure[1] for [admin]"));
    EXPECT_EQ(0, Write("DRV.LOGIN", "admin 0-0000-00000"));
    EXPECT_EQ("admin", Read("DRV.LOGIN").text);

    EXPECT_EQ(0, Write("DRV.ADDUSER", "operator password1"));
    EXPECT_EQ(5, Write("DRV.ADDUSER", "longname " + std::string(250, 'p')));  // over the 255-character limit
    EXPECT_EQ(281, Write("DRV.ADDUSER", "longname " + std::string(129, 'p')));
    EXPECT_EQ((Reply{0, "admin\r\noperator"}), (Read("DRV.LISTUSERS")));
    EXPECT_EQ(0, Write("DRV.SETUSERPWD", "operator password2"));
    EXPECT_EQ(52, Write("DRV.DELUSER", "admin"));

    CCommandRequest logout;
    logout.operation = CmdOperation::Write;
    EXPECT_EQ(0, Keyword("DRV.LOGOUT").Execute(logout));
    EXPECT_EQ("none", Read("DRV.LOGIN").text);
    EXPECT_EQ(52, Read("DRV.LISTUSERS").status);
    EXPECT_EQ(0, Write("DRV.LOGIN", "operator password2"));
    EXPECT_EQ("operator", Read("DRV.LOGIN").text);

    for (const char* name : {"DRV.LOGIN", "DRV.PWDROOT"}) {
        SCOPED_TRACE(name);
        CCommandRequest other;
        other.operation = CmdOperation::Maximum;
        EXPECT_EQ(1, Keyword(name).Execute(other));
    }
}

TEST_F(UserKeywordsTest, ChallengesRaiseTheRoleToSuperUserOnce)
{
    ASSERT_EQ(0, Write("DRV.LOGIN", "admin 0-0000-00000"));
    const Reply started = Read("DRV.PWDROOT");
    EXPECT_EQ((Reply{0, ""}), started);
    std::string code = m_display.Code();
    ASSERT_EQ(4u, code.size());
    for (char& c : code) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(0, Write("DRV.PWDROOT", code));
    EXPECT_EQ("admin [Maintainer]", Read("DRV.LOGIN").text);

    const Reply challenge = Read("DRV.PWDSUPERUSER");
    ASSERT_EQ(0, challenge.status);
    ASSERT_EQ(344u, challenge.text.size());
    const std::string answer = s_keys->Decrypt(challenge.text);
    ASSERT_EQ(12u, answer.size());
    EXPECT_EQ(0, Read("DRV.PWDSUPERUSER", {answer.c_str()}).status);
    EXPECT_EQ("admin [Maintainer] [Production] [SuperUser]", Read("DRV.LOGIN").text);
    EXPECT_EQ(91, Read("DRV.PWDSUPERUSER", {"a", "b"}).status);

    // Back to Maintainer; the used code no longer raises the role.
    EXPECT_EQ(0, Read("DRV.PWDROOT").status);
    EXPECT_EQ(0, Write("DRV.PWDROOT", m_display.Code()));
    EXPECT_EQ(0, Read("DRV.PWDSUPERUSER", {answer.c_str()}).status);
    EXPECT_EQ("admin [Maintainer]", Read("DRV.LOGIN").text);
    EXPECT_TRUE(m_log.Contains("Security: User [admin] asked for SuperUser role without challenge state"));

    const Reply production = Read("DRV.PWDPRODMODE");
    ASSERT_EQ(0, production.status);
    EXPECT_EQ(0, Read("DRV.PWDPRODMODE", {s_keys->Decrypt(production.text).c_str()}).status);
    EXPECT_EQ("admin [Maintainer] [Production]", Read("DRV.LOGIN").text);

    CCommandRequest reset;
    reset.operation = CmdOperation::Write;
    EXPECT_EQ(0, Keyword("DRV.RESETLOGINDATA").Execute(reset));
    EXPECT_EQ("admin [Maintainer] [Production]", Read("DRV.LOGIN").text);
}

class UserVariablesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_variables.RegisterCommands(m_list); }
    void TearDown() override { ResetOperationalNotifier(); }

    CCommandList m_list;
    CUserVariableCollection m_variables;
};

TEST_F(UserVariablesTest, TenSigned16BitVariables)
{
    const auto first = m_list.FindCommand("USER.INT1");
    ASSERT_TRUE(first.HasValue());
    EXPECT_EQ(291, first.Value()->GetId());
    EXPECT_EQ(ATT_NV | ATT_RECORDABLE | ATT_GROUPED | ATT_SIGNED | ATT_INT16,
              first.Value()->GetFlags() & (ATT_NV | ATT_RECORDABLE | ATT_GROUPED | ATT_SIGNED | ATT_INT16));
    EXPECT_EQ(1, first.Value()->GetFieldbusType());
    EXPECT_FALSE(m_list.FindCommand("USER.INT11").HasValue());

    std::uint64_t value = 1;
    ASSERT_EQ(0, m_list.GetValue(291, value, 0, 1));
    EXPECT_EQ(0u, value);
    const std::uint64_t minimum = static_cast<std::uint64_t>(std::int64_t{-32768});
    EXPECT_EQ(0, m_list.SetValue(291, minimum, 0, 10));
    EXPECT_EQ(CmdStatus::AboveMaximum, m_list.SetValue(291, 32768, 0, 10));
    ASSERT_EQ(0, m_list.GetValue(291, value, 0, 10));
    EXPECT_EQ(-32768, static_cast<std::int16_t>(value));
    EXPECT_EQ(-32768, m_variables.Variable(9).Get());
    EXPECT_EQ(0, m_variables.Variable(0).Get());
}

TEST_F(UserVariablesTest, OperationalNotifierTakesFourObserversOnce)
{
    using Observer = COperationalNotifier::CCustomisedObserverStdFunction;
    NotifyOperational();  // nobody to tell
    std::vector<int> calls;
    std::vector<Observer*> observers;
    for (int i = 0; i < 5; ++i) {
        observers.push_back(new Observer([&calls, i](bool operational) {
            if (operational) {
                calls.push_back(i);
            }
        }));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(OperationalNotifier().AppendObserver(observers[i]));
    }
    EXPECT_FALSE(OperationalNotifier().AppendObserver(observers[0]));
    EXPECT_FALSE(OperationalNotifier().AppendObserver(observers[4]));
    delete observers[4];
    NotifyOperational();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), calls);
}

}  // namespace
