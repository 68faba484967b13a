// The serial link to the safety module against a UART double and handler
// doubles: frame order, the missed-frame budget, the ready time-out, refused
// frames, the error states and their recovery, stop, and the firmware-update
// hand-shake.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaSafetyUart.h"
#include "CHwInterface.h"
#include "Safety/CSmmSimulation.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDataHandler.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CFirmwareUpdateDataHandler.h"
#include "Safety/CSafetyParametersDataHandler.h"

namespace {

using Safety::CDataHandler;
using Safety::CDataLinkLayer;
using Safety::CUartFrame;

class UartDouble : public CFpgaSafetyUart
{
public:
    UartDouble(CFpgaGeneralPurposeDouble& fpga, const std::uint8_t& pin) : CFpgaSafetyUart(fpga, pin, 0) {}
    EReceive Receive(CUartFrame& frame) override
    {
        if (incoming.empty()) {
            return Receiving;
        }
        frame = incoming.front();
        incoming.pop_front();
        return FrameRead;
    }
    EStatus Transmit(const CUartFrame& frame) override
    {
        sent.push_back(frame.Channel());
        return STATUS_SUCCESS;
    }
    void ReleaseReceiveBuffers() override {}
    bool IsSmmReady() override { return ready; }

    void Queue(std::uint8_t channel)
    {
        CUartFrame frame;
        frame.SetChannel(channel);
        frame.SetLength(1);
        incoming.push_back(frame);
    }

    bool ready = true;
    std::deque<CUartFrame> incoming;
    std::vector<std::uint8_t> sent;
};

class HandlerDouble : public CDataHandler
{
public:
    HandlerDouble() : CDataHandler("HandlerDouble", Timing{0, 0, 0}, 1) {}
    int ReceiveFrame(const std::uint8_t* /*payload*/, std::uint8_t /*length*/) override
    {
        ++received;
        return receive_result;
    }
    int BuildTransmitFrame(std::uint8_t* buffer, std::uint8_t /*max_length*/, std::uint8_t& length) override
    {
        buffer[0] = 0;
        length = fill_length;
        return has_frame ? FRAME_READY : FRAME_NOTHING;
    }
    void OnCycle() override {}
    void Reset(bool /*silent*/) override { ++resets; }
    bool IsBusy() const override { return pending; }

    int receive_result = RECEIVE_ACCEPTED;
    std::uint8_t fill_length = 1;
    bool has_frame = false;
    bool pending = false;
    int received = 0;
    int resets = 0;
};

// A link over the doubles, with every failure its observers see.
struct DataLinkLayerBench
{
    DataLinkLayerBench()
    {
        m_link.GetFailureNotifier().AppendObserver(new CDataLinkLayer::FailureNotifier::CCustomisedObserverStdFunction(
            [this](unsigned int value) { m_failures.push_back(value); }));
    }
    DataLinkLayerBench(const DataLinkLayerBench&) = delete;
    DataLinkLayerBench& operator=(const DataLinkLayerBench&) = delete;

    void Cycles(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_link.RunCycle();
        }
    }

    CHwInterface m_hw;
    std::uint8_t m_pin = 0;
    UartDouble m_uart{m_hw.GetGeneralPurposeFake(), m_pin};
    HandlerDouble m_cyclic;
    HandlerDouble m_parameters;
    HandlerDouble m_firmware;
    Safety::CDriveParameters m_drive_parameters{1, {}};
    CDataLinkLayer m_link{&m_uart, &m_cyclic, &m_parameters, &m_firmware, &m_drive_parameters, 20};
    std::vector<unsigned int> m_failures;
};

class DataLinkLayerTest : public ::testing::Test, protected DataLinkLayerBench
{
};

