// The safe brake test of the safe motion monitor: its start checks, the
// module's requests and results through a whole test, a confirmed abort over
// the card's cyclic channel, the time-out, and the start as this drive runs
// it (the link rests, so the start command cannot be sent). The axis and
// brake keywords around it are test keywords that record what the test does.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CCyclicRequestFromSmm.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CSafeBrakeTest.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSmmSimulation.h"
#include "ScopedLogCapture.h"

namespace Safety {

namespace {

using BrakeTestData = Cyclic::Req::Brake::Test::Data;

// A drive keyword: a value with its writes, and as an action it records its
// argument; 1243 and 1244 share the axis's command-block mask.
class SafeBrakeTestKeyword : public CCommand
{
public:
    SafeBrakeTestKeyword(std::uint16_t id, std::uint16_t instance, std::uint64_t initial, std::uint32_t* mask)
        : CCommand(id, "", instance, 0), value(initial), m_mask(mask)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        request.value = value;
        return STATUS_SUCCESS;
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value;
        return STATUS_SUCCESS;
    }
    EStatus WriteDirect(std::uint32_t /*argument*/, const std::uint64_t* written) override
    {
        writes.push_back(*written);
        value = *written;
        return STATUS_SUCCESS;
    }
    EStatus RunAction(std::uint32_t argument, std::uint32_t /*a*/, std::uint32_t /*b*/) override
    {
        ++runs;
        if (GetId() == CSafeBrakeTest::ID_BLOCK_COMMANDS) {
            *m_mask |= argument;
        } else if (GetId() == CSafeBrakeTest::ID_RELEASE_COMMANDS) {
            *m_mask &= ~argument;
        }
        return STATUS_SUCCESS;
    }

    std::uint64_t value;
    std::vector<std::uint64_t> writes;
    int runs = 0;

private:
    std::uint32_t* m_mask;
};

// The card with the brake test's activation parameter of its own.
class SafeBrakeTestCard : public CSafeMotionMonitor
{
public:
    using CSafeMotionMonitor::CSafeMotionMonitor;
    std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length) override
    {
        if ((number == 0x1000 + 177 || number == 0x2000 + 177) && type == CParameterEntry::TYPE_U8 && length == 1) {
            *static_cast<std::uint8_t*>(buffer) = activation;
            return 0;
        }
        return CSafeMotionMonitor::ReadValue(number, buffer, type, length);
    }
    std::uint8_t activation = 1;
};

