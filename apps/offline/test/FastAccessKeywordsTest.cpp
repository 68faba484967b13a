// Keywords whose value lives in one variable hand that variable to direct
// readers (the recorder, block models), and DRV.HELP tags them [FastAccess].
// Checked on a drive the offline host started (default model), over telnet.
#include <gtest/gtest.h>

#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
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

// The nameless keyword 1729 has no help to show it: a direct reader gets
// the millisecond counter itself.
TEST_F(FastAccessKeywordsTest, MillisecondCounterKeywordHandsOverTheCounter)
{
    const CCommand* timer = Commands().GetCommandInstance(1729, 1);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetFastAccessAddress(), &CHwInterface::m_1msTimer);
}

}  // namespace
