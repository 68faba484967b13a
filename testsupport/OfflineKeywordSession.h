// A telnet session with a drive that the offline host started on the default
// model, logged in as admin: one keyword line at a time with its reply, and
// the roles a bench technician raises (Maintainer through the code that a
// display of the test's own shows, Production and SuperUser through the
// challenges of a test key pair).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "CChallengeKey.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "COffline.h"
#include "ChallengeKeyPair.h"
#include "CodeShowingDisplay.h"
#include "TelnetClient.h"

class OfflineKeywordSession : public ::testing::Test
{
protected:
    static constexpr auto kTimeout = std::chrono::seconds(20);
    inline static const std::string kPrompt = "\r\n-->";

    static void SetUpTestSuite() { s_keys = new UserTest::ChallengeKeyPair(); }
    static void TearDownTestSuite()
    {
        delete s_keys;
        s_keys = nullptr;
    }

    void SetUp() override
    {
        setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, s_keys->Path("pub.pem").c_str(), 1);
        std::ostringstream out;
        m_host.WritePort(out, std::to_string(m_port));
        m_host.Start(out);
        ASSERT_EQ(out.str(), "");
        ASSERT_TRUE(m_client.Connect(m_port));
        ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), kPrompt);
    }

    void TearDown() override
    {
        m_client.Close();
        std::ostringstream out;
        m_host.Stop(out);
        unsetenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE);
    }

    // The reply with the prompt.
    std::string Line(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        return m_client.ReadUntil("-->", kTimeout);
    }
    // The reply without the prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = Line(line);
        const std::size_t end = reply.rfind(kPrompt);
        return end == std::string::npos ? reply : reply.substr(0, end);
    }

    // Read only between replies: the service thread then waits for a line.
    UserMgmt::CDriveUserManager& Users() { return m_host.GetDriveCore()->GetUserManager(); }
    CHwInterface& Hw() { return m_host.GetDriveCore()->GetHwInterface(); }

    // The Maintainer role with the code that a display of the test's own shows.
    void BecomeMaintainer()
    {
        m_display.ShowFor(Users());
        ASSERT_EQ(Line("DRV.PWDROOT"), kPrompt);
        ASSERT_EQ(Line("DRV.PWDROOT " + m_display.Code()), kPrompt);
    }
    void BecomeProduction() { RaiseByChallenge("DRV.PWDPRODMODE", "admin [Maintainer] [Production]"); }
    void BecomeSuperUser() { RaiseByChallenge("DRV.PWDSUPERUSER", "admin [Maintainer] [Production] [SuperUser]"); }
    // From the Maintainer role, the answer to the challenge of `keyword`
    // (decrypted with the test key), which gives the roles DRV.LOGIN names.
    void RaiseByChallenge(const std::string& keyword, const std::string& roles)
    {
        BecomeMaintainer();
        const std::string challenge = Value(keyword);
        ASSERT_EQ(challenge.size(), 344U) << challenge;
        ASSERT_EQ(Line(keyword + " " + s_keys->Decrypt(challenge)), kPrompt);
        ASSERT_EQ(Value("DRV.LOGIN"), roles);
    }

    inline static UserTest::ChallengeKeyPair* s_keys = nullptr;
    std::uint16_t m_port = TelnetClient::FindFreePort();
    // Before the host: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    offline::COffline m_host;
    TelnetClient m_client;
};
