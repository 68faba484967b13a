// Keywords whose value lives in one variable hand that variable to direct
// readers (the recorder, block models): DRV.HELP tags them [FastAccess] and a
// direct read gives the value the keyword shows. Checked on a drive the
// offline host started (default model), over telnet.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFpgaCyclicFake.h"
#include "CHwInterface.h"
#include "OfflineKeywordSession.h"

namespace {

class FastAccessKeywordsTest : public OfflineKeywordSession
{
protected:
    // Read only between replies.
    CCommandList& Commands() { return m_host.GetDriveCore()->GetCommandList(); }
};

TEST_F(FastAccessKeywordsTest, HelpTagsTheKeywordsReadInPlace)
{
    // AXIS1.IL.DCMDU needs a role; HW.PUSHBUTTON shows itself once used.
    BecomeMaintainer();
    ASSERT_EQ(Value("HW.PUSHBUTTON"), "0");
    struct Case
    {
        const char* keyword;
        const char* help;
    };
    const Case cases[] = {
        {"AXIS1.IL.FBINTERNAL",
         "Help for: AXIS1.IL.FBINTERNAL [Integer] [Recordable] [Trigger] [ReadOnly] [NoList] [FastAccess]\r\n"
         "Actual value = 0 [Ifb Counts]"},
        {"HW.PUSHBUTTON",
         "Help for: HW.PUSHBUTTON [Integer] [NV] [ReadWrite] [FastAccess]\r\nMinval = 0\r\nMaxval = 2\r\nDefault = 0\r\n"
         "Actual value = 0"},
        {"AXIS1.IL.DCMDU",
         "Help for: AXIS1.IL.DCMDU [Float] [ReadWrite] [FastAccess]\r\nMinval = -9.000\r\nMaxval = 9.000\r\n"
         "Default = 0.000\r\nActual value = 0.000 [Arms]"},
        {"AXIS1.GEAR.STATE",
         "Help for: AXIS1.GEAR.STATE [Integer] [Recordable] [Trigger] [ReadOnly] [Enum] [FastAccess]\r\n"
         "Actual value = 0 (not activated)\r\n"
         "Values = 0 (not activated), 1 (not synchronized), 2 (re-synchronizing), 3 (synchronized), 4 (stopping), "
         "5 (stopped), 6 (aborted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(Value(std::string("DRV.HELP ") + c.keyword), c.help);
    }
}

// The recorder reads a keyword by its fast-access address: the nameless
// millisecond counter (1729) and the current-feedback word that every axis
// shows are read where they live.
TEST_F(FastAccessKeywordsTest, DirectReadsGiveTheValuesTheKeywordsShow)
{
    for (int tick = 0; tick < 3; ++tick) {
        (void)Hw().NextMillisecondTick();
    }
    const CCommand* timer = Commands().GetCommandInstance(1729, 1);
    ASSERT_NE(timer, nullptr);
    std::uint64_t fast = 0;
    ASSERT_TRUE(timer->ReadFastAccessValue(fast));
    EXPECT_EQ(fast, CHwInterface::m_1msTimer);
    EXPECT_NE(fast, 0U);

    Hw().GetCyclic().SimWriteS16(56, 1234);
    EXPECT_EQ(Value("AXIS1.IL.FBINTERNAL"), "1234 [Ifb Counts]");
    const auto feedback = Commands().FindCommand("AXIS1.IL.FBINTERNAL");
    ASSERT_TRUE(feedback.HasValue());
    ASSERT_TRUE(feedback.Value()->ReadFastAccessValue(fast));
    EXPECT_EQ(fast, 1234U);
}

}  // namespace
