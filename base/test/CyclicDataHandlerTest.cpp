// The cyclic channel's handler: which module payloads it takes, the payload
// it builds in and outside the cyclic state, the answers to the module's
// read and write requests, and how it takes the drive's requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDriveParameters.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CCyclicDataHandler;
using Safety::CDataHandler;
using Bytes = std::vector<std::uint8_t>;

class CyclicDataHandlerTest : public ::testing::Test
{
protected:
    std::uint8_t Receive(const Bytes& payload)
    {
        return m_handler.ReceivePayload(payload.data(), static_cast<std::uint8_t>(payload.size()));
    }
    Bytes Fill()
    {
        std::uint8_t buffer[255] = {};
        std::uint8_t length = 0;
        EXPECT_EQ(m_handler.FillPayload(buffer, sizeof(buffer), length), CDataHandler::FILL_NOTHING);
        return Bytes(buffer, buffer + length);
    }
    static Bytes ProcessData(Bytes tail)
    {
        Bytes payload(34, 0);
        payload[0] = 33;
        payload[1] = 6;
        payload.insert(payload.end(), tail.begin(), tail.end());
        return payload;
    }

    ScopedLogCapture m_log;
    Safety::CDriveParameters m_parameters{1, {}};
    CCyclicDataHandler::CyclicData m_image{};
    Safety::SafetyDriveValues m_values;
    CCyclicDataHandler m_handler{m_parameters, m_image, m_values};
};

TEST_F(CyclicDataHandlerTest, TakesOnlyWellFormedModulePayloads)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        std::uint8_t result;
    };
    const std::vector<Case> cases = {
        {"three empty blocks", {0, 0, 0}, CDataHandler::RECEIVE_ACCEPTED},
        {"too short", {0, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"process data of another length", {5, 1, 2, 3, 4, 5, 0, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"request past the payload", {0, 4, 1, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"answer past the payload", {0, 0, 3, 19}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"trailing bytes after an answer", {0, 0, 1, 26, 9}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"trailing bytes without an answer", {0, 0, 0, 9, 9}, CDataHandler::RECEIVE_ACCEPTED},
        {"too long", Bytes(154, 0), CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"process data and done", ProcessData({0, 1, 26}), CDataHandler::RECEIVE_ACCEPTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Receive(c.payload), c.result);
    }
    EXPECT_EQ(m_image[0], 33);
    EXPECT_EQ(m_image[1], 6);
}

TEST_F(CyclicDataHandlerTest, BuildsProcessDataOnlyInTheCyclicState)
{
    m_values.position[0] = 0x01020304;
    m_values.input_bits = 0xA5;
    m_values.current[1] = -1;
    EXPECT_EQ(Fill(), (Bytes{0, 0, 0}));
    m_handler.SetLinkState(3);
    const Bytes payload = Fill();
    ASSERT_EQ(payload.size(), 21U);
    EXPECT_EQ(payload[0], 18);
    EXPECT_EQ(Bytes(payload.begin() + 1, payload.begin() + 5), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(payload[9], 0xA5);
    EXPECT_EQ(Bytes(payload.begin() + 15, payload.begin() + 19), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(payload.end() - 2, payload.end()), (Bytes{0, 0}));
}

TEST_F(CyclicDataHandlerTest, AnswersTheModulesReadAndWriteRequests)
{
    // The module reads drive parameter 1 (the start-up flag) ...
    ASSERT_EQ(Receive({0, 3, 1, 0, 1, 0}), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(Fill(), (Bytes{0, 0, 2, 19, 1}));
    // ... then writes it to 0, which ends the drive's start-up.
    ASSERT_EQ(Receive({0, 4, 2, 0, 1, 0, 0}), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(Fill(), (Bytes{0, 0, 1, 26}));
    EXPECT_FALSE(m_parameters.GetStartupFlag());
    // An unknown parameter is answered with an error; the answer goes once.
    ASSERT_EQ(Receive({0, 3, 1, 0x0F, 0xFF, 0}), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(Fill(), (Bytes{0, 0, 2, 21, 1}));
    EXPECT_EQ(Fill(), (Bytes{0, 0, 0}));
}

TEST_F(CyclicDataHandlerTest, TakesOneDriveRequestAtATime)
{
    const std::uint8_t reboot = 15;
    for (std::uint32_t state : {0U, 1U, 4U, 5U, 6U, 7U, 8U}) {
        SCOPED_TRACE(state);
        m_handler.SetLinkState(state);
        EXPECT_EQ(m_handler.Request(&reboot, 1, nullptr, 0), 52);
    }
    m_handler.SetLinkState(2);
    EXPECT_EQ(m_handler.Request(&reboot, 1, nullptr, 0), 0);
    EXPECT_TRUE(m_handler.IsRequestPending());
    EXPECT_EQ(Fill(), (Bytes{0, 1, 15, 0}));
    const std::uint8_t read[] = {1, 0x10, 0x60};
    EXPECT_EQ(m_handler.Request(read, sizeof(read), nullptr, 0), 19);
    std::uint8_t answer[2] = {};
    EXPECT_EQ(m_handler.Request(read, sizeof(read), answer, sizeof(answer)), 125);
    // The module's answer ends the request.
    ASSERT_EQ(Receive({0, 0, 1, 26}), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_FALSE(m_handler.IsRequestPending());
    EXPECT_EQ(m_handler.Request(nullptr, 1, nullptr, 0), 3);
}

}  // namespace
