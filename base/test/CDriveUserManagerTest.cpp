#include "CDriveUserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CChallengeKey.h"
#include "CodeShowingDisplay.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "UserTestSupport.h"

using UserMgmt::CDriveUserManager;

namespace {

constexpr const char* USER_FILE = "AuthCtrlUser";
constexpr std::uint64_t LOCK_1S = 1'000'000'000;

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

class UserManagerTest : public UserTest::ChallengeKeyTest
{
protected:
    void SetUp() override
    {
        ChallengeKeyTest::SetUp();
        m_manager = MakeManager();
    }

    std::unique_ptr<CDriveUserManager> MakeManager()
    {
        auto manager = std::make_unique<CDriveUserManager>(m_flash.Driver(), [this] { return m_serial; });
        manager->LoadUserData();
        // The test's display shows the Maintainer code; the challenge lock
        // runs on the test's clock.
        m_display.SetShown(true);
        manager->SetDisplay(&m_display);
        manager->SetClock([this] { return m_now; });
        return manager;
    }

    std::string Login() const
    {
        CollectingReply reply;
        m_manager->ShowLogin(reply);
        return reply.Text();
    }

    void LoginAdmin() { ASSERT_EQ(0, m_manager->Login("admin 0-0000-00000")); }

    void Advance(std::uint64_t ns) { m_now += ns; }

    // Maintainer role through the displayed code.
    void BecomeMaintainer()
    {
        ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
        ASSERT_EQ(0, m_manager->MaintainerChallenge(m_display.Code().c_str()));
        ASSERT_EQ(CDriveUserManager::ROLE_MAINTAINER, m_manager->RoleLevel());
    }

    // Starts a special challenge and gives the code that openssl decrypts.
    std::string StartSpecial(CDriveUserManager::EChallenge kind)
    {
        CollectingReply reply;
        EXPECT_EQ(0, m_manager->SpecialChallenge(kind, nullptr, reply));
        EXPECT_EQ(344u, reply.Text().size());
        return s_keys->Decrypt(reply.Text());
    }

    std::vector<std::uint8_t> UserFile() { return m_flash.ReadFile(USER_FILE); }

