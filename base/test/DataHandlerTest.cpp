// The request queue every safety data handler shares: the waits without a
// link, a full queue, the answer-code table, requests nobody waits for, a
// request its caller gave up, and a link reset under a waiting caller. The
// test thread plays the link; waiting callers run on a std::thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CFirmwareUpdateDataHandler.h"
#include "Safety/CSafetyParametersDataHandler.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CDataHandler;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// One handler of each channel, as a card builds them; the firmware channel's
// 10 s wait can be shortened.
struct DataHandlerTestChannels
{
    DataHandlerTestChannels(Safety::CDriveParameters& parameters, Safety::CCyclicData& data,
                            const Safety::SafetyDriveValues& values,
                            std::uint32_t firmware_wait_ms = Safety::CFirmwareUpdateDataHandler::TIMING.wait_timeout_ms)
        : cyclic(parameters, data, values), firmware(information, firmware_wait_ms)
    {
    }

    Safety::CCyclicDataHandler cyclic;
    Safety::CSafetyParametersDataHandler parameters;
    Safety::CVerifyFirmwareInformation information;
    Safety::CFirmwareUpdateDataHandler firmware;
};

class DataHandlerTest : public ::testing::Test
{
protected:
    // The request block of the next cyclic payload.
    Bytes NextRequest(Safety::CCyclicDataHandler& handler)
    {
        std::uint8_t payload[255] = {};
        std::uint8_t length = 0;
        (void)handler.BuildTransmitFrame(payload, 255, length);
        const std::size_t at = 1U + payload[0];
        return Bytes(payload + at + 1, payload + at + 1 + payload[at]);
    }

    ScopedLogCapture m_log;
    Safety::CDriveParameters m_parameters{1, {}};
    Safety::CCyclicData m_data;
    Safety::SafetyDriveValues m_values;
};

TEST_F(DataHandlerTest, WithoutALinkARequestTimesOutAfterItsHandlersWait)
{
    DataHandlerTestChannels channels(m_parameters, m_data, m_values, 60);
    const struct
    {
        const char* name;
        CDataHandler& handler;
        int wait_ms;
    } cases[] = {{"cyclic", channels.cyclic, 20},
                 {"parameters", channels.parameters, 110},
                 {"firmware", channels.firmware, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint8_t request = 1;
        std::uint8_t length = 9;
        const auto start = Clock::now();
        EXPECT_EQ(c.handler.CreateRequest(&request, 1, nullptr, 0, &length, false), 125);
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(c.wait_ms));
        EXPECT_LT(waited, std::chrono::milliseconds(c.wait_ms + 2000));
        EXPECT_EQ(length, 0);
        EXPECT_FALSE(c.handler.IsBusy());
    }
}

TEST_F(DataHandlerTest, AFourthRequestFindsTheQueueFullAndLeavesTheLockFree)
{
    Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values);
    handler.SetLinkState(3);
    const Bytes requests[] = {{2, 0, 9, 1}, {2, 0, 9, 2}, {2, 0, 9, 3}};
    for (const Bytes& request : requests) {
        EXPECT_EQ(handler.CreateRequest(request.data(), 4, nullptr, 0, nullptr, true), 0);
    }
    const Bytes fourth = {1, 0, 1};
    EXPECT_EQ(handler.CreateRequest(fourth.data(), 3, nullptr, 0, nullptr, true), 125);
    EXPECT_TRUE(m_log.Contains("Cannot create a request. All queue positions are taken (request type 2 in progress "
                               "0x00 0x09). Next pos: 0 Act pos: 0 Size 3"));
    // The positions are served in order; the first to end takes the new
    // request at once (the lock was given back).
    const Bytes acknowledge = {0, 0, 1, 0x1A};
    const Bytes nothing = {0, 0, 0};
    EXPECT_EQ(NextRequest(handler), requests[0]);
    ASSERT_EQ(handler.ReceiveFrame(acknowledge.data(), 4), CDataHandler::RECEIVE_ACCEPTED);
    ASSERT_EQ(handler.ReceiveFrame(nothing.data(), 3), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(handler.CreateRequest(fourth.data(), 3, nullptr, 0, nullptr, true), 0);
    for (const Bytes& expected : {requests[1], requests[2], fourth}) {
        EXPECT_EQ(NextRequest(handler), expected);
        ASSERT_EQ(handler.ReceiveFrame(acknowledge.data(), 4), CDataHandler::RECEIVE_ACCEPTED);
        ASSERT_EQ(handler.ReceiveFrame(nothing.data(), 3), CDataHandler::RECEIVE_ACCEPTED);
    }
    EXPECT_FALSE(handler.IsBusy());
}

