// A row of the action table configured and switched on over telnet through
// the real program on its default model, reply bytes as the client sees
// them: the row's handlers are made, and since no thread runs the table's
// cycle the row counts nothing and a switched-off row stays on.
#include <gtest/gtest.h>

#include <string>

#include "StartedProgramTest.h"

namespace {

class ActionTableProgramTest : public StartedProgramTest
{
protected:
    // The whole reply of a line, its line end and prompt included.
    std::string Raw(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        return m_client.ReadUntil("-->", kReplyTimeout);
    }
};

}  // namespace

TEST_F(ActionTableProgramTest, ADigitalInputRowSwitchesOnAndStaysOnWithoutTheCycle)
{
    struct Exchange
    {
        const char* line;
        const char* reply;
    };
    const Exchange exchanges[] = {
        {"DOUT1.SOURCE 1", "\r\n-->"},
        {"ACTION2.SOURCE 2", "\r\n-->"},
        {"ACTION2.TASK 2", "\r\n-->"},
        {"ACTION2.TASKID 1", "\r\n-->"},
        {"ACTION2.CONDITION", "5 (Rising Edge)\r\n-->"},
        {"ACTION2.ACTIVE 1", "\r\n-->"},
        {"ACTION2.ACTIVE", "1\r\n-->"},
        {"ACTION2.RUNCOUNT", "0\r\n-->"},
        {"ACTION.RUNNING", "0\r\n-->"},
        {"ACTION2.ERROR", "No error\r\n-->"},
        // Switching off waits for the table's next cycle, which never comes.
        {"ACTION2.ACTIVE 0", "\r\n-->"},
        {"ACTION2.ACTIVE", "1\r\n-->"},
    };
    for (const Exchange& e : exchanges) {
        EXPECT_EQ(Raw(e.line), e.reply) << e.line;
    }
}