class SafeBrakeTestTest : public ::testing::Test
{
protected:
    // A one-axis card started as the drive starts it, with brake 1 on axis
    // 1 (brake 2 only on a two-brake drive), the axis enabled, at standstill
    // and its brakes released.
    void Build(std::uint8_t brakes = 2)
    {
        CSafeMotionMonitor::HardwareValues values;
        values.safety_option = 3;
        values.axis_count = 1;
        values.brake_count = brakes;
        values.drive_serial = "1234";
        values.drive_firmware_version = "M_02-12-00-001";
        m_card = std::make_unique<SafeBrakeTestCard>(values, m_list, SafetyAxisContext{1}, CSafetySystem::Settings{});
        m_card->AttachSmmSimulation(m_module);
        for (std::uint16_t brake = 1; brake <= brakes; ++brake) {
            brake_axis[brake - 1] = Add(CSafeBrakeTest::ID_BRAKE_AXIS, brake, brake == 1 ? 1 : 0);
            brake_state[brake - 1] = Add(CSafeBrakeTest::ID_BRAKE_STATE, brake, 1);
        }
        hold = Add(CSafeBrakeTest::ID_BRAKE_TEST_HOLD, 1, 0);
        zero = Add(CSafeBrakeTest::ID_ZERO_REACHED, 1, 1);
        active = Add(CSafetySystem::ID_AXIS_ACTIVE, 1, 1);
        (void)Add(CSafeBrakeTest::ID_BLOCK_COMMANDS, 1, 0);
        (void)Add(CSafeBrakeTest::ID_RELEASE_COMMANDS, 1, 0);
        end_torque = Add(CSafeBrakeTest::ID_END_TEST_TORQUE, 1, 0);
        ASSERT_TRUE(m_card->InitializeBeforeThreadsStart());
        test = m_card->GetBrakeTest();
        ASSERT_NE(test, nullptr);
        machine = test->GetMachine(1);
        ASSERT_NE(machine, nullptr);
    }
    SafeBrakeTestKeyword* Add(std::uint16_t id, std::uint16_t instance, std::uint64_t value)
    {
        auto* keyword = new SafeBrakeTestKeyword(id, instance, value, &block_mask);
        m_list.RegisterCommand(keyword);
        return keyword;
    }
    // A module request for axis 1; answers its result.
    std::uint8_t Request(std::uint8_t command, std::uint8_t brake, std::uint8_t flag = 0, std::uint8_t error = 0)
    {
        BrakeTestData data;
        data.command = command;
        data.axis = 1;
        data.value = brake;
        data.flag = flag;
        data.mapped_value = error;
        test->OnModuleRequest(data);
        return data.result;
    }
    void Result(std::uint8_t command, std::uint8_t code)
    {
        BrakeTestData data;
        data.command = command;
        data.axis = 1;
        data.result = code;
        test->OnCommandResult(data);
    }
    std::uint8_t Brake(std::uint16_t brake) { return *test->GetBrakeState(brake); }
    // The test thread plays the link on the card's cyclic handler: one
    // module frame in (no cyclic block, the module's request and its answer
    // to the drive's request), then the drive's next frame out, as its
    // request block and its answer block.
    struct DriveFrame
    {
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> answer;
    };
    DriveFrame Cycle(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& answer)
    {
        std::vector<std::uint8_t> in{0, static_cast<std::uint8_t>(request.size())};
        in.insert(in.end(), request.begin(), request.end());
        in.push_back(static_cast<std::uint8_t>(answer.size()));
        in.insert(in.end(), answer.begin(), answer.end());
        CCyclicDataHandler& handler = m_card->GetCyclicHandler();
        EXPECT_EQ(handler.ReceiveFrame(in.data(), static_cast<std::uint8_t>(in.size())), CDataHandler::RECEIVE_ACCEPTED);
        std::uint8_t out[255] = {};
        std::uint8_t length = 0;
        EXPECT_EQ(handler.BuildTransmitFrame(out, sizeof(out), length), CDataHandler::FRAME_READY);
        const std::size_t at_2 = 1U + out[0];
        const std::size_t at_3 = at_2 + 1U + out[at_2];
        return {std::vector<std::uint8_t>(out + at_2 + 1, out + at_3),
                std::vector<std::uint8_t>(out + at_3 + 1, out + at_3 + 1 + out[at_3])};
    }

    ScopedLogCapture m_log;
    CSmmSimulation m_module;
    CCommandList m_list;
    std::unique_ptr<SafeBrakeTestCard> m_card;
    std::uint32_t block_mask = 0;
    SafeBrakeTestKeyword* brake_axis[2] = {};
    SafeBrakeTestKeyword* brake_state[2] = {};
    SafeBrakeTestKeyword* hold = nullptr;
    SafeBrakeTestKeyword* zero = nullptr;
    SafeBrakeTestKeyword* active = nullptr;
    SafeBrakeTestKeyword* end_torque = nullptr;
    CSafeBrakeTest* test = nullptr;
    SafeBrakeTest::CAxisStateMachine* machine = nullptr;
};