    ScopedLogCapture m_log;
    CodeShowingDisplay m_display;
    std::uint64_t m_now = 1'000 * LOCK_1S;
    // The serial number text of the drive.
    std::string m_serial = UserTest::SERIAL_NUMBER;
    SimulatedFlash m_flash;
    std::unique_ptr<CDriveUserManager> m_manager;
};

TEST_F(UserManagerTest, FreshTableHasAdminWithSerialAndCountsFailures)
{
    EXPECT_EQ("none", Login());
    EXPECT_EQ(52, m_manager->Login("admin wrong-serial"));
    EXPECT_TRUE(m_log.Contains("Security: Login failure[1] for [admin]"));
    EXPECT_EQ(52, m_manager->Login("nobody password1"));
    EXPECT_TRUE(m_log.Contains("Security: Login failure[2] for [nobody]"));
    EXPECT_EQ("none", Login());

    LoginAdmin();
    EXPECT_EQ("admin", Login());
    EXPECT_TRUE(m_manager->IsAdmin());
    CollectingReply users;
    EXPECT_EQ(0, m_manager->ListUsers(users));
    EXPECT_EQ("admin", users.Text());
    // Nothing is stored until the table changes.
    EXPECT_FALSE(m_flash.Exists(USER_FILE));
}

TEST_F(UserManagerTest, UserFileHoldsSortedRecordsWithoutClearPasswords)
{
    LoginAdmin();
    ASSERT_EQ(0, m_manager->AddUser("zulu_user secret-zulu-1"));
    ASSERT_EQ(0, m_manager->AddUser("Bravo secret-bravo-2"));

    const std::vector<std::uint8_t> file = UserFile();
    ASSERT_EQ(512u, file.size());
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(std::string("1\0", 2), bytes.substr(0, 2));
    // Block 1 holds the name first in byte order; each record ends in NUL and blanks.
    for (const auto& [block, name] : {std::pair{1, "Bravo $5$"}, {2, "admin $5$"}, {3, "zulu_user $5$"}}) {
        SCOPED_TRACE(name);
        const std::string record = bytes.substr(block * 128, 128);
        EXPECT_EQ(0u, record.find(name));
        const std::size_t nul = record.find('\0');
        ASSERT_NE(std::string::npos, nul);
        EXPECT_EQ(std::string(127 - nul, ' '), record.substr(nul + 1));
    }
    // Nowhere on the flash, old versions included.
    for (const char* secret : {"secret-zulu-1", "secret-bravo-2", "0-0000-00000"}) {
        EXPECT_EQ(std::string::npos, m_flash.Bytes().find(secret)) << secret;
    }

    // A new manager over the same flash reads the table back.
    m_manager = MakeManager();
    EXPECT_EQ(52, m_manager->Login("admin secret-zulu-1"));
    EXPECT_EQ(0, m_manager->Login("zulu_user secret-zulu-1"));
    EXPECT_EQ(0, m_manager->Login("Bravo secret-bravo-2"));
    EXPECT_EQ("Bravo", Login());
    LoginAdmin();
    CollectingReply dump;
    ASSERT_EQ(0, m_manager->DumpUserData(dump));
    const std::string text = dump.Text();
    EXPECT_EQ(std::string::npos, text.find("secret"));
    EXPECT_EQ(0u, text.find("Bravo $5$"));
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(UserManagerTest, EveryStoredFormHasItsOwnSalt)
{
    LoginAdmin();
    ASSERT_EQ(0, m_manager->AddUser("first_user same-password"));
    ASSERT_EQ(0, m_manager->AddUser("other_user same-password"));
    CollectingReply dump;
    ASSERT_EQ(0, m_manager->DumpUserData(dump));
    const std::string text = dump.Text();
    const auto form_of = [&text](const std::string& name) {
        const std::size_t start = text.find(name + " ");
        EXPECT_NE(std::string::npos, start) << name;
        const std::size_t end = text.find("\r\n", start);
        return text.substr(start + name.size() + 1, end == std::string::npos ? end : end - start - name.size() - 1);
    };
    const std::string first = form_of("first_user");
    const std::string other = form_of("other_user");
    EXPECT_EQ(0u, first.find("$5$"));
    EXPECT_NE(first.substr(3, 8), other.substr(3, 8));
    EXPECT_NE(first, other);
}

TEST_F(UserManagerTest, NameAndPasswordRules)
{
    LoginAdmin();
    const std::string longest(128, 'p');
    const struct
    {
        std::string argument;
        EStatus status;
    } cases[] = {
        {"short1 1234567", 281},                 // other users need 8 characters
        {"short1 12345678", 0},
        {"abcd password1", 280},                 // name of 4 characters
        {std::string(33, 'n') + " password1", 280},
        {"bad-name password1", 146},
        {"nopassword", 146},
        {"longest " + longest, 0},
        {"toolong " + longest + "x", 281},       // refused, never cut
        {"short1 another-pw", 275},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(c.status, m_manager->AddUser(c.argument));
    }
    EXPECT_EQ(0, m_manager->SetUserPassword("admin abc"));  // the admin may use a short one
    EXPECT_EQ(0, m_manager->Login("longest " + longest));
    EXPECT_EQ(52, m_manager->Login("longest " + longest.substr(0, 127)));
    EXPECT_EQ(52, m_manager->Login("longest " + longest + "x"));
    EXPECT_EQ(0, m_manager->Login("admin abc"));
}

TEST_F(UserManagerTest, OnlyAdminManagesUsers)
{
    LoginAdmin();
    ASSERT_EQ(0, m_manager->AddUser("operator password1"));
    for (int i = 0; m_manager->AddUser("user" + std::to_string(100 + i) + " password1") == 0; ++i) {
    }
    EXPECT_EQ(279, m_manager->AddUser("oneMore password1"));
    EXPECT_EQ(52, m_manager->DeleteUser("admin"));
    EXPECT_TRUE(m_log.Contains("Security: Attempting to delete Admin"));
    EXPECT_EQ(2, m_manager->DeleteUser("ghost"));
    EXPECT_EQ(0, m_manager->DeleteUser("user100"));
    EXPECT_EQ(32u * 128 + 128 - 128, UserFile().size());

    ASSERT_EQ(0, m_manager->Login("operator password1"));
    CollectingReply reply;
    EXPECT_EQ(52, m_manager->ListUsers(reply));
    EXPECT_EQ(52, m_manager->DumpUserData(reply));
    EXPECT_EQ(52, m_manager->AddUser("newuser password1"));
    EXPECT_EQ(52, m_manager->DeleteUser("user101"));
    EXPECT_EQ(52, m_manager->SetUserPassword("user101 password2"));
    EXPECT_EQ(0, m_manager->SetUserPassword("operator password2"));
    EXPECT_EQ(0, m_manager->Login("operator password2"));
    EXPECT_EQ("", reply.Text());
}

TEST_F(UserManagerTest, SuperUserChallengeCodeWorksOnce)
{
    LoginAdmin();
    BecomeMaintainer();
    const std::string code = StartSpecial(CDriveUserManager::EChallenge::SuperUser);
    ASSERT_EQ(12u, code.size());

    CollectingReply reply;
    EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::SuperUser, code.c_str(), reply));
    EXPECT_EQ("admin [Maintainer] [Production] [SuperUser]", Login());
    EXPECT_TRUE(m_log.Contains("Security: User [admin] assumed SuperUser role"));

