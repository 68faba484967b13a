// The axis manager on axes built without a started drive: its keywords'
// command-state rules, the gantry routing, the motion-control word's jobs,
// the interpolation time base, the parameter-load check and the axes'
// request ring and NV notifications.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AssertException.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

// Records the write jobs the manager posts; a "full" queue refuses them.
class RecordingHandler : public CCommandHandler
{
public:
    struct SPost
    {
        std::uint16_t id;
        std::uint64_t value;
        std::uint16_t instance;
        std::uint16_t requester;
    };

    bool QueueSetValue(std::uint16_t id, std::uint64_t value, CCommandJobCompletion*, std::uintptr_t,
                       std::uintptr_t, std::uint16_t instance, std::uint16_t requester, bool) override
    {
        if (full) {
            return false;
        }
        posts.push_back({id, value, instance, requester});
        return true;
    }

    std::vector<SPost> posts;
    bool full = false;
};

class AxisManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { CConvert::Release(); }
    void Build(std::uint8_t count)
    {
        m_manager.CreateAxes(count, m_hw, m_tessaform, m_service, m_memory);
        m_manager.SetJobQueue(&m_handler);
        m_manager.SetTessaformDrive(&m_tessaform);
        m_manager.Add(m_handler);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        m_manager.RegisterCommands(m_handler, m_feedbacks, nullptr);
        m_manager.AttachCommandBlockChecks(m_handler);
    }
    EStatus Write(std::uint16_t id, std::uint16_t axis, std::uint64_t value, std::uint16_t requester = 1)
    {
        return m_handler.GetCommandInstance(id, axis)->SetValue(value, 0, requester);
    }
    std::uint64_t Read(std::uint16_t id, std::uint16_t axis)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_handler.GetCommandInstance(id, axis)->GetValue(value), STATUS_SUCCESS);
        return value;
    }
    CAxis& Axis(std::uint16_t number) { return *m_manager.GetAxis(CId(number)); }
    void SetEnabled(std::uint16_t number, bool enabled)
    {
        Axis(number).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = enabled;
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    CService m_service;
    PooledMemoryResource m_memory{0};
    RecordingHandler m_handler;
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};

using M = CAxisManager;

TEST_F(AxisManagerTest, CommandWordKeywordRefusesWordsItsGettersCouldNotRead)
{
    Build(2);
    EXPECT_EQ(Read(M::ID_COMMAND_WORD, 1), 0x101u);
    EXPECT_EQ(Write(M::ID_COMMAND_WORD, 1, 0x1004), 4);
    EXPECT_EQ(Write(M::ID_COMMAND_WORD, 1, 0x0003), 3);
    EXPECT_EQ(Write(M::ID_COMMAND_WORD, 1, 0x0300), 3);
    EXPECT_EQ(Read(M::ID_COMMAND_WORD, 1), 0x101u);
    EXPECT_EQ(Write(M::ID_COMMAND_WORD, 1, 0x0204), 0);
    EXPECT_EQ(Read(M::ID_COMMAND_WORD, 1), 0x204u);
    // Axis 2: the gantry source alone keeps the operation mode.
    EXPECT_EQ(Write(M::ID_OPMODE, 2, 1), 0);
    EXPECT_EQ(Write(M::ID_COMMAND_WORD, 2, 0x1000), 0);
    EXPECT_EQ(Read(M::ID_COMMAND_WORD, 2), 0x1002u);
    EXPECT_EQ(Read(M::ID_CMDSOURCE, 2), 4u);
}

