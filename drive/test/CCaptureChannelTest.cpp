// Capture channels on the capture module of a board with two axes and two
// feedbacks (one on the smart feedback adapter): reservation, the captured
// position and time from the samples of the channel's record, the control
// register fields and the index-pulse codes after a position-loop change.
#include <gtest/gtest.h>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CCapture.h"
#include "CCommandRequest.h"
#include "CConvertPosition.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CUnits.h"
#include "CmdStatus.h"
#include "CmdHndlDataTypes.h"
#include "FakePositionFeedback.h"

namespace {

class CaptureChannelTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_feedbacks.RegisterFeedback(m_encoder);
        m_feedbacks.RegisterFeedback(m_adapter);
        for (std::uint16_t n = 1; n <= 2; ++n) {
            m_feedbacks.RegisterAxis(*m_manager.GetAxis(CId(n)));
        }
        m_capture.Initialize(m_hw.GetCaptureWindow(), nullptr, m_feedbacks, m_manager, 4);
        CCaptureChannel::PositionSources() = {1, 2, 11, 12};
        CCaptureChannel::BuildTriggerCodeTable(m_hw.GetSystemInfo().GetControlFactoryParams(), false, 2);
        for (std::uint16_t n = 1; n <= 4; ++n) {
            ASSERT_EQ(m_capture.GetChannel(n)->SetSource(1), 0);
        }
        m_capture.RegisterCommands(m_list);
    }
    CCommand& Keyword(const char* name) { return *m_list.FindCommand(name).Value(); }
    std::uint64_t Read(const char* name)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(Keyword(name).GetValue(value), 0) << name;
        return value;
    }
    CCaptureChannel& Channel(std::uint16_t n) { return *m_capture.GetChannel(n); }
    std::uint32_t Register(std::uint16_t n) { return m_hw.GetGeneralPurposeFake().SimRead32(0x3800 + 4U * (n - 1U)); }

    FakePositionFeedback m_encoder{30, 1};
    FakePositionFeedback m_adapter{110, 2};
    CCapture m_capture;
};

TEST_F(CaptureChannelTest, KeywordsOfTwoChannelsAndTheirRegisters)
{
    EXPECT_TRUE(m_list.FindCommand("CAP2.ARM").HasValue());
    EXPECT_FALSE(m_list.FindCommand("CAP3.ARM").HasValue());
    EXPECT_TRUE(m_list.FindCommand("CAP.DIAG").HasValue());
    // The preselect code 1 on every channel, the others as read.
    EXPECT_EQ(Register(4), 1U << 20);
    ASSERT_EQ(Keyword("CAP2.TRIGGER").SetValue(51), 0);
    ASSERT_EQ(Keyword("CAP2.EDGE").SetValue(3), 0);
    ASSERT_EQ(Keyword("CAP2.PREEDGE").SetValue(2), 0);
    ASSERT_EQ(Keyword("CAP2.PREMODE").SetValue(1), 0);
    ASSERT_EQ(Keyword("CAP2.ARM").SetValue(1), 0);
    EXPECT_EQ(Register(2), (1U << 20) | (2U << 16) | (32U << 8) | (3U << 4) | (1U << 2) | 1U);
    // The preselect trigger and edge are in use only with their pre-mode.
    EXPECT_TRUE(Keyword("CAP2.PREEDGE").IsInUse());
    ASSERT_EQ(Keyword("CAP2.PREMODE").SetValue(2), 0);
    EXPECT_FALSE(Keyword("CAP2.PREEDGE").IsInUse());
    EXPECT_TRUE(Keyword("CAP2.PRESELECT").IsInUse());
}

TEST_F(CaptureChannelTest, ReservationLocksTheSourceAndFlagsSingleShot)
{
    CCaptureChannel& channel = Channel(1);
    ASSERT_EQ(channel.Reserve(1), 0);
    EXPECT_EQ(channel.Reserve(2), CmdStatus::CaptureReserved);
    EXPECT_EQ(Read("CAP1.SOURCE"), 11U);
    EXPECT_EQ(Read("CAP1.REARM"), 1U);
    // A client cannot move the source; it stays a saved setting of the
    // channel, which the saves take as the channel's own.
    CCommand& source = Keyword("CAP1.SOURCE");
    EXPECT_EQ(source.SetValue(2), CmdStatus::ReadOnly);
    EXPECT_NE(source.GetFlags() & ATT_NV, 0U);
    std::uint64_t saved = 0;
    ASSERT_EQ(source.GetRawValue(saved), 0);
    EXPECT_EQ(saved, 1U);

    CCommand& rearm = Keyword("CAP1.REARM");
    EXPECT_FALSE(rearm.HasConfigConflict());
    ASSERT_EQ(rearm.SetValue(0), 0);
    EXPECT_TRUE(rearm.HasConfigConflict());
    const CConfigConflictReasons reasons = rearm.GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 1U);
    EXPECT_EQ(reasons[0].name, "CAP1.REARM");
    EXPECT_EQ(reasons[0].template_index, 17);

    channel.Release();
    EXPECT_EQ(Read("CAP1.SOURCE"), 1U);
    EXPECT_FALSE(rearm.HasConfigConflict());
    EXPECT_EQ(channel.Reserve(2), 0);
}

