// The cyclic channel's handler: which module payloads it takes and how the
// module's block lands in CCyclicData, the payload it builds in and outside
// the cyclic state, the answers to the module's requests (drive parameters,
// brake tests, STO pulses), the drive's requests and their answers, and the
// field reads of the cyclic data. The test thread plays the link; where a
// caller waits, the caller runs on a std::thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "AssertException.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CGetSafetyCyclicDataCommand.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CCyclicData;
using Safety::CCyclicDataHandler;
using Safety::CDataHandler;
using Bytes = std::vector<std::uint8_t>;
using BrakeTestData = CCyclicDataHandler::BrakeTestData;

// A payload of three blocks.
Bytes Frame(const Bytes& block_1, const Bytes& block_2, const Bytes& block_3)
{
    Bytes payload{static_cast<std::uint8_t>(block_1.size())};
    payload.insert(payload.end(), block_1.begin(), block_1.end());
    payload.push_back(static_cast<std::uint8_t>(block_2.size()));
    payload.insert(payload.end(), block_2.begin(), block_2.end());
    payload.push_back(static_cast<std::uint8_t>(block_3.size()));
    payload.insert(payload.end(), block_3.begin(), block_3.end());
    return payload;
}

class CyclicDataHandlerTest : public ::testing::Test
{
protected:
    int Receive(const Bytes& payload)
    {
        return m_handler.ReceiveFrame(payload.data(), static_cast<std::uint8_t>(payload.size()));
    }
    Bytes Build()
    {
        std::uint8_t buffer[255] = {};
        std::uint8_t length = 0;
        EXPECT_EQ(m_handler.BuildTransmitFrame(buffer, 255, length), CDataHandler::FRAME_READY);
        return Bytes(buffer, buffer + length);
    }
    // Block 3 of the next payload (outside the cyclic state block 1 is empty).
    Bytes NextAnswer()
    {
        const Bytes payload = Build();
        const std::size_t at = 2U + payload.at(1);
        return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at + 1), payload.end());
    }
    // Receives a module request, then checks the drive's answer in two
    // frames, the module taking it back, and that no answer follows.
    void ExpectAnswered(const Bytes& request, const Bytes& answer)
    {
        ASSERT_EQ(Receive(Frame({}, request, {})), CDataHandler::RECEIVE_ACCEPTED);
        EXPECT_EQ(NextAnswer(), answer);
        // Repeated until the module takes its request back.
        ASSERT_EQ(Receive(Frame({}, request, {})), CDataHandler::RECEIVE_ACCEPTED);
        EXPECT_EQ(NextAnswer(), answer);
        ASSERT_EQ(Receive({0, 0, 0}), CDataHandler::RECEIVE_ACCEPTED);
        EXPECT_EQ(NextAnswer(), Bytes{});
    }
    Bytes NextRequest()
    {
        const Bytes payload = Build();
        const std::size_t at = 1U + payload.at(0);
        return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + 1 + payload.at(at)));
    }
    // Waits (bounded) until the handler holds a request.
    bool WaitBusy()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_handler.IsBusy() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return m_handler.IsBusy();
    }

    ScopedLogCapture m_log;
    Safety::CDriveParameters m_parameters{1, {}};
    CCyclicData m_data;
    Safety::SafetyDriveValues m_values;
    CCyclicDataHandler m_handler{m_parameters, m_data, m_values, nullptr, 5000};
};