    BecomeMaintainer();
    EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::SuperUser, code.c_str(), reply));
    EXPECT_EQ("admin [Maintainer]", Login());
    EXPECT_TRUE(m_log.Contains("Security: User [admin] asked for SuperUser role without challenge state"));
}

TEST_F(UserManagerTest, ThreeWrongAnswersDiscardTheCode)
{
    BecomeMaintainer();
    const std::string code = StartSpecial(CDriveUserManager::EChallenge::ProductionMode);
    ASSERT_EQ(10u, code.size());
    CollectingReply reply;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::ProductionMode, "wrong", reply));
    }
    EXPECT_TRUE(m_log.Contains("Security: User [none] failed [3] times to assume Production Mode role"));
    EXPECT_EQ(0, m_manager->RoleLevel());
    Advance(LOCK_1S);
    EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::ProductionMode, code.c_str(), reply));
    EXPECT_EQ(0, m_manager->RoleLevel());

    // The Maintainer code: lower case is accepted, but it too is gone after
    // three misses (a correct answer first ends the back-off).
    BecomeMaintainer();
    ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
    const std::string lower = Lower(m_display.Code());
    ASSERT_EQ(4u, lower.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    }
    EXPECT_EQ("", m_display.Code());
    Advance(LOCK_1S);
    EXPECT_EQ(0, m_manager->MaintainerChallenge(lower.c_str()));
    EXPECT_EQ(0, m_manager->RoleLevel());
    ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
    EXPECT_EQ(0, m_manager->MaintainerChallenge(Lower(m_display.Code()).c_str()));
    EXPECT_EQ(1, m_manager->RoleLevel());
}

TEST_F(UserManagerTest, ACodeThatNoOneSeesCannotBeAnswered)
{
    // A display that takes the code but shows it to no one (as the null
    // display), and no display at all: the right code is a wrong answer.
    std::size_t failures = 0;
    for (const bool with_display : {true, false}) {
        SCOPED_TRACE(with_display);
        m_manager = MakeManager();
        m_display.SetShown(false);
        m_display.ShowAccessCode("");
        if (!with_display) {
            m_manager->SetDisplay(nullptr);
        }
        ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
        const std::string code = m_display.Code();
        ASSERT_EQ(with_display ? 4u : 0u, code.size());
        EXPECT_EQ(0, m_manager->MaintainerChallenge(code.c_str()));
        EXPECT_EQ(0, m_manager->RoleLevel());
        EXPECT_EQ(++failures, m_log.Count("Security: User [none] failed [1] times to assume Root role"));
    }
    // Shown, the same code is the right answer within the first three tries.
    m_manager = MakeManager();
    ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
    EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    EXPECT_EQ(0, m_manager->MaintainerChallenge("!!!!"));
    EXPECT_EQ(0, m_manager->MaintainerChallenge(m_display.Code().c_str()));
    EXPECT_EQ(1, m_manager->RoleLevel());
    EXPECT_TRUE(m_log.Contains("Security: User [none] assumed Maintainer role"));
}