TEST_F(SafeBrakeTestTest, StartChecksRefuseAndLeaveTheAxisFree)
{
    Build();
    EXPECT_EQ(machine->GetTimerName(), "SmmSafeBrakeTest_0");
    struct Case
    {
        const char* what;
        std::uint64_t brake_axis;
        std::uint64_t active;
        std::uint64_t released;
        std::uint64_t standstill;
        std::uint8_t activation;
        EStatus start;
        EStatus check;
    };
    const Case cases[] = {
        {"no brake attached", 0, 1, 1, 1, 1, 324, 324},
        {"brake on the other axis", 2, 1, 1, 1, 1, 324, 324},
        {"axis disabled", 1, 0, 1, 1, 1, 12, 12},
        {"brake closed", 1, 1, 0, 1, 1, 289, 289},
        {"axis moving", 1, 1, 1, 0, 1, 288, 288},
        {"not activated", 1, 1, 1, 1, 0, 0, 323},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brake_axis[0]->value = c.brake_axis;
        active->value = c.active;
        brake_state[0]->value = c.released;
        zero->value = c.standstill;
        m_card->activation = c.activation;
        EXPECT_EQ(test->CheckStart(*machine), c.check);
        if (c.start != 0) {
            EXPECT_EQ(test->Start(1), c.start);
            EXPECT_EQ(machine->state, 0);
            EXPECT_EQ(machine->start_failed, 1);
            EXPECT_EQ(block_mask, 0U);
        }
    }
    EXPECT_EQ(test->Start(2), 52);
}

TEST_F(SafeBrakeTestTest, ModuleLeadsATestOfTwoBrakesToItsEnd)
{
    Build();
    brake_axis[1]->value = 1;
    EXPECT_EQ(Request(2, 1), CSafeBrakeTest::REFUSED);  // no test running
    ASSERT_EQ(test->Start(1), 0);
    EXPECT_EQ(machine->state, 1);
    EXPECT_EQ(machine->brake_mask, 3);
    EXPECT_EQ(block_mask, CSafeBrakeTest::BLOCK_OWNER);
    EXPECT_EQ(test->CheckStart(*machine), 325);
    EXPECT_EQ(test->Start(1), 25);
    EXPECT_EQ(test->CanAbort(1), 52);

    Result(1, 0);
    EXPECT_EQ(machine->state, 2);
    EXPECT_EQ(hold->writes, std::vector<std::uint64_t>{1});
    EXPECT_EQ(test->CanAbort(1), 52);

    for (const std::uint8_t brake : {1, 2}) {
        SCOPED_TRACE(int(brake));
        EXPECT_EQ(Request(4, brake), CSafeBrakeTest::REFUSED);  // not prepared
        EXPECT_EQ(Request(2, brake), 0);
        EXPECT_EQ(Brake(brake), 3);
        EXPECT_EQ(Request(3, brake), 0);
        EXPECT_EQ(machine->state, 3);
        EXPECT_EQ(Brake(brake), 4);
        EXPECT_TRUE(m_card->GetTestTorqueRequest(1));
        EXPECT_EQ(test->CanAbort(1), 0);
        EXPECT_EQ(Request(4, brake), 0);
        EXPECT_EQ(Brake(brake), 5);
        const int torque_ends = end_torque->runs;
        EXPECT_EQ(Request(5, brake), 0);
        EXPECT_EQ(end_torque->runs, torque_ends + 1);
        EXPECT_FALSE(m_card->GetTestTorqueRequest(1));
        EXPECT_EQ(Brake(brake), 5);
        // Flag 1: another brake follows; flag 0: the last brake is done.
        EXPECT_EQ(Request(6, brake, brake == 1 ? 1 : 0), 0);
        EXPECT_EQ(Brake(brake), 1);
        EXPECT_EQ(machine->state, brake == 1 ? 3 : 0);
    }
    EXPECT_EQ(machine->error, 0);
    EXPECT_EQ(machine->brake_mask, 0);
    EXPECT_EQ(hold->writes, (std::vector<std::uint64_t>{1, 0}));
    EXPECT_EQ(block_mask, 0U);
    EXPECT_EQ(test->CanAbort(1), 52);
}

