// A test suite that starts the real program once over the offline protocol
// (default model, telnet on a free port), connects a fresh telnet client for
// each test and ends the program when the suite is done.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "OfflineProcess.h"
#include "TelnetClient.h"

class StartedProgramTest : public ::testing::Test
{
protected:
    static constexpr auto kReplyTimeout = std::chrono::seconds(20);

    static void SetUpTestSuite()
    {
        s_program = new OfflineProcess();
        s_program->ReadUntil("==>");
        s_port = TelnetClient::FindFreePort();
        s_program->Command("port=" + std::to_string(s_port));
        ASSERT_EQ(s_program->Command("start"), "");
    }

    static void TearDownTestSuite()
    {
        EXPECT_EQ(s_program->Command("exit"), "bye\n");
        EXPECT_EQ(s_program->Wait(), 0);
        delete s_program;
        s_program = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(m_client.Connect(s_port)); }
    void TearDown() override { m_client.Close(); }

    // The reply without its closing line end and prompt.
    std::string Line(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        std::string reply = m_client.ReadUntil("-->", kReplyTimeout);
        const std::size_t end = reply.rfind("\r\n-->");
        return end == std::string::npos ? reply : reply.substr(0, end);
    }

    inline static OfflineProcess* s_program = nullptr;
    inline static std::uint16_t s_port = 0;
    TelnetClient m_client;
};