TEST_F(DataLinkLayerTest, StartsUpAndSendsEverySecondFrameOnTheParameterChannel)
{
    m_parameters.has_frame = true;
    m_drive_parameters.SetStartupFlag(false);
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Synchronise);
    EXPECT_EQ(m_cyclic.GetLinkState(), CDataLinkLayer::Synchronise);
    for (int i = 0; i < 5; ++i) {
        m_uart.Queue(CUartFrame::CHANNEL_CYCLIC);
        m_link.RunCycle();
    }
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_firmware.GetLinkState(), CDataLinkLayer::Cyclic);
    const std::vector<std::uint8_t> expected = {0xA4, 0xC4, 0xA4, 0xC4, 0xA4};
    EXPECT_EQ(m_uart.sent, expected);
    EXPECT_TRUE(m_failures.empty());
}

// The missed-frame budget a link has after each way into start-up and
// cyclic exchange: it survives that many cycles without a frame and fails in
// the next. Start-up, synchronise and cyclic reload it with 3, every other
// state with 100, so a failure in firmware update hands the cyclic exchange
// it returns to the larger budget. Each route ends on the cycle that last
// loaded the budget; only the rows about a received frame receive one.
TEST(DataLinkLayerBudgetTest, EachWayIntoTheExchangeSurvivesItsBudgetAndFailsInTheNextCycle)
{
    using Link = CDataLinkLayer;
    struct Case
    {
        const char* name;
        std::function<void(DataLinkLayerBench&)> reach;
        // The state the cycles without a frame end in.
        std::uint32_t state;
        int budget;
    };
    const Case cases[] = {
        {"set straight to cyclic, as the card's start does",
         [](DataLinkLayerBench& b) { b.m_link.SetState(Link::Cyclic); }, Link::Cyclic, 3},
        {"start-up entered from synchronise", [](DataLinkLayerBench& b) { b.Cycles(2); }, Link::StartUp, 3},
        {"start-up after a frame",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::StartUp);
             b.m_uart.Queue(CUartFrame::CHANNEL_CYCLIC);
             b.m_link.RunCycle();
         },
         Link::StartUp, 3},
        {"start-up after a cycle without the ready signal",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::StartUp);
             b.Cycles(2);
             b.m_uart.ready = false;
             b.m_link.RunCycle();
             b.m_uart.ready = true;
         },
         Link::StartUp, 3},
        {"cyclic after a frame",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::Cyclic);
             b.m_uart.Queue(CUartFrame::CHANNEL_CYCLIC);
             b.m_link.RunCycle();
         },
         Link::Cyclic, 3},
        // The first cycle without a frame is still in start-up and takes the
        // link to cyclic; entering cyclic does not reload the budget.
        {"cyclic entered from start-up",
         [](DataLinkLayerBench& b) {
             b.m_drive_parameters.SetStartupFlag(false);
             b.Cycles(2);
         },
         Link::Cyclic, 3},
        {"cyclic back after a failure in cyclic",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::Cyclic);
             b.Cycles(4);
             b.m_uart.ready = false;
             b.m_link.RunCycle();
             b.m_uart.ready = true;
             b.m_link.RunCycle();
         },
         Link::Cyclic, 3},
        {"cyclic back after an aborted firmware update",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::FirmwareUpdate);
             b.m_link.m_firmware_update_step = Link::StepAbort;
             b.m_link.RunCycle();
             b.m_uart.ready = false;
             b.m_link.RunCycle();
             b.m_uart.ready = true;
             b.m_link.RunCycle();
         },
         Link::Cyclic, 100},
        {"start-up after a finished firmware update",
         [](DataLinkLayerBench& b) {
             b.m_link.SetState(Link::FirmwareUpdate);
             b.m_link.m_firmware_update_step = Link::StepFinish;
             b.Cycles(3);
         },
         Link::StartUp, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLinkLayerBench b;
        c.reach(b);
        const std::size_t failures = b.m_failures.size();
        const std::uint32_t alive_failures = b.m_link.m_failed_smm_alive;
        b.Cycles(c.budget);
        EXPECT_EQ(b.m_link.GetState(), c.state);
        EXPECT_EQ(b.m_failures.size(), failures);
        b.m_link.RunCycle();
        EXPECT_EQ(b.m_link.GetState(), CDataLinkLayer::LinkError);
        EXPECT_EQ(b.m_link.GetPreviousState(), c.state);
        EXPECT_EQ(b.m_link.m_failed_smm_alive, alive_failures + 1);
        EXPECT_EQ(std::vector<unsigned int>(b.m_failures.begin() + static_cast<std::ptrdiff_t>(failures),
                                            b.m_failures.end()),
                  std::vector<unsigned int>{0});
        EXPECT_EQ(b.m_cyclic.resets, b.m_parameters.resets);
    }
}