TEST_F(AxisManagerTest, GantrySourceCopiesTheOperationModeAndGivesTheSavedOneBack)
{
    Build(2);
    EXPECT_EQ(Write(M::ID_OPMODE, 1, 2), 0);
    EXPECT_EQ(Read(M::ID_COMMAND_WORD, 1), 0x104u);
    EXPECT_EQ(Write(M::ID_CMDSOURCE, 1, 4), 9);

    SetEnabled(1, true);
    EXPECT_EQ(Write(M::ID_CMDSOURCE, 2, 4), 11);
    SetEnabled(1, false);
    EXPECT_EQ(Write(M::ID_CMDSOURCE, 2, 4), 0);
    EXPECT_TRUE(m_manager.IsGantryActive());
    EXPECT_EQ(Read(M::ID_OPMODE, 2), 2u);
    // Before the gantry owns the slave its op mode is refused, not asserted.
    EXPECT_EQ(Write(M::ID_OPMODE, 2, 1), 298);
    EXPECT_EQ(Write(M::ID_OPMODE, 1, 1), 0);
    EXPECT_EQ(Read(M::ID_OPMODE, 2), 1u);
    // HOME.SET and HOME.CLEAR of the slave are blocked.
    EXPECT_EQ(Write(M::ID_HOME_SET, 2, 0), 298);
    EXPECT_EQ(Write(M::ID_HOME_CLEAR, 2, 0), 298);

    EXPECT_EQ(Write(M::ID_CMDSOURCE, 2, 0), 0);
    EXPECT_FALSE(m_manager.IsGantryActive());
    EXPECT_EQ(Read(M::ID_OPMODE, 2), 0u);
    EXPECT_EQ(Read(M::ID_CMDSOURCE, 2), 0u);
}

TEST_F(AxisManagerTest, MotionControlWordPostsOneJobPerEdge)
{
    Build(1);
    EXPECT_EQ(Write(M::ID_MOTIONCONTROL, 1, 1), 0);
    EXPECT_EQ(Read(M::ID_MOTIONCONTROL, 1), 1u);
    ASSERT_EQ(m_handler.posts.size(), 1u);
    EXPECT_EQ(m_handler.posts[0].id, M::ID_EN);
    EXPECT_EQ(m_handler.posts[0].instance, 1);
    EXPECT_EQ(m_handler.posts[0].requester, 1);
    EXPECT_EQ(Write(M::ID_MOTIONCONTROL, 1, 1), 0);
    EXPECT_EQ(m_handler.posts.size(), 1u);
    EXPECT_EQ(Write(M::ID_MOTIONCONTROL, 1, 0), 0);
    ASSERT_EQ(m_handler.posts.size(), 2u);
    EXPECT_EQ(m_handler.posts[1].id, M::ID_DIS);
    EXPECT_EQ(Write(M::ID_MOTIONCONTROL, 1, 0x183, 2), 0);
    ASSERT_EQ(m_handler.posts.size(), 6u);
    EXPECT_EQ(m_handler.posts[2].id, M::ID_EN);
    EXPECT_EQ(m_handler.posts[3].id, M::ID_SM_MOVE);
    EXPECT_EQ(m_handler.posts[4].id, M::ID_MOTOR_BRAKECONTROL);
    EXPECT_EQ(m_handler.posts[4].value, 1u);
    EXPECT_EQ(m_handler.posts[5].value, 2u);
    EXPECT_EQ(m_handler.posts[5].requester, 2);

    m_handler.full = true;
    EXPECT_EQ(Write(M::ID_MOTIONCONTROL, 1, 0), 19);
    EXPECT_EQ(Read(M::ID_MOTIONCONTROL, 1), 0u);
}

TEST_F(AxisManagerTest, InterpolationTimeBaseByMode)
{
    Build(2);
    CInterpolation& first = Axis(1).GetMotion().GetInterpolation();
    CInterpolation& second = Axis(2).GetMotion().GetInterpolation();
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 6), 49);
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 0), 49);
    first.SetMode(1);
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 12), 49);
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 32), 0);
    EXPECT_EQ(first.GetTimeBase(), 8u);
    EXPECT_EQ(first.GetTimeBaseScaled(), 512u);
    EXPECT_EQ(first.GetTimeBaseThird(), 0u);
    EXPECT_EQ(first.GetTimeBaseBit(), 3);
    EXPECT_EQ(second.GetTimeBase(), 8u);
    EXPECT_EQ(second.GetTimeBaseBit(), 0);
    // Axis by axis: the first takes the zero time base, the second refuses it
    // and keeps its own.
    first.SetMode(2);
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 0), 49);
    EXPECT_EQ(first.GetTimeBase(), 0u);
    EXPECT_EQ(first.GetTimeBaseScaled(), 0u);
    EXPECT_EQ(second.GetTimeBase(), 8u);
    EXPECT_EQ(second.GetTimeBaseScaled(), 512u);
    second.SetMode(2);
    EXPECT_EQ(Write(M::ID_INTERPOLATION_TIME_BASE, 1, 0), 0);
    EXPECT_EQ(first.GetTimeBase(), 0u);
}

