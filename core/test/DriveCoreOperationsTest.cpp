// The drive core's computations that no start-up of this program reaches
// through a reply (current scaling and limits, motor-temperature limits, the
// current-loop feedback check, the FPGA version check of the firmware
// package) and the line-up node's listing, link watch and push button 2.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CPackageDirectory.h"
#include "CSystemInfo.h"
#include "CVtnNode.h"
#include "ParameterFileTypes.h"
#include "ProcessorPins.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "CControlFactoryParams.h"

namespace {

TEST(DriveCoreOperationsTest, DriveCurrentAndCurrentLimits)
{
    EXPECT_DOUBLE_EQ(CDriveCore::DriveCurrent(100000, 3), 3.0);
    EXPECT_DOUBLE_EQ(CDriveCore::DriveCurrent(9000, 100), 9.0);
    EXPECT_DOUBLE_EQ(CDriveCore::DriveCurrent(0, 100), 0.0);
    EXPECT_EQ(CDriveCore::CurrentLimitCounts(3), 507);
    EXPECT_EQ(CDriveCore::CurrentLimitCounts(100), 16931);
    EXPECT_EQ(CDriveCore::CurrentLimitCounts(0), 0);
}

TEST(DriveCoreOperationsTest, MotorTemperatureLimitFollowsThePowerStageTemperature)
{
    struct SCase
    {
        std::int32_t thousandths;
        bool read_ok;
        std::uint8_t limit;
    };
    const SCase cases[] = {
        {100000, true, 90}, {50000, true, 60}, {12345, false, 60}, {60999, true, 60},
        {64000, true, 63},  {255000, true, 206},
        // Below 0 degrees the limit stays at its base instead of wrapping to
        // a byte near 255; above 255 degrees it stays at the top.
        {-5000, true, 60},  {300000, true, 206},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.thousandths);
        EXPECT_EQ(CDriveCore::MotorTemperatureLimit(c.thousandths, c.read_ok), c.limit);
    }
}

TEST(DriveCoreOperationsTest, InvalidCurrentLoopFeedbackRaisesTheCommutationFaultAfterTenCycles)
{
    std::uint8_t counter = 0;
    std::uint32_t faults = 0;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        CDriveCore::CheckIlFeedback(counter, false, true, faults);
    }
    EXPECT_EQ(faults, 0U);
    EXPECT_EQ(counter, 10);
    CDriveCore::CheckIlFeedback(counter, false, true, faults);
    EXPECT_EQ(faults, 1U);
    EXPECT_EQ(counter, 10);
    CDriveCore::CheckIlFeedback(counter, false, true, faults);
    EXPECT_EQ(counter, 10);
    CDriveCore::CheckIlFeedback(counter, true, true, faults);
    EXPECT_EQ(counter, 0);

    // Without a commutation requirement the count never builds up.
    std::uint32_t untouched = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        CDriveCore::CheckIlFeedback(counter, false, false, untouched);
    }
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(untouched, 0U);
}

TEST(DriveCoreOperationsTest, GearingStartsOnEnableOrSourceChangeOnceReady)
{
    using Action = CDriveCore::EGearingAction;
    struct SCycle
    {
        bool enabled;
        bool gearing_source;
        bool ready;
        Action action;
    };
    // Enabled with the gearing source while not ready: the request waits;
    // disabling drops it and stops the gearing; the source turning to
    // gearing while enabled asks again; staying enabled on the gearing
    // source after a start asks nothing more.
    const SCycle cycles[] = {
        {false, true, true, Action::None},   {true, true, false, Action::None}, {true, true, false, Action::None},
        {true, true, true, Action::Start},   {true, true, true, Action::None},  {false, true, true, Action::Stop},
        {false, true, true, Action::None},   {true, false, true, Action::None}, {true, true, true, Action::Start},
        {true, false, false, Action::None},  {false, true, false, Action::Stop}, {false, false, true, Action::None},
    };
    CDriveCore::SGearingStart state;
    int index = 0;
    for (const SCycle& c : cycles) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(CDriveCore::StepGearingStart(state, c.enabled, c.gearing_source, c.ready), c.action);
    }
}

