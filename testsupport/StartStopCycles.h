// Runs the real program through repeated start/stop cycles of its default
// model on a free port, then exits it: a sanitizer report ends the program
// with a failure status, which the exit check sees.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OfflineProcess.h"
#include "TelnetClient.h"

inline void ExpectCleanStartStopCycles(int cycles)
{
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + std::to_string(TelnetClient::FindFreePort()));
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(program.Command("start"), "");
        ASSERT_EQ(program.Command("stop"), "");
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}