TEST_F(AxisManagerTest, ParameterLoadCheckRefusesWhileEnabledElseRequestsDisable)
{
    Build(2);
    for (std::uint16_t n : {1, 2}) {
        Axis(n).EnableState().software_disable = 0;
        Axis(n).EnableState().disable_requested = false;
    }
    SetEnabled(2, true);
    EXPECT_FALSE(m_handler.IsDownloadAllowed());
    EXPECT_EQ(m_manager.CheckBeforeParameterLoad(), 11);
    EXPECT_EQ(Axis(1).EnableState().software_disable, 0);
    SetEnabled(2, false);
    EXPECT_TRUE(m_handler.IsDownloadAllowed());
    EXPECT_EQ(m_manager.CheckBeforeParameterLoad(), 0);
    for (std::uint16_t n : {1, 2}) {
        EXPECT_EQ(Axis(n).EnableState().software_disable, 1);
        EXPECT_TRUE(Axis(n).EnableState().disable_requested);
    }
}

TEST_F(AxisManagerTest, GuardsRefuseByOwnerAndLaterOperationsAnswerUnknownFault)
{
    Build(1);
    // The enable runs its ladder: the empty block model has no torque block.
    EXPECT_EQ(Write(M::ID_EN, 1, 0), CmdStatus::NoTorqueBlock);
    // The stop halts whatever runs and answers done.
    EXPECT_EQ(Write(M::ID_STOP, 1, 0), 0);
    EXPECT_EQ(Write(M::ID_DRV_DIS, 1, 0), 0);
    Axis(1).GetMotionProtection().SetMask(0x2);
    EXPECT_EQ(Write(M::ID_EN, 1, 0), 106);
    EXPECT_EQ(Write(M::ID_DRV_DIS, 1, 0), 106);
    EXPECT_EQ(Write(M::ID_OPMODE, 1, 2), 106);
    EXPECT_EQ(Write(M::ID_EN, 1, 0, 2), CmdStatus::NoTorqueBlock);
}

TEST_F(AxisManagerTest, HomeSetAndClearTakeEffectAtOnceAndHomeModeWarns)
{
    Build(1);
    CAxis& axis = Axis(1);
    axis.GetMotion().GetHoming().GetOwnParameters().position = 1000;
    axis.GetPosition().user_offset = 30;
    // Requests in a row never fill the ring: each is applied at once, the
    // last one decides.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Write(i % 2 == 0 ? M::ID_HOME_SET : M::ID_HOME_CLEAR, 1, 0), 0);
        EXPECT_EQ(axis.GetRequests().Count(), 0u);
    }
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0u);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    ASSERT_EQ(Write(M::ID_HOME_SET, 1, 0), 0);
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, CMotion::STATUS_HOMED_BITS);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
    EXPECT_EQ(axis.GetMotion().GetPositionCommand(), 1000);
    // The axis position becomes the home position: the offset takes up the
    // user offset (no feedback position here).
    EXPECT_EQ(axis.GetPosition().home_offset, 970);
    (void)axis.UpdatePositionFeedback();
    EXPECT_EQ(axis.GetAxisPosition(), 1000);
    SetEnabled(1, true);
    EXPECT_EQ(Write(M::ID_HOME_CLEAR, 1, 0), 11);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
    SetEnabled(1, false);

    EXPECT_EQ(Write(M::ID_HOME_MODE, 1, 19), 9);
    Axis(1).GetMotion().GetHoming().GetOwnParameters().peak_current = 0;
    EXPECT_EQ(Write(M::ID_HOME_MODE, 1, 8), 0);
    EXPECT_EQ(Write(M::ID_HOME_MODE, 1, 8), 0);
    EXPECT_EQ(Axis(1).UpdateWarnings() & CAxis::WARNING_HOMING_PEAK_CURRENT, CAxis::WARNING_HOMING_PEAK_CURRENT);
    EXPECT_EQ(Read(M::ID_HOME_MODE, 1), 8u);
}