// A firmware package image: the 32-bit size, then each member's three header
// fields of 128 bytes and its data.
std::vector<std::uint8_t> DriveCoreOperationsTest_Package(const std::string& name, const std::string& version)
{
    std::vector<std::uint8_t> bytes;
    const auto field = [&bytes](const std::string& text) {
        std::vector<std::uint8_t> f(128, 0);
        std::memcpy(f.data(), text.data(), std::min<std::size_t>(text.size(), 127));
        bytes.insert(bytes.end(), f.begin(), f.end());
    };
    const std::string data(64, 'x');
    field("#IT:" + name);
    field("#VER:" + version);
    field("#SIZE:" + std::to_string(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::vector<std::uint8_t> image(4, 0);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(image.data(), &size, 4);
    image.insert(image.end(), bytes.begin(), bytes.end());
    return image;
}

TEST(DriveCoreOperationsTest, FpgaVersionCheckAgainstTheFirmwarePackage)
{
    auto core = std::make_unique<CDriveCore>();
    CHwInterface& hw = core->GetHwInterface();
    {
        ScopedLogCapture log;
        CPackageDirectory empty;
        ASSERT_EQ(empty.Scan(), 0);
        EXPECT_FALSE(CCore::CheckPackageFpgaVersion(empty, hw));
        EXPECT_TRUE(log.Contains("No CB Fpga in FwPackage!"));
        EXPECT_EQ(hw.GetHardwareStatusFlags() & 0x4U, 0U);
    }
    {
        ScopedLogCapture log;
        const std::vector<std::uint8_t> image = DriveCoreOperationsTest_Package("FpgaCtrlOperational", "9.9.9");
        CPackageDirectory package(image.data());
        ASSERT_EQ(package.Scan(), 0);
        EXPECT_TRUE(CCore::CheckPackageFpgaVersion(package, hw));
        EXPECT_STREQ(hw.GetSystemInfo().m_package_fpga_version, "9.9.9");
        EXPECT_EQ(hw.GetHardwareStatusFlags() & 0x4U, 0x4U);
        EXPECT_TRUE(log.Contains("FwPackage FPGA Version[9.9.9]"));
    }
}

std::string DriveCoreOperationsTest_Listing(CVtnNode& node)
{
    CollectingReply reply;
    EXPECT_EQ(node.PrintInfo(reply), 0);
    return reply.Text();
}

TEST(DriveCoreOperationsTest, LineUpNodeListing)
{
    CVtnNode node;
    EXPECT_EQ(DriveCoreOperationsTest_Listing(node),
              "NODE.STRINGID: 0\r\nNODE.NODEID: 0\r\nNODE.CPS.IP.MACADDRESS: 00-00-00-00-00-00\r\n"
              "NODE.CPS.IP.ADDRESS: 0.0.0.0\r\n");
    const std::uint8_t address[4] = {10, 0, 0, 7};
    std::uint32_t network_order = 0;
    std::memcpy(&network_order, address, 4);
    for (const std::uint16_t port : {std::uint16_t{23}, std::uint16_t{5000}}) {
        SCOPED_TRACE(port);
        node.SetIdentity(2, 5, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}, network_order, port);
        EXPECT_EQ(DriveCoreOperationsTest_Listing(node),
                  "NODE.STRINGID: 2\r\nNODE.NODEID: 5\r\nNODE.CPS.IP.MACADDRESS: 00-1B-2C-3D-4E-5F\r\n"
                  "NODE.CPS.IP.ADDRESS: 10.0.0.7" +
                      std::string(port == 23 ? "" : ":5000") + "\r\n");
    }
}

TEST(DriveCoreOperationsTest, LineUpNodeLinkWatchDropsAnAssignment)
{
    // The node of a line-up drive, as the drive's description sets it.
    auto core = std::make_unique<CDriveCore>();
    CSystemInfo& info = core->GetHwInterface().GetSystemInfo();
    const std::uint8_t line_up = CControlFactoryParams::BOARD_TYPE_LINE_UP;
    ASSERT_EQ(info.GetControlFactoryParams().SetFromRecord("BoardType", ParamType::U8, 1, &line_up), 0);
    CVtnNode& node = core->GetLineUpNode();
    node.UpdateFromEDS(info, core->GetCommandHandler());
    EXPECT_FALSE(node.IsNodeReady());
    EXPECT_TRUE(core->GetCommandHandler().IsDownloadAllowed());
    node.SetDownloadPermitted(false);
    EXPECT_FALSE(core->GetCommandHandler().IsDownloadAllowed());

    const auto assign = [&node] {
        node.SetIdentity(2, 5, {1, 2, 3, 4, 5, 6}, 0x0700000A, 23);
        node.SetNodeReady(true);
        node.SetDownloadPermitted(false);
    };
    assign();
    for (int update = 1; update < 250; ++update) {
        node.Update(false, false);
    }
    EXPECT_EQ(node.GetStringId(), 2);
    // A message before the 250th update starts the count again.
    node.SetMessageReceived();
    node.Update(false, false);
    EXPECT_EQ(node.GetLinkWatchCounter(), 0);
    for (int update = 1; update < 250; ++update) {
        node.Update(false, false);
    }
    EXPECT_TRUE(node.IsNodeReady());
    node.Update(false, false);
    EXPECT_EQ(node.GetTimeoutCount(), 1);
    EXPECT_FALSE(node.IsNodeReady());
    EXPECT_EQ(node.GetStringId(), 0);
    EXPECT_EQ(node.GetNodeId(), 0);
    EXPECT_TRUE(node.IsDownloadPermitted());
    EXPECT_EQ(DriveCoreOperationsTest_Listing(node),
              "NODE.STRINGID: 0\r\nNODE.NODEID: 0\r\nNODE.CPS.IP.MACADDRESS: 00-00-00-00-00-00\r\n"
              "NODE.CPS.IP.ADDRESS: 0.0.0.0\r\n");
    // Further silent updates change nothing; an unassigned node counts no
    // time-out.
    for (int update = 0; update < 300; ++update) {
        node.Update(false, false);
    }
    EXPECT_EQ(node.GetTimeoutCount(), 1);
}

// The line-up step latches push button 2 from the pin through which the
// hardware interface reads that button, and no other.
TEST(DriveCoreOperationsTest, LineUpStepLatchesPushButton2AtTheHardwareInterfacesPin)
{
    const struct
    {
        std::uint16_t pressed_pin;
        std::uint8_t latch;
    } cases[] = {
        {CHwInterface::PUSH_BUTTON_1_PIN, 0},
        {CHwInterface::PUSH_BUTTON_2_PIN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed_pin);
        auto core = std::make_unique<CDriveCore>();
        CSystemInfo& info = core->GetHwInterface().GetSystemInfo();
        const std::uint8_t line_up = CControlFactoryParams::BOARD_TYPE_LINE_UP;
        ASSERT_EQ(info.GetControlFactoryParams().SetFromRecord("BoardType", ParamType::U8, 1, &line_up), 0);
        core->GetLineUpNode().UpdateFromEDS(info, core->GetCommandHandler());
        core->UpdateLineUpNode();
        EXPECT_EQ(core->GetLineUpNode().GetButtonLatch(), 0);
        ProcessorPins::Set(c.pressed_pin, 1);
        core->UpdateLineUpNode();
        ProcessorPins::Set(c.pressed_pin, 0);
        EXPECT_EQ(core->GetLineUpNode().GetButtonLatch(), c.latch);
    }
}

TEST(DriveCoreOperationsTest, NodeOfAnyOtherBoardIsReadyAndAddsNoDownloadCheck)
{
    auto core = std::make_unique<CDriveCore>();
    CVtnNode& node = core->GetLineUpNode();
    node.UpdateFromEDS(core->GetHwInterface().GetSystemInfo(), core->GetCommandHandler());
    EXPECT_TRUE(node.IsNodeReady());
    node.SetDownloadPermitted(false);
    EXPECT_TRUE(core->GetCommandHandler().IsDownloadAllowed());
    // The link watch does not run off a line-up.
    node.SetIdentity(2, 5, {1, 2, 3, 4, 5, 6}, 1, 23);
    for (int update = 0; update < 300; ++update) {
        node.Update(false, false);
    }
    EXPECT_EQ(node.GetStringId(), 2);
}

}  // namespace
