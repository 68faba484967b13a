// A test fixture with a drive core started in process and a telnet client
// connected to its port; tests ask it keyword lines and get the reply
// without the prompt.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

class StartedTelnetDrive : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_client.Connect(m_drive.Port(), std::chrono::seconds(5))); }
    std::string Ask(const std::string& line) { return m_client.Ask(line, std::chrono::seconds(20)); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};
