// A test that starts the real program afresh for each test over the offline
// protocol (default model, telnet on a free port), connects a telnet client
// and ends the program when the test is done. The program starts in SetUp,
// so that a subclass's members (a ScopedSdRoot, say) exist before it does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "OfflineProcess.h"
#include "TelnetClient.h"

class FreshProgramTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::seconds kReplyTimeout{20};
    static constexpr std::chrono::seconds kConnectTimeout{5};

    void SetUp() override
    {
        m_program.emplace();
        m_port = TelnetClient::FindFreePort();
        m_program->ReadUntil("==>");
        m_program->Command("port=" + std::to_string(m_port));
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        ASSERT_EQ(m_program->Command("start"), "");
        ASSERT_TRUE(m_client.Connect(m_port, kConnectTimeout));
    }
    void TearDown() override
    {
        m_client.Close();
        m_program->Write("exit\n");
        EXPECT_EQ(m_program->Wait(), 0);
        // Gone before the subclass's members (the card it used, say).
        m_program.reset();
    }

    // Further settings over the offline protocol, given after the port and
    // before "start".
    virtual void BeforeStart() {}

    // The reply without its closing line end and prompt.
    std::string Ask(const std::string& line) { return m_client.Ask(line, kReplyTimeout); }

    // Stops and starts the drive in the same program (a fresh drive; a card
    // stays) and connects anew.
    void Restart()
    {
        m_client.Close();
        ASSERT_EQ(m_program->Command("stop"), "");
        ASSERT_EQ(m_program->Command("start"), "");
        ASSERT_TRUE(m_client.Connect(m_port, kConnectTimeout));
    }

    std::uint16_t m_port = 0;
    std::optional<OfflineProcess> m_program;
    TelnetClient m_client;
};