TEST_F(SafeBrakeTestTest, AbortTimeOutAndRefusalEndTheTest)
{
    Build();
    // The abort is allowed while testing only; the module confirms it.
    ASSERT_EQ(test->Start(1), 0);
    Result(1, 0);
    ASSERT_EQ(Request(2, 1), 0);
    ASSERT_EQ(Request(3, 1), 0);
    EXPECT_EQ(m_card->AbortBrakeTest(1), 0);
    EXPECT_EQ(machine->state, 4);
    EXPECT_EQ(test->CanAbort(1), 52);
    EXPECT_EQ(m_card->AbortBrakeTest(1), 52);
    EXPECT_EQ(Request(4, 1), CSafeBrakeTest::REFUSED);
    Result(0xFF, 0);
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, 11);
    EXPECT_EQ(Brake(1), 2);
    EXPECT_EQ(block_mask, 0U);

    // The time-out of a started test.
    *test->GetBrakeState(1) = 0;
    ASSERT_EQ(test->Start(1), 0);
    machine->OnTimer();
    EXPECT_TRUE(m_log.Contains("Safe Brake Test: Timeout detected (axis_id 1)"));
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, 9);
    EXPECT_EQ(Brake(1), 2);
    EXPECT_EQ(Brake(2), 0);
    EXPECT_EQ(block_mask, 0U);

    // The module refuses the start command; then aborts with its own error.
    ASSERT_EQ(test->Start(1), 0);
    Result(1, 5);
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, 1);
    ASSERT_EQ(test->Start(1), 0);
    Result(1, 0);
    EXPECT_EQ(Request(0xFF, 1, 0, 7), 0);
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, 7);
    EXPECT_EQ(block_mask, 0U);
}

// A whole test over the cyclic channel: the start command and the module's
// requests, then the abort, which the module confirms: the test ends with
// error 11 at once and the axis's commands are free again.
TEST_F(SafeBrakeTestTest, TheModuleConfirmsAnAbortOverTheCyclicChannel)
{
    using Bytes = std::vector<std::uint8_t>;
    const Bytes done{CCyclicDataHandler::ANSWER_DONE};
    Build(1);
    m_card->GetLink()->SetState(CDataLinkLayer::Cyclic);
    ASSERT_EQ(m_card->StartBrakeTest(1), 0);
    m_card->BrakeTestStep(1);
    EXPECT_EQ(Cycle({}, {}).request, (Bytes{7, 1, 1, 1}));
    (void)Cycle({}, done);
    EXPECT_EQ(machine->state, 2);
    (void)Cycle({}, {});
    for (const std::uint8_t command : {2, 3}) {
        SCOPED_TRACE(int(command));
        EXPECT_EQ(Cycle({7, command, 1, 1}, {}).answer, done);
        (void)Cycle({}, {});
    }
    ASSERT_EQ(machine->state, 3);
    ASSERT_EQ(Brake(1), 4);

    ASSERT_EQ(m_card->AbortBrakeTest(1), 0);
    m_card->BrakeTestStep(1);
    EXPECT_EQ(Cycle({}, {}).request, (Bytes{7, 0xFF, SafeBrakeTest::ERROR_ABORTED, 1, 1}));
    (void)Cycle({}, done);
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, SafeBrakeTest::ERROR_ABORTED);
    EXPECT_EQ(Brake(1), 2);
    EXPECT_EQ(block_mask, 0U);
    EXPECT_EQ(hold->writes, (std::vector<std::uint64_t>{1, 0}));
    (void)Cycle({}, {});
    EXPECT_FALSE(m_card->GetCyclicHandler().IsBusy());
    m_card->GetLink()->SetState(CDataLinkLayer::Restore);
}