TEST_F(DataLinkLayerTest, FirmwareUpdateNeverCountsMissingFrames)
{
    m_link.SetState(CDataLinkLayer::FirmwareUpdate);
    Cycles(500);
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::FirmwareUpdate);
    EXPECT_EQ(m_link.m_failed_smm_alive, 0U);
    EXPECT_EQ(m_uart.sent.size(), 500U);
    EXPECT_EQ(m_uart.sent.front(), CUartFrame::CHANNEL_FIRMWARE);
}

TEST_F(DataLinkLayerTest, MissingReadyInSynchroniseFailsInThe201stCycle)
{
    m_link.SetState(CDataLinkLayer::Synchronise);
    m_uart.ready = false;
    Cycles(200);
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Synchronise);
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::LinkError);
    EXPECT_EQ(m_link.m_failed_ready_flag, 1U);
    EXPECT_EQ(m_link.GetPreviousState(), CDataLinkLayer::Synchronise);
}

TEST_F(DataLinkLayerTest, ForeignOrRefusedFramesEnterTheLinkError)
{
    struct Case
    {
        std::uint8_t channel;
        std::uint8_t result;
    };
    const Case cases[] = {{0x34, CDataHandler::RECEIVE_ACCEPTED},
                          {0xFF, CDataHandler::RECEIVE_ACCEPTED},
                          {0xC4, CDataHandler::RECEIVE_REFUSED},
                          {0xC4, CDataHandler::RECEIVE_BAD_PAYLOAD}};
    std::uint32_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel * 10 + c.result);
        m_cyclic.receive_result = c.result;
        m_link.SetState(CDataLinkLayer::Cyclic);
        m_uart.Queue(c.channel);
        m_link.RunCycle();
        EXPECT_EQ(m_link.GetState(), CDataLinkLayer::LinkError);
        EXPECT_EQ(m_link.m_failed_rx_handler, ++count);
    }
}

TEST_F(DataLinkLayerTest, AFailureInFirmwareUpdateReturnsToCyclicAfterTheModuleRestarts)
{
    m_link.SetState(CDataLinkLayer::FirmwareUpdate);
    m_uart.Queue(0xFF);
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::LinkError);
    Cycles(3);
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::LinkError);
    EXPECT_TRUE(m_link.m_module_lost);
    m_uart.ready = false;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Restore);
    m_uart.ready = true;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Cyclic);
    EXPECT_FALSE(m_link.m_module_lost);
}

TEST_F(DataLinkLayerTest, AModuleThatNeverGetsReadyIsLostAfter10000Cycles)
{
    m_uart.ready = false;
    Cycles(9999);
    EXPECT_FALSE(m_link.m_module_lost);
    m_link.RunCycle();
    EXPECT_TRUE(m_link.m_module_lost);
    m_uart.ready = true;
    m_link.RunCycle();
    EXPECT_FALSE(m_link.m_module_lost);
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Synchronise);
}

TEST_F(DataLinkLayerTest, StopRequestAndEmptyPayloads)
{
    m_link.SetState(CDataLinkLayer::Cyclic);
    m_cyclic.fill_length = 0;
    m_uart.Queue(CUartFrame::CHANNEL_CYCLIC);
    m_link.RunCycle();
    EXPECT_EQ(m_link.m_empty_tx_frame, 1U);
    EXPECT_TRUE(m_uart.sent.empty());

    m_link.m_stop_request = true;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Stopped);
    EXPECT_FALSE(m_link.m_stop_request);
    Cycles(10);
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Stopped);
    EXPECT_TRUE(m_uart.sent.empty());
}