TEST_F(UserManagerTest, WrongAnswersLockEveryChallengeWithADoublingTime)
{
    using EChallenge = CDriveUserManager::EChallenge;
    CollectingReply reply;
    const auto refused = [&] {
        return m_manager->MaintainerChallenge(nullptr) == 291 && m_manager->MaintainerChallenge("ABCD") == 291 &&
               m_manager->SpecialChallenge(EChallenge::SuperUser, nullptr, reply) == 291 &&
               m_manager->SpecialChallenge(EChallenge::ProductionMode, "code", reply) == 291;
    };
    // Three wrong answers of any challenge and any user count together.
    ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
    EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    StartSpecial(EChallenge::SuperUser);
    EXPECT_EQ(0, m_manager->SpecialChallenge(EChallenge::SuperUser, "wrong", reply));
    LoginAdmin();
    StartSpecial(EChallenge::ProductionMode);
    EXPECT_EQ(0, m_manager->SpecialChallenge(EChallenge::ProductionMode, "wrong", reply));

    // The lock time: 1 s, doubled with each further wrong answer, at most 15 minutes.
    const std::uint64_t expected_s[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900};
    for (const std::uint64_t seconds : expected_s) {
        SCOPED_TRACE(seconds);
        const std::string lock_line =
            "Security: User [admin] refused, challenges locked for [" + std::to_string(seconds) + "] s";
        const std::size_t lock_lines = m_log.Count(lock_line);
        EXPECT_TRUE(refused());
        Advance(seconds * LOCK_1S - 1);
        EXPECT_TRUE(refused());
        // Once per lock, however many lines are refused.
        EXPECT_EQ(lock_lines + 1, m_log.Count(lock_line));
        Advance(1);
        ASSERT_EQ(0, m_manager->MaintainerChallenge(nullptr));
        EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    }

    // A correct answer ends the back-off: the next three wrong answers lock for 1 s.
    Advance(900 * LOCK_1S);
    BecomeMaintainer();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, m_manager->MaintainerChallenge(nullptr));
        EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    }
    EXPECT_EQ(0, m_manager->MaintainerChallenge(nullptr));
    EXPECT_EQ(0, m_manager->MaintainerChallenge("????"));
    EXPECT_TRUE(refused());
    Advance(LOCK_1S);
    EXPECT_EQ(0, m_manager->MaintainerChallenge(nullptr));
}

TEST_F(UserManagerTest, WrongLoginsLockLoginsWithADoublingTime)
{
    // Two wrong logins and a right one: no lock, and the count starts again.
    EXPECT_EQ(52, m_manager->Login("admin guess-1"));
    EXPECT_EQ(52, m_manager->Login("nobody guess-2"));
    LoginAdmin();
    EXPECT_EQ(52, m_manager->Login("admin guess-3"));
    EXPECT_EQ(52, m_manager->Login("admin guess-4"));
    LoginAdmin();

    // From the third wrong login of any user on, even the right password is
    // refused for 1 s, doubled with each further wrong login, at most 15 minutes.
    EXPECT_EQ(52, m_manager->Login("admin guess-5"));
    EXPECT_EQ(52, m_manager->Login("admin guess-6"));
    const std::uint64_t expected_s[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900};
    for (const std::uint64_t seconds : expected_s) {
        SCOPED_TRACE(seconds);
        const std::string lock_line =
            "Security: Login refused for [admin], logins locked for [" + std::to_string(seconds) + "] s";
        EXPECT_EQ(52, m_manager->Login("nobody wrong-guess"));
        const std::size_t lock_lines = m_log.Count(lock_line);
        EXPECT_EQ(52, m_manager->Login("admin 0-0000-00000"));
        Advance(seconds * LOCK_1S - 1);
        EXPECT_EQ(52, m_manager->Login("admin 0-0000-00000"));
        // Once per lock, however many logins are refused.
        EXPECT_EQ(lock_lines + 1, m_log.Count(lock_line));
        // The challenges have a lock of their own.
        EXPECT_EQ(0, m_manager->MaintainerChallenge(nullptr));
        Advance(1);
    }
    // A right login after the lock ends the back-off: two wrong ones lock nothing.
    LoginAdmin();
    EXPECT_EQ(52, m_manager->Login("admin guess-7"));
    EXPECT_EQ(52, m_manager->Login("admin guess-8"));
    LoginAdmin();
    // Refused logins are not counted as failures.
    EXPECT_FALSE(m_log.Contains("Security: Login failure[15] for"));
}