// The module's brake test requests for an axis without a test are refused
// with 36, an axis the drive does not have as well; axis 0 names no axis.
TEST_F(SafeBrakeTestTest, ModuleRequestsForAnAxisWithoutATestAreRefused)
{
    using Bytes = std::vector<std::uint8_t>;
    Build(1);
    m_card->GetLink()->SetState(CDataLinkLayer::Cyclic);
    ASSERT_EQ(m_card->StartBrakeTest(1), 0);
    m_card->BrakeTestStep(1);
    (void)Cycle({}, {});
    (void)Cycle({}, Bytes{CCyclicDataHandler::ANSWER_DONE});
    ASSERT_EQ(machine->state, 2);
    (void)Cycle({}, {});
    const struct
    {
        const char* what;
        Bytes request;
        Bytes answer;
    } cases[] = {
        {"axis 2 of a one-axis drive", {7, 2, 2, 1}, {CCyclicDataHandler::ANSWER_REFUSED, CSafeBrakeTest::REFUSED}},
        {"axis 3", {7, 2, 3, 1}, {CCyclicDataHandler::ANSWER_REFUSED, CSafeBrakeTest::REFUSED}},
        {"axis 255, an error", {7, 0xFF, 1, 255, 1}, {CCyclicDataHandler::ANSWER_REFUSED, CSafeBrakeTest::REFUSED}},
        {"axis 0", {7, 2, 0, 1}, {CCyclicDataHandler::ANSWER_REFUSED, CCyclicDataHandler::CODE_INVALID_REQUEST}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Cycle(c.request, {}).answer, c.answer);
        (void)Cycle({}, {});
    }
    // The test of axis 1 goes on untouched.
    EXPECT_EQ(machine->state, 2);
    EXPECT_EQ(Cycle({7, 2, 1, 1}, {}).answer, Bytes{CCyclicDataHandler::ANSWER_DONE});
    EXPECT_EQ(Brake(1), 3);
    m_card->GetLink()->SetState(CDataLinkLayer::Restore);
}

// The start keyword's action leaves the test requested, with the axis's
// commands blocked: it sends nothing itself. The periodic step would send
// the start command; on the resting link it cannot, and the test ends.
TEST_F(SafeBrakeTestTest, OneBrakeDriveStartWaitsForTheStepAndARestingLinkEndsIt)
{
    Build(1);
    EXPECT_EQ(m_card->GetBrakeTestBlockedStatus(CId(1)), 0);
    EXPECT_EQ(m_card->StartBrakeTest(1), 0);
    EXPECT_EQ(machine->state, 1);
    EXPECT_EQ(machine->error, 0);
    EXPECT_EQ(block_mask, CSafeBrakeTest::BLOCK_OWNER);
    EXPECT_TRUE(hold->writes.empty());
    EXPECT_FALSE(m_card->GetCyclicHandler().IsBusy());
    EXPECT_EQ(m_card->StartBrakeTest(1), 25);
    EXPECT_EQ(machine->state, 1);

    m_card->BrakeTestStep(1);
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(machine->error, 1);
    EXPECT_EQ(block_mask, 0U);
    EXPECT_EQ(hold->writes, std::vector<std::uint64_t>{0});
}