TEST_F(DataLinkLayerTest, FirmwareUpdateHandShake)
{
    m_link.SetState(CDataLinkLayer::Cyclic);
    m_cyclic.pending = true;
    m_link.m_firmware_update_step = CDataLinkLayer::StepUpdate;
    m_uart.Queue(CUartFrame::CHANNEL_CYCLIC);
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Cyclic);
    EXPECT_FALSE(m_link.WaitForFirmwareUpdateSignal(1));

    m_cyclic.pending = false;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::FirmwareUpdate);
    EXPECT_TRUE(m_link.WaitForFirmwareUpdateSignal(1));

    // No ready signal: the restart wait ends with a time-out.
    m_uart.ready = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_link.WaitForModuleRestart(), 125);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The module is back: the link signals and returns to the update step.
    m_uart.ready = true;
    m_link.RunCycle();
    EXPECT_EQ(m_link.m_firmware_update_step.load(), CDataLinkLayer::StepUpdate);
    EXPECT_TRUE(m_link.WaitForFirmwareUpdateSignal(1));

    // Finishing restarts the link from the beginning with the start-up flag.
    m_drive_parameters.SetStartupFlag(false);
    m_link.m_firmware_update_step = CDataLinkLayer::StepFinish;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::WaitForModule);
    EXPECT_TRUE(m_drive_parameters.GetStartupFlag());
    EXPECT_EQ(m_failures, std::vector<unsigned int>{0});
}

TEST_F(DataLinkLayerTest, AbortingTheUpdateGoesBackThroughRestore)
{
    m_link.SetState(CDataLinkLayer::FirmwareUpdate);
    m_link.m_firmware_update_step = CDataLinkLayer::StepAbort;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Error);
    EXPECT_EQ(m_link.m_firmware_update_step.load(), CDataLinkLayer::StepNone);
    m_uart.ready = false;
    m_link.RunCycle();
    m_uart.ready = true;
    m_link.RunCycle();
    EXPECT_EQ(m_link.GetState(), CDataLinkLayer::Cyclic);
}

}  // namespace

namespace {

// The link with the real cyclic handler against the simulated safe motion
// monitor: the module reads the drive parameters, writes its version and
// ends the start-up, after which both sides exchange process data.
TEST(DataLinkLayerSimulationTest, StartUpAgainstTheSimulatedModuleReachesCyclicExchange)
{
    CSmmSimulation module;
    module.SetPhase(1);
    Safety::CDriveParameters parameters{1, {}};
    Safety::CCyclicData image;
    Safety::SafetyDriveValues values;
    Safety::CCyclicDataHandler cyclic(parameters, image, values);
    Safety::CSafetyParametersDataHandler parameter_handler;
    Safety::CVerifyFirmwareInformation information;
    Safety::CFirmwareUpdateDataHandler firmware_handler(information);
    CDataLinkLayer link(nullptr, &cyclic, &parameter_handler, &firmware_handler, &parameters);
    link.m_enable_sw_simulation = 1;
    link.m_simulation = &module;
    for (int i = 0; i < 200 && !(link.GetState() == CDataLinkLayer::Cyclic && module.GetPhase() == 4); ++i) {
        link.RunCycle();
    }
    EXPECT_EQ(link.GetState(), CDataLinkLayer::Cyclic);
    EXPECT_EQ(module.GetPhase(), 4U);
    EXPECT_FALSE(parameters.GetStartupFlag());
    for (int i = 0; i < 20; ++i) {
        link.RunCycle();
    }
    EXPECT_EQ(link.GetState(), CDataLinkLayer::Cyclic);
    EXPECT_EQ(link.m_failed_rx_handler, 0U);
    // The module's block lands from byte 0: the module state first.
    EXPECT_EQ(image[0], module.GetUserSafetyState());
    EXPECT_EQ(image[0], module.GetProcessImage()[CSmmSimulation::IMAGE_MODULE_STATE]);
}

}  // namespace