TEST_F(UserManagerTest, LogoutAndUserChangeTellTheRoleObservers)
{
    std::vector<int> seen;
    m_manager->GetRoleNotifier().AppendObserver(
        new CDriveUserManager::RoleNotifier::CCustomisedObserverStdFunction(
            [&](CDriveUserManager::AccessRoles roles) { seen.push_back(roles.role); }));
    LoginAdmin();
    BecomeMaintainer();
    ASSERT_EQ(0, m_manager->AddUser("operator password1"));
    ASSERT_EQ(0, m_manager->Login("operator password1"));  // a change of user logs out first
    EXPECT_EQ(0, m_manager->RoleLevel());
    BecomeMaintainer();
    ASSERT_EQ(0, m_manager->Logout());
    EXPECT_EQ("none", Login());
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), seen);
}

TEST_F(UserManagerTest, DefaultAdminFollowsTheSerialNumber)
{
    // The drive's serial changes after the table was loaded (the host gives
    // it after the user file was read): the default admin password follows.
    m_serial = "7-1234-56789";
    EXPECT_EQ(52, m_manager->Login("admin 0-0000-00000"));
    EXPECT_EQ(0, m_manager->Login("admin 7-1234-56789"));

    // A save while the admin still is the default stores the serial of the
    // moment; from then on the file holds the admin password.
    m_serial = "8-8888-88888";
    ASSERT_EQ(0, m_manager->AddUser("operator password1"));
    m_serial = "9-9999-99999";
    m_manager.reset();
    m_manager = MakeManager();
    EXPECT_EQ(52, m_manager->Login("admin 9-9999-99999"));
    EXPECT_EQ(0, m_manager->Login("admin 8-8888-88888"));

    // A reset makes the admin the default again, with the serial of now.
    ASSERT_EQ(0, m_manager->ResetLoginData());
    EXPECT_EQ(0, m_manager->Login("admin 9-9999-99999"));
}

TEST_F(UserManagerTest, ResetLoginDataKeepsTheSessionAndRemovesTheFile)
{
    LoginAdmin();
    ASSERT_EQ(0, m_manager->SetUserPassword("admin new-admin-pw"));
    ASSERT_EQ(0, m_manager->AddUser("operator password1"));
    ASSERT_TRUE(m_flash.Exists(USER_FILE));
    EXPECT_EQ(0, m_manager->ResetLoginData());
    EXPECT_FALSE(m_flash.Exists(USER_FILE));
    EXPECT_EQ("admin", Login());
    EXPECT_TRUE(m_log.Contains("Security: Reset all user Data [admin]"));
    EXPECT_EQ(0, m_manager->ResetLoginData());
    EXPECT_TRUE(m_log.Contains("UserData file not found. Nothing to delete."));
    EXPECT_EQ(52, m_manager->Login("operator password1"));
    EXPECT_EQ(0, m_manager->Login("admin 0-0000-00000"));
}