// Every event of the brake test from every axis state: the state, error and
// brake state it leaves, the module's answer, and the axis's commands
// released whenever a test ends.
TEST_F(SafeBrakeTestTest, EveryEventFromEveryState)
{
    Build();
    enum Event
    {
        kStart,
        kAbortAction,
        kStartAccepted,
        kStartRefused,
        kAbortConfirmed,
        kTimeOut,
        kPrepare,
        kTestBrake,
        kTested,
        kEndTorque,
        kLastBrakeDone,
        kBrakeDoneMoreFollow,
        kModuleAbort,
        kOtherRequest,
        kStepLinkResting,
        kStepLinkCyclic,
    };
    struct Case
    {
        Event event;
        std::uint8_t brake_before;
        // Per start state 0 to 4: the state after, or 0xFF for "unchanged".
        std::uint8_t state_after[5];
        // Per start state: the error after (0xFF unchanged).
        std::uint8_t error_after[5];
        // Per start state: the brake state after (0xFF unchanged).
        std::uint8_t brake_after[5];
        // The answer: the status of the start or abort action, or the
        // module request's result, for each start state (0xFF: no answer).
        std::uint8_t answer[5];
    };
    constexpr std::uint8_t U = 0xFF;
    const Case cases[] = {
        {kStart, 0, {1, U, U, U, U}, {0, U, U, U, U}, {U, U, U, U, U}, {0, 25, 25, 25, 25}},
        {kAbortAction, 4, {U, U, U, 4, U}, {U, U, U, U, U}, {U, U, U, U, U}, {52, 52, 52, 0, 52}},
        {kStartAccepted, 0, {U, 2, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}},
        {kStartRefused, 0, {U, 0, U, U, U}, {U, 1, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}},
        {kAbortConfirmed, 4, {U, U, U, U, 0}, {U, U, U, U, 11}, {U, U, U, U, 2}, {U, U, U, U, U}},
        {kTimeOut, 4, {U, 0, 0, 0, 0}, {U, 9, 9, 9, 9}, {U, 2, 2, 2, 2}, {U, U, U, U, U}},
        {kPrepare, 0, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, 3, 3, U}, {36, 36, 0, 0, 36}},
        {kTestBrake, 3, {U, U, 3, 3, U}, {U, U, U, U, U}, {U, U, 4, 4, U}, {36, 36, 0, 0, 36}},
        {kTested, 4, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, 5, U}, {36, 36, 36, 0, 36}},
        {kEndTorque, 5, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, 5, U}, {36, 36, 36, 0, 36}},
        {kLastBrakeDone, 5, {U, U, U, 0, U}, {U, U, U, 0, U}, {U, U, U, 1, U}, {36, 36, 36, 0, 36}},
        {kBrakeDoneMoreFollow, 5, {U, U, U, 3, U}, {U, U, U, U, U}, {U, U, U, 1, U}, {36, 36, 36, 0, 36}},
        {kModuleAbort, 4, {U, U, 0, 0, U}, {U, U, 7, 7, U}, {U, U, 2, 2, U}, {36, 36, 0, 0, 36}},
        {kOtherRequest, 4, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}, {36, 36, 36, 36, 36}},
        {kStepLinkResting, 4, {U, 0, U, U, 0}, {U, 1, U, U, 11}, {U, U, U, U, U}, {U, U, U, U, U}},
        {kStepLinkCyclic, 4, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}, {U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        for (std::uint8_t from = 0; from <= 4; ++from) {
            SCOPED_TRACE(::testing::Message() << "event " << int(c.event) << " in state " << int(from));
            m_card->GetLink()->SetState(c.event == kStepLinkCyclic ? 3 : 7);
            machine->state = from;
            machine->error = 0x55;
            machine->brake_mask = from == 0 ? 0 : 1;
            block_mask = from == 0 ? 0 : CSafeBrakeTest::BLOCK_OWNER;
            *test->GetBrakeState(1) = c.brake_before;
            *test->GetBrakeState(2) = 0;
            m_card->SetTestTorqueRequest(1, from == 3);
            hold->writes.clear();
            const int torque_ends = end_torque->runs;
            std::uint8_t answer = U;
            switch (c.event) {
            case kStart: answer = static_cast<std::uint8_t>(test->Start(1)); break;
            case kAbortAction: answer = static_cast<std::uint8_t>(m_card->AbortBrakeTest(1)); break;
            case kStartAccepted: Result(1, 0); break;
            case kStartRefused: Result(1, 5); break;
            case kAbortConfirmed: Result(0xFF, 0); break;
            case kTimeOut: machine->OnTimer(); break;
            case kPrepare: answer = Request(2, 1); break;
            case kTestBrake: answer = Request(3, 1); break;
            case kTested: answer = Request(4, 1); break;
            case kEndTorque: answer = Request(5, 1); break;
            case kLastBrakeDone: answer = Request(6, 1, 0); break;
            case kBrakeDoneMoreFollow: answer = Request(6, 1, 1); break;
            case kModuleAbort: answer = Request(0xFF, 1, 0, 7); break;
            case kOtherRequest: answer = Request(7, 1); break;
            case kStepLinkResting:
            case kStepLinkCyclic: m_card->BrakeTestStep(1); break;
            }
            const std::uint8_t state = c.state_after[from] == U ? from : c.state_after[from];
            EXPECT_EQ(machine->state, state);
            EXPECT_EQ(machine->error, c.error_after[from] == U ? 0x55 : c.error_after[from]);
            EXPECT_EQ(Brake(1), c.brake_after[from] == U ? c.brake_before : c.brake_after[from]);
            EXPECT_EQ(Brake(2), 0);
            EXPECT_EQ(answer, c.answer[from]);
            const bool ended = from != 0 && state == 0;
            if (ended) {
                // The end of a test: no brakes, no torque, hold and block off.
                EXPECT_EQ(machine->brake_mask, 0);
                EXPECT_FALSE(m_card->GetTestTorqueRequest(1));
                EXPECT_EQ(end_torque->runs, torque_ends + 1);
                EXPECT_EQ(hold->writes, std::vector<std::uint64_t>{0});
                EXPECT_EQ(block_mask, 0U);
            } else if (from != 0) {
                EXPECT_EQ(block_mask, CSafeBrakeTest::BLOCK_OWNER);
            }
            if (c.event == kStartAccepted && from == 1) {
                EXPECT_EQ(hold->writes, std::vector<std::uint64_t>{1});
            }
            if (c.event == kTestBrake && c.answer[from] == 0) {
                EXPECT_TRUE(m_card->GetTestTorqueRequest(1));
            }
            if (c.event == kEndTorque && from == 3) {
                EXPECT_FALSE(m_card->GetTestTorqueRequest(1));
                EXPECT_EQ(end_torque->runs, torque_ends + 1);
            }
        }
    }
    m_card->GetLink()->SetState(7);
    // A state beyond the five is a broken invariant of the step.
    machine->state = 5;
    EXPECT_THROW(m_card->BrakeTestStep(1), AssertException);
    machine->state = 0;
}