TEST(DataHandlerCodesTest, ModuleAnswerCodesTranslateToDriveStatuses)
{
    // The whole table of the module's answer codes; every code not in it is
    // an unknown fault (1).
    const struct
    {
        std::uint8_t code;
        EStatus status;
    } table[] = {{0, 0},    {1, 143},  {2, 3},    {3, 7},    {4, 52},   {5, 256},  {6, 257},  {7, 258},
                 {8, 259},  {9, 3},    {10, 3},   {11, 3},   {12, 260}, {13, 261}, {14, 2},   {18, 267},
                 {19, 125}, {20, 34},  {21, 262}, {22, 3},   {36, 3},   {37, 52},  {38, 263}, {39, 264},
                 {40, 9},   {41, 265}, {42, 266}, {43, 352}, {44, 278}, {45, 283}, {46, 380}};
    for (unsigned code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        EStatus expected = 1;
        for (const auto& row : table) {
            if (row.code == code) {
                expected = row.status;
            }
        }
        EXPECT_EQ(CDataHandler::TranslateCode(static_cast<std::uint8_t>(code)), expected);
    }
}

TEST_F(DataHandlerTest, ARequestNobodyWaitsForIsSentAsItWasQueued)
{
    Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values);
    handler.SetLinkState(3);
    std::uint8_t buffer[] = {2, 0, 9, 'a', 'b'};
    ASSERT_EQ(handler.CreateRequest(buffer, sizeof(buffer), nullptr, 0, nullptr, true), 0);
    // The caller has returned and reuses its buffer.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(NextRequest(handler), (Bytes{2, 0, 9, 'a', 'b'}));
    EXPECT_EQ(NextRequest(handler), (Bytes{2, 0, 9, 'a', 'b'}));
}

TEST_F(DataHandlerTest, ARequestItsCallerGaveUpDoesNotHoldUpTheNext)
{
    Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values, nullptr, 30);
    handler.SetLinkState(3);
    EStatus status = 0;
    std::thread caller([&] {
        const std::uint8_t read[] = {1, 0x10, 0x60};
        std::uint8_t value[2] = {};
        status = handler.CreateRequest(read, 3, value, 2, nullptr, false);
    });
    caller.join();
    EXPECT_EQ(status, 125);
    EXPECT_FALSE(handler.IsBusy());
    const Bytes write = {2, 0, 9, 7};
    ASSERT_EQ(handler.CreateRequest(write.data(), 4, nullptr, 0, nullptr, true), 0);
    EXPECT_EQ(NextRequest(handler), write);
}

TEST_F(DataHandlerTest, ALinkResetWakesTheWaiterWithATimeout)
{
    Safety::CSafetyParametersDataHandler handler(5000);
    handler.SetLinkState(3);
    EStatus status = 0;
    std::thread caller([&] {
        const std::uint8_t start = 1;
        status = handler.CreateRequest(&start, 1, nullptr, 0, nullptr, false);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!handler.IsBusy() && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    const auto start = Clock::now();
    handler.Reset(false);
    caller.join();
    EXPECT_EQ(status, 125);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(handler.IsBusy());
}

TEST_F(DataHandlerTest, EachHandlerHasItsNumberOfQueuePositions)
{
    DataHandlerTestChannels channels(m_parameters, m_data, m_values);
    const struct
    {
        const char* name;
        CDataHandler& handler;
        int size;
    } cases[] = {{"cyclic", channels.cyclic, 3},
                 {"parameters", channels.parameters, 1},
                 {"firmware", channels.firmware, 1}};
    const std::uint8_t request = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.size; ++i) {
            EXPECT_EQ(c.handler.CreateRequest(&request, 1, nullptr, 0, nullptr, true), 0);
        }
        EXPECT_EQ(c.handler.CreateRequest(&request, 1, nullptr, 0, nullptr, true), 125);
        EXPECT_TRUE(m_log.Contains("Next pos: 0 Act pos: 0 Size " + std::to_string(c.size)));
    }
}