TEST_F(UserManagerTest, FailedSaveLeavesTheStoredTableAsItWas)
{
    LoginAdmin();
    ASSERT_EQ(0, m_manager->AddUser("operator password1"));
    const std::vector<std::uint8_t> before = UserFile();
    m_manager = std::make_unique<CDriveUserManager>(UserTest::FailingWritesCreator(m_flash.Driver()),
                                                    UserTest::FixedSerialNumber());
    m_manager->LoadUserData();
    LoginAdmin();
    EXPECT_EQ(12, m_manager->AddUser("second password2"));
    EXPECT_EQ(before, UserFile());
    m_manager = MakeManager();
    EXPECT_EQ(0, m_manager->Login("operator password1"));
    EXPECT_EQ(52, m_manager->Login("second password2"));
}

TEST_F(UserManagerTest, DamagedUserFilesGiveTheDefaultAdmin)
{
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"100 bytes", std::vector<std::uint8_t>(100, 'x')},
        {"only the version block", std::vector<std::uint8_t>(128, 0)},
        {"no version", std::vector<std::uint8_t>(256, 'x')},
        {"record without blank", [] {
             std::vector<std::uint8_t> b(256, 0);
             b[0] = '1';
             std::memset(b.data() + 128, 'a', 128);  // no NUL either
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, m_flash.WriteFile(USER_FILE, c.bytes));
        m_manager = MakeManager();
        LoginAdmin();
        CollectingReply users;
        ASSERT_EQ(0, m_manager->ListUsers(users));
        EXPECT_EQ("admin", users.Text());
    }
    EXPECT_TRUE(m_log.Contains("Security: Size mismatch. File [AuthCtrlUser] Corrupted"));
}

TEST_F(UserManagerTest, SshKeyOfAtMost4095Bytes)
{
    ASSERT_EQ(0, m_flash.WriteFile("SSHPrivateKey", std::vector<std::uint8_t>(4096, 'k')));
    EXPECT_FALSE(MakeManager()->HasSshPrivateKey());
    EXPECT_TRUE(m_log.Contains("Security: Size in file [SSHPrivateKey] bad [4096]"));
    ASSERT_EQ(0, m_flash.WriteFile("SSHPrivateKey", std::vector<std::uint8_t>(4095, 'k')));
    const auto manager = MakeManager();
    ASSERT_TRUE(manager->HasSshPrivateKey());
    EXPECT_EQ(std::string(4095, 'k'), manager->GetSshPrivateKey());
}

TEST_F(UserManagerTest, UnusableChallengeKeyFailsTheChallenge)
{
    setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, "/nonexistent/key.pem", 1);
    m_manager = MakeManager();
    BecomeMaintainer();
    CollectingReply reply;
    EXPECT_EQ(1, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::SuperUser, nullptr, reply));
    EXPECT_TRUE(m_log.Contains("Security: No RSA public key in [/nonexistent/key.pem]"));
    EXPECT_TRUE(m_log.Contains("[Security] SuperUser encryption failed"));
    EXPECT_EQ("", reply.Text());

    // Unset, the program's own key serves: a 2048-bit key gives 344 characters.
    unsetenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE);
    m_manager = MakeManager();
    EXPECT_EQ(294u, UserMgmt::CChallengeKey::Load().size());
    BecomeMaintainer();
    EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::SuperUser, nullptr, reply));
    EXPECT_EQ(344u, reply.Text().size());
}

TEST_F(UserManagerTest, ChallengeTakesTheKeyFileAsItIsWhenTheCodeIsDrawn)
{
    // The key setting names a file that is put in place only after the
    // manager was made (the package checks read it the same way, at use).
    const std::string file = s_keys->Path("late.pem");
    std::filesystem::remove(file);
    setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, file.c_str(), 1);
    m_manager = MakeManager();
    std::filesystem::copy_file(s_keys->Path("pub.pem"), file);
    LoginAdmin();
    BecomeMaintainer();
    const std::string code = StartSpecial(CDriveUserManager::EChallenge::SuperUser);
    std::filesystem::remove(file);
    ASSERT_EQ(12u, code.size());
    CollectingReply reply;
    EXPECT_EQ(0, m_manager->SpecialChallenge(CDriveUserManager::EChallenge::SuperUser, code.c_str(), reply));
    EXPECT_EQ("admin [Maintainer] [Production] [SuperUser]", Login());
}

}  // namespace