// Which brake states each module request accepts, while testing, and a
// brake that is not in the table.
TEST_F(SafeBrakeTestTest, ModuleRequestsAcceptOnlyTheirBrakeStates)
{
    Build();
    struct Case
    {
        std::uint8_t command;
        std::uint8_t after[6];  // the brake state after, from 0 to 5; 0xFF refused
    };
    constexpr std::uint8_t R = 0xFF;
    const Case cases[] = {
        {2, {3, 3, 3, R, R, R}},   {3, {R, R, R, 4, R, R}}, {4, {R, R, R, R, 5, R}},
        {5, {5, 5, 5, 5, 5, 5}},   {6, {R, R, R, R, R, 1}}, {0xFF, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        for (std::uint8_t before = 0; before <= 5; ++before) {
            SCOPED_TRACE(::testing::Message() << "command " << int(c.command) << ", brake state " << int(before));
            machine->state = 3;
            machine->brake_mask = 1;
            *test->GetBrakeState(1) = before;
            const std::uint8_t result = Request(c.command, 1, 1);
            EXPECT_EQ(result, c.after[before] == R ? CSafeBrakeTest::REFUSED : CSafeBrakeTest::ACCEPTED);
            EXPECT_EQ(Brake(1), c.after[before] == R ? before : c.after[before]);
        }
        // A brake outside the table is refused; the end of the test torque
        // still takes the torque away.
        SCOPED_TRACE(::testing::Message() << "command " << int(c.command) << ", brake 3");
        machine->state = 3;
        m_card->SetTestTorqueRequest(1, true);
        const int torque_ends = end_torque->runs;
        EXPECT_EQ(Request(c.command, 3, 1), CSafeBrakeTest::REFUSED);
        EXPECT_EQ(machine->state, 3);
        EXPECT_EQ(m_card->GetTestTorqueRequest(1), c.command != 5);
        EXPECT_EQ(end_torque->runs, torque_ends + (c.command == 5 ? 1 : 0));
    }
    machine->state = 0;
}

// The start's checks on the values of the drive's keywords: each keyword
// must read exactly what the check wants, and the checks come in order.
TEST_F(SafeBrakeTestTest, StartChecksTakeOnlyTheirExactValues)
{
    Build();
    struct Case
    {
        const char* what;
        std::uint8_t state;
        std::uint8_t activation;
        std::uint64_t brake1_axis;
        std::uint64_t brake2_axis;
        std::uint64_t active;
        std::uint64_t released[2];
        std::uint64_t standstill;
        EStatus check;
        EStatus start;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {"all ready", 0, 1, 1, 0, 1, {1, 0}, 1, 0, 0, 1},
        {"activation 2", 0, 2, 1, 0, 1, {1, 0}, 1, 323, 0, 1},
        {"not activated while running", 1, 0, 1, 0, 1, {1, 0}, 1, 323, 25, 0},
        {"running without brakes", 2, 1, 0, 0, 1, {1, 0}, 1, 325, 25, 0},
        {"second brake only", 0, 1, 0, 1, 1, {0, 1}, 1, 0, 0, 2},
        {"both brakes", 0, 1, 1, 1, 1, {1, 1}, 1, 0, 0, 3},
        {"second brake closed", 0, 1, 1, 1, 1, {1, 0}, 1, 289, 289, 0},
        {"unattached brake closed", 0, 1, 1, 0, 1, {2, 0}, 1, 0, 0, 1},
        {"brake of axis 2", 0, 1, 2, 2, 1, {1, 1}, 1, 324, 324, 0},
        {"active 2", 0, 1, 1, 0, 2, {1, 0}, 1, 12, 12, 0},
        {"disabled and moving", 0, 1, 1, 0, 0, {1, 0}, 0, 12, 12, 0},
        {"closed and moving", 0, 1, 1, 0, 1, {0, 0}, 0, 289, 289, 0},
        {"standstill 2", 0, 1, 1, 0, 1, {1, 0}, 2, 288, 288, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine->state = c.state;
        machine->start_failed = 0;
        m_card->activation = c.activation;
        brake_axis[0]->value = c.brake1_axis;
        brake_axis[1]->value = c.brake2_axis;
        active->value = c.active;
        brake_state[0]->value = c.released[0];
        brake_state[1]->value = c.released[1];
        zero->value = c.standstill;
        EXPECT_EQ(test->CheckStart(*machine), c.check);
        block_mask = 0;
        EXPECT_EQ(test->Start(1), c.start);
        EXPECT_EQ(machine->start_failed, c.start != 0 ? 1 : 0);
        if (c.start == 0) {
            EXPECT_EQ(machine->state, 1);
            EXPECT_EQ(machine->brake_mask, c.mask);
            EXPECT_EQ(machine->error, 0);
            EXPECT_EQ(block_mask, CSafeBrakeTest::BLOCK_OWNER);
        } else {
            EXPECT_EQ(machine->state, c.state);
            EXPECT_EQ(block_mask, 0U);
        }
        machine->state = 0;
        machine->brake_mask = 0;
    }
    // A passing check clears the flag a failed start left.
    machine->start_failed = 1;
    brake_axis[0]->value = 1;
    brake_axis[1]->value = 0;
    active->value = 1;
    brake_state[0]->value = 1;
    zero->value = 1;
    m_card->activation = 1;
    EXPECT_EQ(test->CheckStart(*machine), 0);
    EXPECT_EQ(machine->start_failed, 0);
}

}  // namespace

}  // namespace Safety