TEST_F(CaptureChannelTest, CapturedPositionAndTimeFromTheSamples)
{
    CCaptureChannelData& data = Channel(1).GetData();
    data.latest_position = 2000;
    data.previous_position = 1000;
    data.latest_time = 100;
    data.previous_time = 100;
    data.capture_time = 95;
    // No two samples with different times yet.
    EXPECT_EQ(Read("CAP1.P"), 0U);
    EXPECT_EQ(Channel(1).InterpolateCaptureFieldbusTime(), 0U);

    // The 16-bit time stamp wraps: latest 65541 (5) and stamp 65520.
    data.latest_time = 65541;
    data.previous_time = 65531;
    data.capture_time = 65520;
    EXPECT_EQ(Read("CAP1.T"), 2620800U);

    // Between the samples, before the latest one (encoder) or after the
    // previous one (adapter, whose samples come late).
    data.latest_time = 110;
    data.previous_time = 100;
    data.capture_time = 105;
    data.latest_fieldbus_time = 5000;
    data.previous_fieldbus_time = 4000;
    EXPECT_EQ(Channel(1).GetPosition(), 1500);
    EXPECT_EQ(Channel(1).InterpolateCaptureFieldbusTime(), 4500U);
    data.capture_time = 108;
    EXPECT_EQ(Channel(1).GetPosition(), 1800);

    ASSERT_EQ(Keyword("CAP1.SOURCE").SetValue(2), 0);
    EXPECT_TRUE(Channel(1).IsSfaSource());
    // The new source's samples start again.
    EXPECT_EQ(data.latest_position, 0);
    data.latest_position = 2000;
    data.previous_position = 1000;
    data.capture_time = 102;
    EXPECT_EQ(Channel(1).GetPosition(), 2200);
    // Setting the same source again keeps the samples.
    ASSERT_EQ(Keyword("CAP1.SOURCE").SetValue(2), 0);
    EXPECT_EQ(data.latest_position, 2000);
}

// CAP1.P answers the captured position: in the units of the channel's source
// for a user read, in counts for a raw or direct read; a write answers 7 and
// every other request 3.
TEST_F(CaptureChannelTest, CapturedPositionKeywordAnswersItsReadsOnly)
{
    CCaptureChannelData& data = Channel(1).GetData();
    data.latest_position = 2000;
    data.previous_position = 1000;
    data.latest_time = 110;
    data.previous_time = 100;
    data.capture_time = 105;
    m_encoder.units.SetRotaryPositionMode(1);
    CCommand& position = Keyword("CAP1.P");
    std::int64_t user = 0;
    ASSERT_EQ(PositionToUserUnits(1500, &user, m_encoder.units), 0);
    ASSERT_NE(user, 1500);

    const auto request = [&position](std::uint8_t operation, EStatus expected, std::uint64_t value) {
        SCOPED_TRACE(static_cast<int>(operation));
        CCommandRequest r;
        r.operation = operation;
        r.value = 77;
        EXPECT_EQ(position.Execute(r), expected);
        if (expected == STATUS_SUCCESS) {
            EXPECT_EQ(r.value, value);
        }
    };
    request(CmdOperation::Read, 0, static_cast<std::uint64_t>(user));
    request(CmdOperation::ReadInternal, 0, 1500);
    for (const std::uint8_t operation : {CmdOperation::Write, CmdOperation::WriteInternal}) {
        request(operation, CmdStatus::ReadOnly, 0);
    }
    for (const std::uint8_t operation :
         {CmdOperation::Maximum, CmdOperation::Minimum, CmdOperation::Default, CmdOperation::ValueList,
          CmdOperation::Help, CmdOperation::ArrayData, CmdOperation::EnumTexts}) {
        request(operation, CmdStatus::InvalidData, 0);
    }
    std::uint64_t direct = 0;
    EXPECT_EQ(position.ReadDirect(direct), 0);
    EXPECT_EQ(direct, 1500U);
    double factor = 0;
    double expected_factor = 1;
    ASSERT_EQ(position.GetScaleFactor(&factor), 0);
    ASSERT_EQ(PositionUserUnitScale(&expected_factor, m_encoder.units), 0);
    EXPECT_EQ(factor, expected_factor);
}

TEST_F(CaptureChannelTest, IndexPulseTriggersFollowThePositionLoopFeedback)
{
    ASSERT_EQ(Keyword("CAP1.TRIGGER").SetValue(42), 0);
    EXPECT_EQ((Register(1) >> 8) & 0x3FU, 40U);
    // Axis 2's position loop on feedback 3 (the X23 channel, not described
    // here): the code of trigger 33, inserted as 0.
    m_capture.OnPositionLoopFeedback(3, 2);
    EXPECT_EQ((Register(1) >> 8) & 0x3FU, 0U);
    m_capture.OnPositionLoopFeedback(1, 2);
    EXPECT_EQ((Register(1) >> 8) & 0x3FU, 40U);
    // Axis 2's loop feedback is not on the legacy connector.
    EXPECT_TRUE(Keyword("CAP1.TRIGGER").HasConfigConflict());
    ASSERT_EQ(Keyword("CAP1.TRIGGER").SetValue(52), 0);
    EXPECT_FALSE(Keyword("CAP1.TRIGGER").HasConfigConflict());
}

}  // namespace