TEST_F(CyclicDataHandlerTest, TakesOnlyWellFormedModulePayloads)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        int result;
    };
    const std::vector<Case> cases = {
        {"three empty blocks", {0, 0, 0}, CDataHandler::RECEIVE_ACCEPTED},
        {"too short", {0, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"module block of 32 bytes", Frame(Bytes(32, 7), {}, {}), CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"module block of another length", {5, 1, 2, 3, 4, 5, 0, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"request past the payload", {0, 4, 1, 0}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"answer past the payload", {0, 0, 3, 19}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"trailing bytes after an answer", {0, 0, 1, 26, 9}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"trailing bytes without an answer", {0, 0, 0, 9, 9}, CDataHandler::RECEIVE_ACCEPTED},
        {"request ending at the payload's end", {0, 1, 9, 0}, CDataHandler::RECEIVE_ACCEPTED},
        {"answer ending at the payload's end", {0, 0, 1, 26}, CDataHandler::RECEIVE_ACCEPTED},
        {"answer one byte short", {0, 0, 2, 26}, CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"module block one byte short", Bytes(35, 33), CDataHandler::RECEIVE_BAD_PAYLOAD},
        {"longest payload", Bytes(153, 0), CDataHandler::RECEIVE_ACCEPTED},
        {"too long", Bytes(154, 0), CDataHandler::RECEIVE_BAD_PAYLOAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Receive(c.payload), c.result);
        // Nothing of a refused or empty block reaches the cyclic data.
        EXPECT_EQ(m_data, CCyclicData());
    }
}

TEST_F(CyclicDataHandlerTest, StoresTheModuleBlockFromByteZeroWithItsWordsInHostOrder)
{
    Bytes block(33, 0);
    block[0] = 6;                                   // module state
    block[3] = 0x05;                                // SIN1 and SIN3
    const Bytes monitor_1 = {0x00, 0x00, 0x01, 0x02};
    std::copy(monitor_1.begin(), monitor_1.end(), block.begin() + 5);
    block[9] = 0x11;                                // monitor 2: 0x11223344
    block[10] = 0x22;
    block[11] = 0x33;
    block[12] = 0x44;
    block[13 + 2] = 0x08;                           // axis 1: SS1_1 active
    block[32] = 0xAB;
    ASSERT_EQ(Receive(Frame(block, {}, {})), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(m_data[0], 6);
    EXPECT_EQ(m_data[3], 0x05);
    std::uint32_t word = 0;
    std::memcpy(&word, m_data.data() + 5, sizeof(word));
    EXPECT_EQ(word, 0x0102U);
    std::memcpy(&word, m_data.data() + 9, sizeof(word));
    EXPECT_EQ(word, 0x11223344U);
    EXPECT_TRUE(m_data.IsFunctionActive(1, 2, 0x08));
    EXPECT_FALSE(m_data.IsFunctionActive(2, 2, 0x08));
    std::memcpy(&word, m_data.data() + 29, sizeof(word));
    EXPECT_EQ(word, 0xABU);
    // The keywords' getters read it as the module state and monitor word.
    std::uint64_t value = 0;
    Safety::CGetSafetyCyclicDataCommand<std::uint8_t> state(m_data, 0, 0, 8, false);
    ASSERT_EQ(state.Get(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 6U);
    Safety::CGetSafetyCyclicDataCommand<std::uint32_t> monitor(m_data, 5, 0, 32, false);
    ASSERT_EQ(monitor.Get(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0x0102U);
    // A function bit, as read and as shown inverted.
    Safety::CGetSafetyCyclicDataCommand<bool> active(m_data, 15, 3, 1, false);
    ASSERT_EQ(active.Get(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);
    Safety::CGetSafetyCyclicDataCommand<bool> inverted(m_data, 15, 3, 1, true);
    ASSERT_EQ(inverted.Get(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0U);
    // A field that runs past the block is refused, not read beyond it.
    Safety::CGetSafetyCyclicDataCommand<std::uint32_t> outside(m_data, 31, 0, 32, false);
    EXPECT_EQ(outside.Get(value), CmdStatus::InvalidData);
}

TEST_F(CyclicDataHandlerTest, StoresEveryByteOfTheModuleBlockAndSwapsOnlyTheFourWords)
{
    Bytes block(33);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i + 1);
    }
    ASSERT_EQ(Receive(Frame(block, {}, {})), CDataHandler::RECEIVE_ACCEPTED);
    Bytes expected = block;
    for (const std::size_t at : {5U, 9U, 25U, 29U}) {
        const std::uint32_t word = (std::uint32_t{block[at]} << 24) | (std::uint32_t{block[at + 1]} << 16) |
                                   (std::uint32_t{block[at + 2]} << 8) | block[at + 3];
        std::memcpy(expected.data() + at, &word, sizeof(word));
    }
    EXPECT_EQ(Bytes(m_data.begin(), m_data.end()), expected);
}

TEST(CyclicDataTest, EachFunctionByteBelongsToItsAxisAndIndex)
{
    // Axis 1's five function bytes start at byte 13, axis 2's at byte 18.
    for (std::uint8_t group = 1; group <= 2; ++group) {
        for (std::uint8_t index = 0; index <= 4; ++index) {
            SCOPED_TRACE(testing::Message() << int(group) << "/" << int(index));
            CCyclicData data;
            data[(group == 1 ? 13U : 18U) + index] = 0x24;
            for (std::uint8_t g = 1; g <= 2; ++g) {
                for (std::uint8_t i = 0; i <= 4; ++i) {
                    const bool mine = g == group && i == index;
                    EXPECT_EQ(data.IsFunctionActive(g, i, 0x04), mine);
                    EXPECT_EQ(data.IsFunctionActive(g, i, 0x20), mine);
                    EXPECT_FALSE(data.IsFunctionActive(g, i, 0xDB));
                }
            }
        }
    }
}

TEST(CyclicDataTest, FieldsAndFunctionBitsRefuseWhatTheBlockCannotGive)
{
    CCyclicData data;
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xC0);
    EXPECT_EQ(data[2], 0x40);
    const std::uint32_t word = 0x0102A5F0;
    std::memcpy(data.data() + 5, &word, sizeof(word));
    data[32] = 0x81;
    struct Case
    {
        std::size_t offset;
        std::uint8_t shift;
        std::uint8_t count;
        int result;
        std::uint32_t value;
    };
    const Case cases[] = {
        {0, 0, 8, 0, 0xFF},   {1, 6, 1, 0, 1},       {1, 5, 1, 0, 0},  {5, 0, 32, 0, word},
        {5, 4, 8, 0, 0x0F},   {32, 7, 1, 0, 1},      {33, 0, 8, 1, 0}, {5, 9, 8, 1, 0},
        {5, 0, 0, 1, 0},      {32, 0, 16, 1, 0},     {30, 0, 32, 1, 0},
        // Limits at both sides: shift 8, a count of 32 (4 bytes) and 33 (5).
        {5, 8, 9, 0, 0xA5},   {6, 8, 8, 0, 0},       {29, 0, 32, 0, 0x81000000}, {29, 0, 33, 1, 0},
        {5, 0, 1, 0, 0},      {5, 4, 1, 0, 1},       {5, 0, 24, 0, 0x02A5F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << int(c.shift) << "/" << int(c.count));
        std::uint32_t value = 7;
        EXPECT_EQ(CCyclicData::GetField(data, c.offset, c.shift, c.count, value), c.result);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_THROW((void)data.IsFunctionActive(3, 0, 1), AssertException);
    EXPECT_THROW((void)data.IsFunctionActive(1, 5, 1), AssertException);
}

TEST_F(CyclicDataHandlerTest, BuildsTheDriveBlockOnlyInTheCyclicState)
{
    m_values.position[0] = 0x01020304;
    m_values.input_bits = 0xA5;
    m_values.current[1] = -1;
    EXPECT_EQ(Build(), (Bytes{0, 0, 0}));
    m_handler.SetLinkState(3);
    const Bytes payload = Build();
    ASSERT_EQ(payload.size(), 21U);
    EXPECT_EQ(payload[0], 18);
    EXPECT_EQ(Bytes(payload.begin() + 1, payload.begin() + 5), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(payload[9], 0xA5);
    EXPECT_EQ(Bytes(payload.begin() + 15, payload.begin() + 19), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(payload.end() - 2, payload.end()), (Bytes{0, 0}));
}

TEST_F(CyclicDataHandlerTest, TheDriveBlockPutsEachFieldAtItsWireOffset)
{
    m_values.position[0] = 0x01020304;
    m_values.position[1] = 0x05060708;
    m_values.input_bits = 0x09;
    m_values.input_pin = 0x0A;
    m_values.current[0] = 0x0B0C0D0E;
    m_values.current[1] = 0x0F101112;
    for (std::uint32_t state = 0; state <= 9; ++state) {
        SCOPED_TRACE(state);
        m_handler.SetLinkState(state);
        Bytes expected = {0, 0, 0};
        if (state == 3) {
            expected = {18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0};
        }
        EXPECT_EQ(Build(), expected);
    }
}

TEST_F(CyclicDataHandlerTest, AnswersTheModulesRequestsUntilItTakesThemBack)
{
    struct Case
    {
        const char* name;
        Bytes request;
        Bytes answer;
    };
    const std::vector<Case> cases = {
        {"read of the start-up flag", {1, 0, 1}, {0x13, 1}},
        {"read of an unknown parameter", {1, 0x0F, 0xFF}, {0x15, 2}},
        {"read of a wrong length", {1, 0, 1, 0}, {0x15, 41}},
        {"write of a read-only parameter", {2, 0, 5, 9}, {0x15, 3}},
        {"write of a wrong length", {2, 0, 1, 0, 0}, {0x15, 6}},
        {"write of an unknown parameter", {2, 0x0F, 0xFF, 1}, {0x15, 2}},
        {"write of the start-up flag", {2, 0, 1, 0}, {0x1A}},
        {"STO pulse counters", {8}, {0x13, 0, 0, 0, 0}},
        {"unknown request", {9}, {0x15, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAnswered(c.request, c.answer);
    }
    EXPECT_FALSE(m_parameters.GetStartupFlag());
    // Every module frame while its request is pending counts as refused.
    EXPECT_EQ(m_handler.GetRejectedRequests(), 2U * cases.size());
}

TEST_F(CyclicDataHandlerTest, BrakeTestRequestsOfTheModuleReachTheObserver)
{
    std::vector<BrakeTestData> seen;
    std::uint8_t refuse_with = 0;
    (void)m_handler.GetBrakeTestRequestNotifier().AppendObserver(
        new CCyclicDataHandler::BrakeTestNotifier::CCustomisedObserverStdFunction([&](BrakeTestData& data) {
            seen.push_back(data);
            data.result = refuse_with;
        }));
    struct Case
    {
        const char* name;
        Bytes request;
        Bytes answer;
        bool observed;
        BrakeTestData data;
    };
    const std::vector<Case> cases = {
        {"start", {7, 1, 2, 9}, {0x1A}, true, {1, 2, 9, 0, 0, 0}},
        {"command 6 takes its flag from the extra byte", {7, 6, 1, 1, 4}, {0x1A}, true, {6, 1, 4, 1, 0, 0}},
        {"command 6 with a zero extra byte", {7, 6, 0, 1, 4}, {0x1A}, true, {6, 1, 4, 0, 0, 0}},
        {"error 3 maps to 6", {7, 0xFF, 3, 1, 0}, {0x1A}, true, {0xFF, 1, 0, 0, 6, 0}},
        {"error 7 maps to 255", {7, 0xFF, 7, 2, 0}, {0x1A}, true, {0xFF, 2, 0, 0, 255, 0}},
        {"command 6 in 4 bytes", {7, 6, 1, 1}, {0x15, 41}, false, {}},
        {"axis 0", {7, 1, 0, 9}, {0x15, 41}, false, {}},
        {"axis 3 reaches the observer", {7, 1, 3, 9}, {0x1A}, true, {1, 3, 9, 0, 0, 0}},
        {"axis 255 reaches the observer", {7, 0xFF, 1, 255, 2}, {0x1A}, true, {0xFF, 255, 2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        ExpectAnswered(c.request, c.answer);
        ASSERT_EQ(seen.size(), c.observed ? 1U : 0U);
        if (c.observed) {
            EXPECT_EQ(seen[0].command, c.data.command);
            EXPECT_EQ(seen[0].axis, c.data.axis);
            EXPECT_EQ(seen[0].value, c.data.value);
            EXPECT_EQ(seen[0].flag, c.data.flag);
            EXPECT_EQ(seen[0].mapped_value, c.data.mapped_value);
        }
    }
    // The whole mapping of a brake test error's extra byte.
    const struct
    {
        std::uint8_t extra;
        std::uint8_t mapped;
    } mapping[] = {{0, 255}, {1, 2}, {2, 3}, {3, 6}, {4, 7}, {5, 8},   {6, 10},
                   {7, 255}, {8, 12}, {9, 255}, {12, 255}, {255, 255}};
    for (const auto& m : mapping) {
        SCOPED_TRACE(int(m.extra));
        seen.clear();
        ExpectAnswered({7, 0xFF, m.extra, 2, 5}, {0x1A});
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0].mapped_value, m.mapped);
        EXPECT_EQ(seen[0].flag, 0);
        EXPECT_EQ(seen[0].axis, 2);
        EXPECT_EQ(seen[0].value, 5);
    }
    // An observer's result becomes the answer code.
    refuse_with = 8;
    ExpectAnswered({7, 1, 1, 9}, {0x15, 8});
}

TEST_F(CyclicDataHandlerTest, DriveRequestsNeedALinkedState)
{
    for (std::uint32_t state : {0U, 1U, 4U, 5U, 6U, 7U, 8U}) {
        SCOPED_TRACE(state);
        m_handler.SetLinkState(state);
        EXPECT_EQ(m_handler.RequestReboot(), 52);
        EXPECT_EQ(m_handler.RequestBrakeCommand(1, 2), 52);
    }
    EXPECT_TRUE(m_log.Contains("The cyclic data handler cannot handle the smm reboot request when the data link "
                               "layer is not in Cyclic or StartUp state (8)"));
    EXPECT_TRUE(m_log.Contains("The cyclic data handler cannot handle request when the data link layer is not in "
                               "Startup or Cyclic state (8)"));
    EXPECT_FALSE(m_handler.IsBusy());
    EXPECT_THROW((void)m_handler.RequestBrakeCommand(256, 2), AssertException);
}

TEST_F(CyclicDataHandlerTest, BrakeCommandsCarryTheAxisInTheTopBits)
{
    const struct
    {
        std::uint32_t state;
        std::uint16_t axis;
        std::uint8_t command;
        std::uint8_t axis_byte;
    } cases[] = {{2, 1, 3, 0x40}, {3, 2, 4, 0x80}, {3, 1, 0, 0x40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        m_handler.SetLinkState(c.state);
        EStatus status = 1;
        std::thread caller([&] { status = m_handler.RequestBrakeCommand(c.axis, c.command); });
        ASSERT_TRUE(WaitBusy());
        EXPECT_EQ(NextRequest(), (Bytes{5, c.command, c.axis_byte}));
        ASSERT_EQ(Receive(Frame({}, {}, {0x1A})), CDataHandler::RECEIVE_ACCEPTED);
        ASSERT_EQ(Receive({0, 0, 0}), CDataHandler::RECEIVE_ACCEPTED);
        caller.join();
        EXPECT_EQ(status, 0);
    }
}

TEST_F(CyclicDataHandlerTest, ARebootEndsOnTheFirstAcknowledgeAndTheNextRequestFollows)
{
    m_handler.SetLinkState(2);
    EStatus status = 1;
    std::thread caller([&] { status = m_handler.RequestReboot(); });
    ASSERT_TRUE(WaitBusy());
    const Bytes write = {2, 0, 9, 'a'};
    EXPECT_EQ(m_handler.CreateRequest(write.data(), 4, nullptr, 0, nullptr, true), 0);
    EXPECT_EQ(NextRequest(), Bytes{15});
    ASSERT_EQ(Receive(Frame({}, {}, {0x1A})), CDataHandler::RECEIVE_ACCEPTED);
    caller.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NextRequest(), write);
}

TEST_F(CyclicDataHandlerTest, DataAnswersAndRefusalsReachTheWaitingCaller)
{
    m_handler.SetLinkState(3);
    struct Case
    {
        const char* name;
        Bytes answer;
        EStatus status;
        Bytes value;
    };
    const std::vector<Case> cases = {
        {"value", {0x13, 1, 2}, 0, {1, 2}},
        {"refusal 14", {0x15, 14}, 2, {0, 0}},
        {"refusal 46", {0x15, 46}, 380, {0, 0}},
        {"refusal 15", {0x15, 15}, 1, {0, 0}},
        {"refusal without its code", {0x15}, 3, {0, 0}},
        {"value too long", {0x13, 1, 2, 3}, 258, {0, 0}},
        {"value of one byte", {0x13, 7}, 0, {7, 0}},
        {"value without its bytes", {0x13}, 258, {0, 0}},
        {"acknowledge where a value is due", {0x1A, 0}, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t value[2] = {0, 0};
        EStatus status = 0xFFFF;
        const std::uint8_t read[] = {1, 0x10, 0x60};
        std::thread caller([&] { status = m_handler.CreateRequest(read, 3, value, 2, nullptr, false); });
        ASSERT_TRUE(WaitBusy());
        EXPECT_EQ(NextRequest(), Bytes(read, read + 3));
        ASSERT_EQ(Receive(Frame({}, {}, c.answer)), CDataHandler::RECEIVE_ACCEPTED);
        // Answered: no longer sent; the next frame without an answer ends it.
        EXPECT_EQ(NextRequest(), Bytes{});
        ASSERT_EQ(Receive({0, 0, 0}), CDataHandler::RECEIVE_ACCEPTED);
        caller.join();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(Bytes(value, value + 2), c.value);
    }
}

TEST_F(CyclicDataHandlerTest, BrakeTestCommandResultsAreNotified)
{
    m_handler.SetLinkState(3);
    std::vector<BrakeTestData> results;
    (void)m_handler.GetBrakeTestResultNotifier().AppendObserver(
        new CCyclicDataHandler::BrakeTestNotifier::CCustomisedObserverStdFunction(
            [&](BrakeTestData& data) { results.push_back(data); }));
    const std::uint8_t start[] = {7, 1, 2, 3};
    ASSERT_EQ(m_handler.CreateRequest(start, 4, nullptr, 0, nullptr, true), 0);
    // The module is still busy: the request stays on the link.
    ASSERT_EQ(Receive(Frame({}, {}, {0x20})), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(NextRequest(), Bytes(start, start + 4));
    ASSERT_EQ(Receive(Frame({}, {}, {0x15, 11})), CDataHandler::RECEIVE_ACCEPTED);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].command, 1);
    EXPECT_EQ(results[0].axis, 2);
    EXPECT_EQ(results[0].value, 3);
    EXPECT_EQ(results[0].result, 11);
    // Nobody waits: the end of the request frees its position.
    ASSERT_EQ(Receive({0, 0, 0}), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_FALSE(m_handler.IsBusy());
    // An answer without a request is counted.
    ASSERT_EQ(Receive(Frame({}, {}, {0x1A})), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(m_handler.GetRejectedResponses(), 1U);
}

TEST(CyclicDataHandlerSizeTest, ParameterSizesSuitTheirTypes)
{
    // Per type code the lengths that fit; every other length (and every
    // length of another type) is refused.
    const struct
    {
        std::uint32_t type;
        std::vector<int> lengths;
    } cases[] = {{0, {}},           {1, {1}},          {2, {1}}, {3, {2}}, {4, {4}}, {5, {4}},
                 {6, {2, 3, 4, 5, 6, 200, 255}}, {7, {2, 3, 4, 5, 6, 200, 255}}, {8, {}}, {255, {}}};
    for (const auto& c : cases) {
        for (const int length : {0, 1, 2, 3, 4, 5, 6, 200, 255}) {
            SCOPED_TRACE(testing::Message() << c.type << "/" << length);
            const bool valid = std::find(c.lengths.begin(), c.lengths.end(), length) != c.lengths.end();
            EXPECT_EQ(CCyclicDataHandler::IsValidParameterSize(c.type, static_cast<std::uint8_t>(length)), valid);
        }
    }
}

}  // namespace
