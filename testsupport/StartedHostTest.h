// A test suite that starts the offline host in process once (default model,
// telnet on a free port), connects a fresh telnet client for each test and
// ends the host when the suite is done. Tests reach the host's objects
// through `s_host`.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "COffline.h"
#include "TelnetClient.h"

class StartedHostTest : public ::testing::Test
{
protected:
    static constexpr auto kReplyTimeout = std::chrono::seconds(20);

    static void SetUpTestSuite()
    {
        s_host = new offline::COffline();
        std::ostringstream out;
        s_port = TelnetClient::FindFreePort();
        s_host->WritePort(out, std::to_string(s_port));
        s_host->Start(out);
    }
    static void TearDownTestSuite()
    {
        delete s_host;
        s_host = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_host->IsStarted());
        ASSERT_TRUE(m_client.Connect(s_port));
    }

    std::string Line(const std::string& line) { return m_client.Ask(line, kReplyTimeout); }

    inline static offline::COffline* s_host = nullptr;
    inline static std::uint16_t s_port = 0;
    TelnetClient m_client;
};
