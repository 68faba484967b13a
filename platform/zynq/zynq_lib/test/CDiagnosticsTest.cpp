#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDiagnostics.h"
#include "CFlashDriver.h"
#include "CThreadWatchdogCollection.h"
#include "CWatchdog.h"
#include "CWatchdogMonitors.h"
#include "ConsolePrintf.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

class DiagnosticsTest : public ::testing::Test
{
protected:
    void WriteCrashDump(const std::string& text)
    {
        ASSERT_EQ(flash.WriteFile("crashdump", std::vector<std::uint8_t>(text.begin(), text.end()), ""), 0);
    }

    ScopedLogCapture log;
    SimulatedFlash flash;
};

}  // namespace

TEST_F(DiagnosticsTest, CrashDumpIsReadAtStartAndClearedByKeyword)
{
    CDiagnostics diagnostics(&flash.Driver());
    CCommandList list;
    diagnostics.RegisterCommands(list);
    CCommand* clear = list.GetCommand(CDiagnostics::ID_CLEAR_CRASH_DUMP, 1).Value();
    EXPECT_STREQ(clear->GetName(), "DRV.CLRCRASHDUMP");

    diagnostics.PrintCrashDump();
    EXPECT_STREQ(diagnostics.GetCrashText(), "No Crash Information Available");
    EXPECT_EQ(clear->SetValue(0), 0);  // nothing stored: no error
    EXPECT_STREQ(diagnostics.GetCrashText(), "No Crash Information Available");

    WriteCrashDump("Data abort at 0x1234\r\n");
    diagnostics.PrintCrashDump();
    EXPECT_STREQ(diagnostics.GetCrashText(), "Data abort at 0x1234\r\n");
    EXPECT_EQ(diagnostics.GetCrashDumpSize(), 22u);
    EXPECT_EQ(clear->SetValue(0), 0);
    EXPECT_STREQ(diagnostics.GetCrashText(), "No Crash Information Available");
    auto file = IFileFactory::CreateFile(flash.Driver(), "crashdump");
    EXPECT_EQ(file->Exists(), 2);

    WriteCrashDump(std::string(16385, 'x'));
    diagnostics.PrintCrashDump();
    EXPECT_STREQ(diagnostics.GetStatusText(),
                 "\r\n Error - Crashdump will not fit into local buffer Status: 0\r\n");
    EXPECT_STREQ(diagnostics.GetCrashText(), "No Crash Information Available");

    CDiagnostics without_flash(nullptr);
    EXPECT_EQ(without_flash.ClearCrashDump(), 1);
}

TEST_F(DiagnosticsTest, SystemErrorsAndServiceWatchdogCrash)
{
    CDiagnostics::ReportSystemError("core/src/CCore", 77, "queue full");
    EXPECT_EQ(CDiagnostics::PendingSystemErrors(), 1u);
    CDiagnostics::FlushSystemErrors();
    EXPECT_EQ(CDiagnostics::PendingSystemErrors(), 0u);
    EXPECT_TRUE(log.Contains("core/src/CCore:77: Error Unexpected system error: Please contact Halvestrom. queue full"));

    CDiagnostics diagnostics(&flash.Driver());
    diagnostics.ServiceWatchdogCrash();
    EXPECT_TRUE(diagnostics.GetServiceCrashFlag());
    EXPECT_STREQ(diagnostics.GetServiceCrashText(), "CService Watchdog");
    EXPECT_TRUE(log.Contains("platform/zynq/zynq_lib/src/CDiagnostics:883: Error CService Watchdog"));
}

TEST(ConsolePrintfTest, LengthsAndRefusals)
{
    EXPECT_EQ(ConsolePrintf("abc\n"), 5);
    EXPECT_EQ(ConsolePrintf("%s", "abc"), 3);
    EXPECT_EQ(ConsolePrintf(nullptr), -1);
    EXPECT_EQ(ConsolePrintf("%s", std::string(253, 'a').c_str()), 253);
    EXPECT_EQ(ConsolePrintf("%s", std::string(254, 'a').c_str()), -1);
}

TEST(CWatchdogTest, ConstructionSetsTheCounters)
{
    watchdog_4kHz_counter = 0;
    crash_source = 3;
    CThreadWatchdogCollection watchdogs;
    CWatchdogMonitors monitors;
    CWatchdog watchdog(watchdogs, monitors);
    EXPECT_EQ(watchdog_4kHz_counter, 6);
    EXPECT_EQ(watchdog_1kHz_counter, 18);
    EXPECT_EQ(crash_source, 0xFF);
}
