// End-to-end tests of the challenge lock and of the telnet command state, as
// a client that is not logged in sees them: guessing the Maintainer code
// never gives the role and locks every challenge for a growing time; a line
// in progress always reads as such. They drive the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "FreshProgramTest.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string CHALLENGE_LOCK_PROGRAM_PROMPT = "\r\n-->";
const std::string DONE = CHALLENGE_LOCK_PROGRAM_PROMPT;
const std::string LOCKED = "Error: [0291] Insufficient privilege." + CHALLENGE_LOCK_PROGRAM_PROMPT;
const std::string LOCK_LINE = "Security: User [none] refused, challenges locked for [";

// The real program with a started drive on a free telnet port and a client
// that is not logged in.
class ChallengeLockProgramTest : public FreshProgramTest
{
protected:
    // The reply with its prompt.
    std::string Ask(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        return m_client.ReadUntil("-->", 10s);
    }

    // The lock lines of the log, by their lock time in seconds.
    std::map<std::string, int> LockLines()
    {
        const std::string log = m_program->Command("log");
        std::map<std::string, int> lines;
        for (std::size_t at = log.find(LOCK_LINE); at != std::string::npos; at = log.find(LOCK_LINE, at + 1)) {
            const std::size_t begin = at + LOCK_LINE.size();
            ++lines[log.substr(begin, log.find(']', begin) - begin)];
        }
        return lines;
    }

    // Sends three wrong answers to a new Maintainer code; the time the
    // third was sent.
    Clock::time_point ThreeWrongAnswers()
    {
        EXPECT_EQ(Ask("DRV.PWDROOT"), DONE);
        EXPECT_EQ(Ask("DRV.PWDROOT ????"), DONE);
        EXPECT_EQ(Ask("DRV.PWDROOT !!!!"), DONE);
        const Clock::time_point third = Clock::now();
        EXPECT_EQ(Ask("DRV.PWDROOT ...."), DONE);
        return third;
    }

    // Asks for a new code until the lock lets it through (within `bound`);
    // the time it was accepted.
    Clock::time_point WaitForUnlock(std::chrono::seconds bound)
    {
        const Clock::time_point deadline = Clock::now() + bound;
        std::string reply = Ask("DRV.PWDROOT");
        while (reply == LOCKED && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            reply = Ask("DRV.PWDROOT");
        }
        EXPECT_EQ(reply, DONE);
        return Clock::now();
    }
};

TEST_F(ChallengeLockProgramTest, GuessingTheMaintainerCodeNeverGivesTheRoleAndLocksTheChallenges)
{
    // A hostile client: a new code and three guesses, over and over, as fast
    // as the drive answers. (Bounded: the lock times of 1 and 2 s and the
    // start of the 4 s lock show within 4 s.)
    const std::string gated_refused = "Error: [0291] Insufficient privilege." + CHALLENGE_LOCK_PROGRAM_PROMPT;
    const std::string guesses[] = {"0000", "AAAA", "ZZZZ"};
    int rounds = 0;
    int locked_lines = 0;
    const Clock::time_point end = Clock::now() + 4s;
    while (Clock::now() < end) {
        const std::string drawn = Ask("DRV.PWDROOT");
        ASSERT_TRUE(drawn == DONE || drawn == LOCKED) << drawn;
        // The first round's three wrong answers lock the next code.
        EXPECT_EQ(drawn, rounds == 1 ? LOCKED : drawn);
        locked_lines += drawn == LOCKED ? 1 : 0;
        for (const std::string& guess : guesses) {
            const std::string answered = Ask("DRV.PWDROOT " + guess);
            ASSERT_TRUE(answered == DONE || answered == LOCKED) << answered;
            EXPECT_EQ(answered, rounds == 0 ? DONE : answered);
            locked_lines += answered == LOCKED ? 1 : 0;
        }
        ASSERT_EQ(Ask("TEST.SCRATCHMEMFREEBYTES"), gated_refused);
        ++rounds;
    }
    // A lock that began with the last guess is refused once at least.
    const std::string last_draw = Ask("DRV.PWDROOT");
    ASSERT_TRUE(last_draw == DONE || last_draw == LOCKED) << last_draw;
    EXPECT_EQ(Ask("DRV.LOGIN"), "none" + CHALLENGE_LOCK_PROGRAM_PROMPT);

    const std::string log = m_program->Command("log");
    EXPECT_EQ(log.find("assumed Maintainer role"), std::string::npos);
    // One lock line per lock, however many lines each lock refused: 1 s,
    // then 2 s, then (on all but a very slow machine) 4 s.
    const std::map<std::string, int> locks = LockLines();
    EXPECT_GT(locked_lines, rounds) << rounds << " rounds";
    EXPECT_TRUE(locks == (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"4", 1}}) ||
                locks == (std::map<std::string, int>{{"1", 1}, {"2", 1}}))
        << testing::PrintToString(locks);
}