// A homing-mode write sets or clears the peak-current warning (0x10) alone:
// the axis's other warning bits stay as they were.
TEST_F(AxisManagerTest, HomingModeWriteTouchesOnlyThePeakCurrentWarning)
{
    Build(1);
    CAxis& axis = Axis(1);
    CHoming::SParameters& block = axis.GetMotion().GetHoming().GetOwnParameters();
    constexpr std::uint32_t OTHERS = CAxis::WARNING_HOMING_NEEDED | CAxis::WARNING_SAFE_TORQUE_OFF |
                                     CAxis::WARNING_GEAR_FEEDBACK | CAxis::WARNING_POWER_BOARD_OVER_TEMPERATURE;
    struct SCase
    {
        std::uint16_t mode;
        std::uint16_t peak_current;
        bool warned;
    };
    const SCase cases[] = {{8, 0, true},   {9, 0, true},  {10, 0, true}, {12, 0, true},
                           {8, 100, false}, {0, 0, false}, {12, 5, false}};
    for (const std::uint32_t before : {OTHERS, OTHERS | CAxis::WARNING_HOMING_PEAK_CURRENT, 0U}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " peak " << c.peak_current << " before 0x"
                                            << std::hex << before);
            block.peak_current = c.peak_current;
            axis.SetWarningBits(before);
            ASSERT_EQ(Write(M::ID_HOME_MODE, 1, c.mode), 0);
            const std::uint32_t others = before & ~CAxis::WARNING_HOMING_PEAK_CURRENT;
            EXPECT_EQ(axis.GetWarningBits(), c.warned ? others | CAxis::WARNING_HOMING_PEAK_CURRENT : others);
        }
    }
}

TEST_F(AxisManagerTest, AxesAreFoundByNumberAndCreatedOnce)
{
    Build(2);
    EXPECT_EQ(m_manager.GetAxisCount(), 2);
    EXPECT_EQ(Axis(2).GetName(), "Axis 2");
    EXPECT_THROW(m_manager.GetAxis(CId(0)), CIdAssertException);
    try {
        m_manager.GetAxis(CId(3));
        ADD_FAILURE();
    } catch (const AssertException& e) {
        EXPECT_EQ(e.GetLine(), 65);
    }
    EXPECT_THROW(m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory), AssertException);
    EXPECT_EQ(m_manager.FindAxisOfBrakeControl(Axis(2).GetBrakeControl(1)), 2);
    // Axis 2 of a two-axis drive may follow the other axis's homing.
    EXPECT_EQ(Write(M::ID_HOME_MODE, 2, 19), m_hw.GetSystemInfo().GetAxisCount() > 1 ? 0 : 9);
}

TEST_F(AxisManagerTest, NvNotificationsOpenAndCloseTheLoadAndUnknownOnesAreLogged)
{
    Build(1);
    CAxis& axis = Axis(1);
    axis.OnNvNotification(0);
    EXPECT_EQ(axis.IsNvLoadInProgress(), 1);
    EXPECT_TRUE(axis.GetMotorParameters().GetNotifier().IsGroupOpen());
    axis.OnNvNotification(2);
    EXPECT_EQ(axis.IsNvLoadInProgress(), 0);
    EXPECT_FALSE(axis.GetMotorParameters().GetNotifier().IsGroupOpen());
    axis.OnNvNotification(4);
    axis.OnNvNotification(5);
    EXPECT_FALSE(m_log.Contains("Unknown notification value received"));
    axis.OnNvNotification(9);
    EXPECT_TRUE(m_log.Contains("Unknown notification value received (9)"));
}

}  // namespace