// The count-down of the request being served: it survives as many cycles as
// its handler's time-out cycles; the next cycle ends it with the module's
// time-out code, in the start-up exchange as in the cyclic state.
TEST_F(DataHandlerTest, ARequestTimesOutOnTheLinkOneCycleAfterItsTimeOutCycles)
{
    for (const std::uint32_t state : {2U, 3U}) {
        SCOPED_TRACE(state);
        const struct
        {
            int cycles;
            bool still_sent;
        } cyclic_cases[] = {{0, true}, {10, true}, {11, false}};
        for (const auto& c : cyclic_cases) {
            SCOPED_TRACE(c.cycles);
            Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values);
            handler.SetLinkState(state);
            const Bytes write = {2, 0, 9, 1};
            ASSERT_EQ(handler.CreateRequest(write.data(), 4, nullptr, 0, nullptr, true), 0);
            for (int i = 0; i < c.cycles; ++i) {
                handler.OnCycle();
            }
            EXPECT_EQ(NextRequest(handler), c.still_sent ? write : Bytes{});
        }
        // "Still busy" from the module starts the count-down again.
        Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values);
        handler.SetLinkState(state);
        const Bytes write = {2, 0, 9, 1};
        ASSERT_EQ(handler.CreateRequest(write.data(), 4, nullptr, 0, nullptr, true), 0);
        const Bytes busy = {0, 0, 1, 0x20};
        for (int i = 0; i < 10; ++i) {
            handler.OnCycle();
        }
        ASSERT_EQ(handler.ReceiveFrame(busy.data(), 4), CDataHandler::RECEIVE_ACCEPTED);
        for (int i = 0; i < 10; ++i) {
            handler.OnCycle();
        }
        EXPECT_EQ(NextRequest(handler), write);
        handler.OnCycle();
        EXPECT_EQ(NextRequest(handler), Bytes{});

        // The parameter channel counts 100 cycles: an acknowledge after them
        // still ends the request, one after the 101st cycle matches nothing.
        for (const int cycles : {100, 101}) {
            SCOPED_TRACE(cycles);
            Safety::CSafetyParametersDataHandler parameters;
            parameters.SetLinkState(state);
            const std::uint8_t start = 1;
            ASSERT_EQ(parameters.CreateRequest(&start, 1, nullptr, 0, nullptr, true), 0);
            std::uint8_t payload[255] = {};
            std::uint8_t length = 0;
            ASSERT_EQ(parameters.BuildTransmitFrame(payload, 255, length), CDataHandler::FRAME_READY);
            for (int i = 0; i < cycles; ++i) {
                parameters.OnCycle();
            }
            const std::uint8_t acknowledge = 0x61;
            ASSERT_EQ(parameters.ReceiveFrame(&acknowledge, 1), CDataHandler::RECEIVE_ACCEPTED);
            EXPECT_EQ(parameters.GetRejectedResponses(), cycles == 100 ? 0U : 1U);
            EXPECT_EQ(parameters.IsBusy(), cycles != 100);
        }
    }
}

// A link cycle in a state the handler does not serve abandons its requests:
// the cyclic and parameter channels are served in the start-up exchange and
// the cyclic state, the firmware channel only in the firmware update.
TEST_F(DataHandlerTest, ACycleOutsideTheServedLinkStatesAbandonsTheRequests)
{
    for (std::uint32_t state = 0; state <= 9; ++state) {
        SCOPED_TRACE(state);
        DataHandlerTestChannels channels(m_parameters, m_data, m_values);
        const struct
        {
            const char* name;
            CDataHandler& handler;
            bool served;
        } cases[] = {{"cyclic", channels.cyclic, state == 2 || state == 3},
                     {"parameters", channels.parameters, state == 2 || state == 3},
                     {"firmware", channels.firmware, state == 4}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            c.handler.SetLinkState(state);
            const std::uint8_t request = 1;
            ASSERT_EQ(c.handler.CreateRequest(&request, 1, nullptr, 0, nullptr, true), 0);
            c.handler.OnCycle();
            EXPECT_EQ(c.handler.IsBusy(), c.served);
        }
    }
}

// A silent reset takes the request off the link without waking its caller,
// who wakes when its own wait expires; a reset that is not silent wakes it
// at once. Both end with 125.
TEST_F(DataHandlerTest, ASilentResetLeavesTheWaiterToItsOwnWait)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        Safety::CCyclicDataHandler handler(m_parameters, m_data, m_values, nullptr, 1500);
        handler.SetLinkState(3);
        EStatus status = 0;
        Clock::duration waited{};
        std::thread caller([&] {
            const std::uint8_t reboot = 15;
            const auto start = Clock::now();
            status = handler.CreateRequest(&reboot, 1, nullptr, 0, nullptr, false);
            waited = Clock::now() - start;
        });
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!handler.IsBusy() && Clock::now() < deadline) {
            std::this_thread::yield();
        }
        handler.Reset(silent);
        EXPECT_EQ(NextRequest(handler), Bytes{});
        caller.join();
        EXPECT_EQ(status, 125);
        if (silent) {
            EXPECT_GE(waited, std::chrono::milliseconds(1500));
        } else {
            EXPECT_LT(waited, std::chrono::milliseconds(1500));
        }
    }
}

}  // namespace