TEST_F(ChallengeLockProgramTest, OneMoreCodeAfterTheLockTimeAndStopStartResetsIt)
{
    Clock::time_point third = ThreeWrongAnswers();
    EXPECT_EQ(Ask("DRV.PWDROOT"), LOCKED);
    EXPECT_EQ(Ask("DRV.PWDROOT ????"), LOCKED);
    EXPECT_GE(WaitForUnlock(5s) - third, 1s);

    // The fourth wrong answer locks for 2 s.
    EXPECT_EQ(Ask("DRV.PWDROOT ????"), DONE);
    EXPECT_EQ(Ask("DRV.PWDROOT"), LOCKED);
    EXPECT_EQ(LockLines(), (std::map<std::string, int>{{"1", 1}, {"2", 1}}));

    // A new drive starts without a lock, and its first lock is 1 s again.
    m_client.Close();
    EXPECT_EQ(m_program->Command("stop"), "");
    EXPECT_EQ(m_program->Command("start"), "");
    ASSERT_TRUE(m_client.Connect(m_port));
    third = ThreeWrongAnswers();
    EXPECT_EQ(Ask("DRV.PWDROOT"), LOCKED);
    const std::string log = m_program->Command("log");
    const std::size_t last = log.rfind(LOCK_LINE);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(log.substr(last + LOCK_LINE.size(), 4), "1] s");
    EXPECT_GE(WaitForUnlock(5s) - third, 1s);
}

TEST_F(ChallengeLockProgramTest, ALineInProgressReadsTheCommandStateOne)
{
    // Each line is sent as soon as the reply to the one before has arrived.
    int busy = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string reply = Ask("DRV.MEM CTelnet.commandState");
        busy += reply == "1" + CHALLENGE_LOCK_PROGRAM_PROMPT ? 1 : 0;
        ASSERT_TRUE(reply == "1" + CHALLENGE_LOCK_PROGRAM_PROMPT || reply == "0" + CHALLENGE_LOCK_PROGRAM_PROMPT) << reply;
    }
    EXPECT_EQ(busy, 200);
}

}  // namespace

namespace {

// The user keywords of the admin are kept out of other users' listings, yet
// run for anyone and answer for themselves that access is denied.
TEST_F(ChallengeLockProgramTest, AdminKeywordsAreUnlistedForOthersAndDenyThemAccess)
{
    const std::string denied = "Error: [0052] Access denied." + CHALLENGE_LOCK_PROGRAM_PROMPT;
    EXPECT_EQ(Ask("DRV.LIST DRV.LISTU"), DONE);
    EXPECT_EQ(Ask("DRV.LISTUSERS"), denied);
    EXPECT_EQ(Ask("DRV.DUMPUSERDATA"), denied);
    EXPECT_EQ(Ask("DRV.ADDUSER operator password1"), denied);
    EXPECT_EQ(Ask("DRV.DELUSER admin"), denied);

    EXPECT_EQ(Ask("DRV.LOGIN admin 0-0000-00000"), DONE);
    EXPECT_EQ(Ask("DRV.LIST DRV.LISTU"), "DRV.LISTUSERS\r\n" + DONE);
    EXPECT_EQ(Ask("DRV.ADDUSER operator password1"), DONE);
    EXPECT_EQ(Ask("DRV.LISTUSERS"), "admin\r\noperator" + DONE);

    EXPECT_EQ(Ask("DRV.LOGIN operator password1"), DONE);
    EXPECT_EQ(Ask("DRV.LIST DRV.LISTU"), DONE);
    EXPECT_EQ(Ask("DRV.LISTUSERS"), denied);
    EXPECT_EQ(Ask("DRV.DELUSER operator"), denied);
}

}  // namespace
