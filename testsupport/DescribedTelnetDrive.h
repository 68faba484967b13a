// A drive core started in process from the generated description of a
// model, with a telnet client connected to its port. Fixtures derive from
// it next to ::testing::Test, start the drive and ask it lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CodeShowingDisplay.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

class DescribedTelnetDrive
{
protected:
    // `adjust` (may be empty) runs after the descriptions were read and
    // before the system objects are built; `built` (may be empty) after the
    // system objects are built and before the operational start.
    void StartDescribed(const char* model, std::function<void(CDriveCore&)> adjust = {},
                        std::function<void(CDriveCore&)> built = {})
    {
        m_drive = std::make_unique<StartedDriveCore>(
            [this, model](CDriveCore& core) { DescribeDrive(core, m_files, model); }, std::move(adjust),
            std::move(built));
        ASSERT_TRUE(m_drive->IsTelnetStarted());
        ASSERT_TRUE(m_client.Connect(m_drive->Port(), std::chrono::seconds(5)));
    }
    void StopDescribed()
    {
        m_client.Close();
        m_drive.reset();
    }
    // Ends the drive's threads; its state may then be read here.
    CDriveCore& Halt()
    {
        m_client.Close();
        m_drive->Core().Shutdown();
        return m_drive->Core();
    }
    // The reply to one line, within 20 seconds.
    std::string Ask(const std::string& line) { return m_client.Ask(line, std::chrono::seconds(20)); }
    // Raises the telnet session to the Maintainer role with the code that a
    // display of the test's own shows.
    void LogInMaintainer()
    {
        m_display.ShowFor(m_drive->Core().GetUserManager());
        ASSERT_EQ(Ask("DRV.PWDROOT"), "");
        ASSERT_EQ(Ask("DRV.PWDROOT " + m_display.Code()), "");
    }

    // Before the drive: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    MemoryPowerBoardFiles m_files;
    std::unique_ptr<StartedDriveCore> m_drive;
    TelnetClient m_client;
};
