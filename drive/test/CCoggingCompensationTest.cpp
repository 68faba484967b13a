// The cogging teach of an axis built in process: the teach settings behind
// the AXIS#.IL.COGCOMP keywords, the teach-move check, the automatic table
// size, the sampling window and the teach steps from the armed teach to the
// written compensation table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssertException.h"
#include "AxisTestBench.h"
#include "CAxis.h"
#include "CCoggingCompensation.h"
#include "CConvert.h"
#include "CLargeDataChannel.h"
#include "CMotion.h"
#include "CMotionTask.h"
#include "CControlFactoryParams.h"
#include "CSystemInfo.h"
#include "CmdStatus.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "StartedTelnetDrive.h"

namespace {

using Cogging = Controls::CCoggingCompensation;
constexpr std::int64_t REVOLUTION = 4294967296LL;

class CoggingTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        RegisterAxisCommands(9.0);
        RegisterLoopModelKeywords(2);
        for (const std::uint16_t number : {1, 2}) {
            Axis(number).InitializeAfterThreadsStart(m_list);
        }
    }
    void TearDown() override { CConvert::Release(); }

    CAxis& Axis(std::uint16_t number = 1) { return *m_manager.GetAxis(CId(number)); }
    Cogging& Teach(std::uint16_t number = 1) { return Axis(number).GetCogging(); }
    CCommand& Keyword(std::uint16_t id, std::uint16_t instance = 1) { return *m_list.GetCommandInstance(id, instance); }
    EStatus SetRaw(std::uint16_t id, std::int64_t value, std::uint16_t instance = 1)
    {
        return Keyword(id, instance).SetRawValue(static_cast<std::uint64_t>(value));
    }
    std::int64_t Raw(std::uint16_t id, std::uint16_t instance = 1)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(Keyword(id, instance).GetRawValue(value), 0);
        return static_cast<std::int64_t>(value);
    }
    std::int64_t Element(std::uint16_t id, std::uint16_t index, std::uint16_t instance = 1)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(Keyword(id, instance).ReadElementDirect(index, value), 0);
        return static_cast<std::int64_t>(value);
    }
    MotionTaskEntry& Task(std::uint16_t number, std::uint16_t axis = 1)
    {
        return Axis(axis).GetMotion().GetMotionTask().GetTask(number);
    }
    // A table that is not modulo, from 0 to `maximum`, with the teach move's
    // velocity 4474 and rates 44740.
    void LinearTable(std::int64_t maximum, std::uint16_t axis = 1)
    {
        ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MODULO, 0, axis), 0);
        ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MIN, 0, axis), 0);
        ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, maximum, axis), 0);
        (void)SetRaw(168, 4474, axis);
        (void)SetRaw(159, 44740, axis);
        (void)SetRaw(161, 44740, axis);
    }
    // The conditions the teach step needs: an enabled axis without faults.
    void EnableState(std::uint8_t state, std::uint16_t axis = 1)
    {
        Axis(axis).EnableState().m_u8_active_disable_state = state;
    }
    void MotionActive(bool active, std::uint16_t axis = 1)
    {
        Axis(axis).GetMotion().SetMotionStatus(active ? CMotionTask::STATUS_ACTIVE : 0);
    }
    int LineOf(const std::string& text)
    {
        const std::vector<std::string> lines = m_log.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::int64_t m_position = 0;
    std::int32_t m_current = 0;
};

TEST_F(CoggingTest, TeachKeywordsWriteTheMotionTasksAndCheckTheTable)
{
    // A table that is not modulo and ends where it starts cannot be taught:
    // the value is stored and the write hook answers 347 (passed on by a
    // direct write).
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MODULO, 0), 0);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, 0), 0);
    EXPECT_EQ(SetRaw(168, 1000), 0);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_TEACH).velocity, 4000);
    EXPECT_EQ(Raw(168), 1000);
    EXPECT_EQ(Keyword(168).WriteDirectFrom(1000), CmdStatus::InvalidTeach);
    EXPECT_EQ(Keyword(158).WriteDirectFrom(134218), CmdStatus::InvalidTeach);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_START).velocity, 4 * 134218);
    EXPECT_EQ(Keyword(156).WriteDirectFrom(44740), CmdStatus::InvalidTeach);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_START).acceleration, 44740u);

    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    LinearTable(REVOLUTION);
    EXPECT_EQ(SetRaw(159, 44740), 0);
    // 4474 x 4 x 16000 counts/s at 44740 x 16e6 counts/s^2: 57267 counts to
    // reach the velocity, plus 5 degrees.
    EXPECT_EQ(Teach().GetAccelerationDistance(), 59709590);
    EXPECT_EQ(Teach().GetDecelerationDistance(), 59709590);
    EXPECT_EQ(Raw(164), -59709590);
    EXPECT_EQ(Raw(163), REVOLUTION + 59709590);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_START).position, -59709590);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_TEACH).position, REVOLUTION + 59709590);
    EXPECT_EQ(Teach().GetSamplingStart(), 0);
    EXPECT_EQ(Teach().GetSamplingEnd(), REVOLUTION);

    // A maximum not above the minimum, or a zero rate, cannot be taught.
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, 0), 0);
    EXPECT_EQ(Teach().UpdateTeachSettings(nullptr), CmdStatus::InvalidTeach);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, REVOLUTION), 0);
    EXPECT_EQ(Teach().UpdateTeachSettings(nullptr), 0);
    EXPECT_EQ(Keyword(161).WriteDirectFrom(0), CmdStatus::InvalidTeach);
}

TEST_F(CoggingTest, ModuloTableTeachesFromTheAxisPosition)
{
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    (void)SetRaw(168, 4474);
    (void)SetRaw(159, 44740);
    Axis().GetPosition().user_offset = 1000;
    (void)Axis().UpdatePositionFeedback();
    ASSERT_EQ(SetRaw(161, 44740), 0);
    EXPECT_EQ(Teach().GetTeachStart(), 1000);
    EXPECT_EQ(Teach().GetSamplingStart(), 1000 + 59709590 + Cogging::FIVE_DEGREES);
    EXPECT_EQ(Teach().GetSamplingEnd(), Teach().GetSamplingStart() + REVOLUTION);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_TEACH).position, Teach().GetSamplingEnd() + 59709590);

    // While idle, the range follows the axis once it moved more than two
    // degrees from where the range was last computed.
    const auto move_to = [this](std::int64_t position) {
        Axis().GetPosition().user_offset = position;
        (void)Axis().UpdatePositionFeedback();
        Teach().TeachStep();
    };
    const std::int64_t x0 = 5 * Cogging::TWO_DEGREES;
    move_to(x0);
    EXPECT_EQ(Teach().GetTeachStart(), x0);
    move_to(x0 + Cogging::TWO_DEGREES);
    EXPECT_EQ(Teach().GetTeachStart(), x0);
    move_to(x0 + Cogging::TWO_DEGREES + 1);
    EXPECT_EQ(Teach().GetTeachStart(), x0 + Cogging::TWO_DEGREES + 1);

    // Modulo value 0: both targets 0, the window unchanged.
    const std::int64_t start = Teach().GetSamplingStart();
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MODULO_VALUE, 0), 0);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_TEACH).position, 0);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_START).position, 0);
    EXPECT_EQ(Teach().GetSamplingStart(), start);
}

TEST_F(CoggingTest, AutoSizeGivesTwoHundredFiftySixBinsPerRevolution)
{
    for (const auto& [maximum, bins] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {REVOLUTION, 256}, {2 * REVOLUTION, 512}, {REVOLUTION / 2, 256}}) {
        SCOPED_TRACE(maximum);
        LinearTable(maximum);
        ASSERT_EQ(Teach().PrepareTeach(), 0);
        EXPECT_EQ(Raw(Cogging::ID_TABLE_SIZE), bins);
        EXPECT_EQ(Teach().GetBins(), bins);
        EXPECT_EQ(Teach().GetState(), Cogging::WaitForMotion);
        EXPECT_EQ(Teach().GetStatus(), Cogging::Running);
        Teach().AbortTeach(Cogging::AxisError);
    }
    // Without auto size the written size counts; an empty range is refused.
    ASSERT_EQ(SetRaw(173, 0), 0);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, 0), 0);
    EXPECT_EQ(Teach().PrepareTeach(), CmdStatus::InvalidTeach);
    ASSERT_EQ(SetRaw(173, 1), 0);
    EXPECT_EQ(Teach().PrepareTeach(), CmdStatus::InvalidTeach);
    EXPECT_EQ(Teach().GetState(), Cogging::NotRunning);
}

TEST_F(CoggingTest, TeachMoveNeedsAPositionedEnabledHomedAxis)
{
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    LinearTable(REVOLUTION);
    ASSERT_EQ(SetRaw(159, 44740), 0);
    EXPECT_EQ(Teach().CheckTeachMove(), CmdStatus::WrongOperationMode);
    ASSERT_EQ(Axis().SetOperationMode(1, CCommandState::Position), 0);
    EXPECT_EQ(Teach().CheckTeachMove(), CmdStatus::AxisDisabled);
    Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    EXPECT_EQ(Teach().CheckTeachMove(), CmdStatus::NotHomed);
    Axis().GetMotion().GetHoming().Status() |= 0x6U;
    struct Case
    {
        std::int64_t offset;
        EStatus expected;
    };
    for (const Case& c : {Case{0, 0}, Case{Cogging::ONE_DEGREE, 0}, Case{-Cogging::ONE_DEGREE, 0},
                          Case{Cogging::ONE_DEGREE + 1, CmdStatus::NotInTeachPosition},
                          Case{-Cogging::ONE_DEGREE - 1, CmdStatus::NotInTeachPosition}}) {
        SCOPED_TRACE(c.offset);
        Axis().GetPosition().user_offset = Teach().GetTeachStart() + c.offset;
        (void)Axis().UpdatePositionFeedback();
        EXPECT_EQ(Teach().CheckTeachMove(), c.expected);
    }
    // A modulo table is taught from wherever the axis stands.
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MODULO, 1), 0);
    EXPECT_EQ(Teach().CheckTeachMove(), 0);
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    EXPECT_EQ(Teach().CheckTeachMove(), CmdStatus::AccessDenied);
}

TEST_F(CoggingTest, SamplingWindowAndBins)
{
    // Modulo 2^32 with the table over the first half-revolution.
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, REVOLUTION / 2), 0);
    (void)SetRaw(168, 4474);
    (void)SetRaw(159, 44740);
    (void)SetRaw(161, 44740);
    ASSERT_EQ(SetRaw(165, 1), 0);
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    Controls::CCoggingCompensationFast& fast = Teach().GetFast();
    fast.m_position_source = &m_position;
    fast.m_sample_source = &m_current;
    auto& histogram = *fast.m_histogram;
    const std::uint16_t last = static_cast<std::uint16_t>(histogram.GetBins() - 1U);

    m_position = Teach().GetSamplingStart() - 1;
    Teach().RunSamplingCallback();
    EXPECT_FALSE(fast.m_sampling);
    // Exactly the table maximum (after the modulo) goes to the last bin.
    m_position = REVOLUTION / 2;
    m_current = 7;
    Teach().RunSamplingCallback();
    EXPECT_TRUE(fast.m_sampling);
    EXPECT_EQ(histogram.Counts()[last], 1);
    EXPECT_EQ(histogram.Sums()[last], 7.0);
    EXPECT_EQ(fast.m_axis_position, REVOLUTION / 2);
    // Beyond the maximum within the window: no bin.
    m_position = REVOLUTION / 2 + 1000;
    Teach().RunSamplingCallback();
    EXPECT_EQ(histogram.Counts()[last], 1);
    // The sampling end takes no sample and ends sampling.
    m_position = Teach().GetSamplingEnd();
    Teach().RunSamplingCallback();
    EXPECT_FALSE(fast.m_sampling);
    EXPECT_TRUE(fast.m_finished);
    m_position = REVOLUTION / 2;
    Teach().RunSamplingCallback();
    EXPECT_EQ(histogram.Counts()[last], 1);

    // A divider of 200 takes every 200th call.
    ASSERT_EQ(SetRaw(165, 200), 0);
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    fast.m_position_source = &m_position;
    fast.m_sample_source = &m_current;
    m_position = REVOLUTION / 2;
    for (int call = 0; call < 399; ++call) {
        Teach().RunSamplingCallback();
    }
    EXPECT_EQ(fast.m_histogram->Counts()[last], 1);
    Teach().RunSamplingCallback();
    EXPECT_EQ(fast.m_histogram->Counts()[last], 2);
}

TEST_F(CoggingTest, TeachStepsWriteTheBinMeansLessTheOverallMean)
{
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    LinearTable(REVOLUTION);
    ASSERT_EQ(SetRaw(165, 1), 0);
    ASSERT_EQ(Keyword(Cogging::ID_TABLE_DATA).WriteElementDirect(255, 77), 0);
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    Controls::CCoggingCompensationFast& fast = Teach().GetFast();
    fast.m_position_source = &m_position;
    fast.m_sample_source = &m_current;
    EnableState(6);
    MotionActive(true);
    Teach().TeachStep();
    ASSERT_EQ(Teach().GetState(), Cogging::Sampling);

    // Bin i gets the currents 3i and 3i + 1 (mean 3i + 0.5); bin 100 none.
    const std::uint16_t bins = 256;
    const double step = static_cast<double>(REVOLUTION) / (bins - 1);
    double total = 0.0;
    int samples = 0;
    for (std::uint16_t i = 0; i < bins; ++i) {
        if (i == 100) {
            continue;
        }
        for (const std::int32_t extra : {0, 1}) {
            m_position = std::min<std::int64_t>(std::llround(i * step), REVOLUTION - 1);
            m_current = 3 * i + extra;
            Teach().RunSamplingCallback();
            total += m_current;
            ++samples;
        }
        Teach().TeachStep();
        ASSERT_EQ(Teach().GetState(), Cogging::Sampling);
    }
    m_position = REVOLUTION;
    Teach().RunSamplingCallback();
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::Averaging);
    EXPECT_FALSE(Teach().IsSampling());
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::WritingTable);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::NotRunning);
    EXPECT_EQ(Teach().GetStatus(), Cogging::Complete);
    EXPECT_EQ(Raw(167), Cogging::Complete);

    const double mean = total / samples;
    for (std::uint16_t i = 0; i < bins; ++i) {
        const double bin = i == 100 ? 0.0 : 3.0 * i + 0.5;
        ASSERT_EQ(Element(Cogging::ID_TABLE_DATA, i), std::llround(bin - mean)) << "bin " << i;
    }
    const int averaging = LineOf("CoggingComp: Compute avg and y offset histogram");
    const int writing = LineOf("CoggingComp: Writing table");
    const int finished = LineOf("CoggingComp: Finished");
    EXPECT_GE(averaging, 0);
    EXPECT_LT(averaging, writing);
    EXPECT_LT(writing, finished);
    EXPECT_EQ(CLargeDataChannel::InUse(), 0u);
}

TEST_F(CoggingTest, TeachAbortsWithoutMotionOnADisabledAxisOrWithoutSamples)
{
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    LinearTable(REVOLUTION);
    ASSERT_EQ(Keyword(Cogging::ID_TABLE_DATA).WriteElementDirect(0, 55), 0);

    // No motion within twelve steps.
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    EnableState(6);
    for (int step = 1; step <= 11; ++step) {
        Teach().TeachStep();
    }
    EXPECT_EQ(Teach().GetState(), Cogging::WaitForMotion);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::NotRunning);
    EXPECT_EQ(Teach().GetStatus(), Cogging::MotionNotStarted);
    EXPECT_GE(LineOf("CoggingComp - error occured. teach status: -3\r\n"), 0);

    // A disabled axis.
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    EnableState(7);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetStatus(), Cogging::AxisError);
    EXPECT_FALSE(Teach().IsSampling());

    // Motion that ends inside the window.
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    EnableState(9);
    MotionActive(true);
    Teach().TeachStep();
    Teach().TeachStep();
    MotionActive(false);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetStatus(), Cogging::MotionStopped);

    // The window left without a single sample: no mean, the table stays.
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    Teach().GetFast().m_position_source = &m_position;
    Teach().GetFast().m_sample_source = &m_current;
    MotionActive(true);
    Teach().TeachStep();
    // Into the window and out again before the divider (16) takes a sample.
    m_position = 1000;
    Teach().RunSamplingCallback();
    m_position = REVOLUTION;
    Teach().RunSamplingCallback();
    Teach().TeachStep();
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetStatus(), Cogging::UnknownError);
    EXPECT_EQ(Element(Cogging::ID_TABLE_DATA, 0), 55);
    EXPECT_EQ(CLargeDataChannel::InUse(), 0u);
}

// The word that ends a teach with -4 becomes the snapshot: the next teach
// compares its motion words with it, so the same word does not abort again.
TEST_F(CoggingTest, TheWordThatStopsATeachIsTheNextTeachsSnapshot)
{
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    LinearTable(REVOLUTION);
    EnableState(6);
    constexpr std::uint32_t STOPPED_WORD = 0x4;  // motion ended, another bit set
    const auto sampling = [this] {
        ASSERT_EQ(Teach().PrepareTeach(), 0);
        MotionActive(true);
        Teach().TeachStep();
        ASSERT_EQ(Teach().GetState(), Cogging::Sampling);
        Teach().TeachStep();  // the active word becomes the snapshot
        ASSERT_EQ(Teach().GetState(), Cogging::Sampling);
    };

    sampling();
    Axis().GetMotion().SetMotionStatus(STOPPED_WORD);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetStatus(), Cogging::MotionStopped);

    // The next teach: an active word is new and stored, the stopped word
    // after it is new again and aborts.
    sampling();
    Axis().GetMotion().SetMotionStatus(STOPPED_WORD);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::NotRunning);

    // A teach that meets the stopped word on its first sampling step finds
    // it equal to the snapshot and goes on sampling.
    ASSERT_EQ(Teach().PrepareTeach(), 0);
    MotionActive(true);
    Teach().TeachStep();
    ASSERT_EQ(Teach().GetState(), Cogging::Sampling);
    Axis().GetMotion().SetMotionStatus(STOPPED_WORD);
    Teach().TeachStep();
    EXPECT_EQ(Teach().GetState(), Cogging::Sampling);
}

TEST_F(CoggingTest, TeachMovePreparesTheAxisOrTheGantryPair)
{
    // A failed preparation answers its status and starts no motion.
    LinearTable(REVOLUTION);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, 0), 0);
    EXPECT_EQ(m_manager.StartCoggingTeachMove(CId(1)), CmdStatus::InvalidTeach);
    EXPECT_EQ(Teach().GetState(), Cogging::NotRunning);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_MAX, REVOLUTION), 0);

    // Gantry: the second axis takes the first one's teach settings and
    // table range; settings that differ after the copy refuse the teach (the
    // second axis takes the teach velocity in steps of 4).
    ASSERT_EQ(Keyword(CAxisManager::ID_CMDSOURCE, 2).SetRawValue(4), 0);
    ASSERT_TRUE(m_manager.IsGantryActive());
    Task(CMotionTask::TASK_COGGING_TEACH).velocity += 1;
    EXPECT_EQ(m_manager.StartCoggingTeachMove(CId(1)), 3);
    EXPECT_GE(LineOf("Error copying cogging compensation settings after calculations."), 0);
    EXPECT_EQ(Teach(1).GetState(), Cogging::NotRunning);
    Task(CMotionTask::TASK_COGGING_TEACH).velocity -= 1;
    EXPECT_EQ(m_manager.StartCoggingTeachMove(CId(1)), CAxis::STATUS_NOT_YET);
    EXPECT_EQ(Raw(Cogging::ID_TABLE_MODULO, 2), 0);
    EXPECT_EQ(Task(CMotionTask::TASK_COGGING_TEACH, 2).velocity, Task(CMotionTask::TASK_COGGING_TEACH, 1).velocity);
    EXPECT_EQ(Teach(2).GetSamplingStart(), Teach(1).GetSamplingStart());
    EXPECT_EQ(Teach(1).GetState(), Cogging::WaitForMotion);
    EXPECT_EQ(Teach(2).GetState(), Cogging::WaitForMotion);
    // The second axis follows the first one's motion.
    EnableState(6, 2);
    MotionActive(true, 1);
    Teach(2).TeachStep();
    EXPECT_EQ(Teach(2).GetState(), Cogging::Sampling);
    Teach(1).AbortTeach(Cogging::AxisError);
    Teach(2).AbortTeach(Cogging::AxisError);
}

TEST_F(CoggingTest, TwoTeachingAxesTakeTheWholeLargeDataPool)
{
    for (const std::uint16_t axis : {1, 2}) {
        ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256, axis), 0);
        LinearTable(REVOLUTION, axis);
        ASSERT_EQ(Teach(axis).PrepareTeach(), 0);
    }
    EXPECT_EQ(CLargeDataChannel::InUse(), CLargeDataChannel::BUFFER_COUNT);
    EXPECT_THROW(CLargeDataChannel(1, 8), AssertException);
    EXPECT_THROW(CLargeDataChannel(CLargeDataChannel::BUFFER_SIZE / 8 + 1, 8), AssertException);
    // Arming again gives the old buffers back first.
    ASSERT_EQ(Teach(1).PrepareTeach(), 0);
    Teach(1).AbortTeach(Cogging::AxisError);
    Teach(2).AbortTeach(Cogging::AxisError);
    EXPECT_EQ(CLargeDataChannel::InUse(), 0u);
}

// A drive with the position indexer ("AXIS#.MT.MOVE") and the job queue
// the axis manager starts the teach move on.
class CoggingMoveTest : public CoggingTest
{
protected:
    void SetUp() override
    {
        const std::uint32_t features = 0x10;
        ASSERT_EQ(m_hw.GetSystemInfo().GetControlFactoryParams().SetFromRecord(
                      "FeatureSelection", ParamType::U32, 4, reinterpret_cast<const std::uint8_t*>(&features)),
                  0);
        CoggingTest::SetUp();
        m_manager.SetJobQueue(&m_list);
        ASSERT_TRUE(m_list.IsInstanceAvailable(CAxisManager::ID_MT_MOVE, 1));
    }
};

// The move to the teach start and the teach move start motion tasks 34 and
// 33 of an enabled, homed axis in position mode through "AXIS#.MT.MOVE"; on
// a disabled axis both answer as the keyword does.
TEST_F(CoggingMoveTest, MovesStartTheirMotionTasksThroughTheMoveKeyword)
{
    CCommand& move = Keyword(CAxisManager::ID_MT_MOVE);
    ASSERT_EQ(Axis().SetOperationMode(1, CCommandState::Position), 0);
    EXPECT_EQ(move.SetValue(0, 1), CmdStatus::AxisDisabled);
    EXPECT_EQ(Teach().MoveToStart(), CmdStatus::AxisDisabled);

    Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    Axis().GetMotion().SetHomed();
    LinearTable(REVOLUTION);
    ASSERT_EQ(SetRaw(Cogging::ID_TABLE_SIZE, 256), 0);
    ASSERT_EQ(SetRaw(158, 134218), 0);
    ASSERT_EQ(SetRaw(156, 44740), 0);
    ASSERT_EQ(SetRaw(157, 44740), 0);
    CMotionTask& tasks = Axis().GetMotion().GetMotionTask();
    EXPECT_EQ(Teach().MoveToStart(), 0);
    EXPECT_EQ(tasks.PendingStartTask(), CMotionTask::TASK_COGGING_START);
    tasks.PendingStartTask() = CMotionTask::NO_TASK;

    Axis().GetPosition().user_offset = Teach().GetTeachStart();
    (void)Axis().UpdatePositionFeedback();
    EXPECT_EQ(m_manager.StartCoggingTeachMove(CId(1)), 0);
    EXPECT_EQ(tasks.PendingStartTask(), CMotionTask::TASK_COGGING_TEACH);
    EXPECT_EQ(Teach().GetState(), Cogging::WaitForMotion);
    Teach().AbortTeach(Cogging::AxisError);
    Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = false;
}

using CoggingTelnetTest = StartedTelnetDrive;

TEST_F(CoggingTelnetTest, TeachSettingsAndDiagnosticsOnTheStartedDrive)
{
    // This drive loads no block model: the compensation table, a keyword of
    // the axis's loop model, is not there.
    EXPECT_EQ(Ask("AXIS1.IL.COMPTABLE.DATA.SIZE"), "Error: [0085] Command was not found.");
    const std::string acceleration = Ask("AXIS1.IL.COGCOMP.TEACH.ACC");
    const std::string value = acceleration.substr(0, acceleration.find(' '));
    ASSERT_FALSE(value.empty());
    // The write hook's 347 is not passed on by a keyword-line write (a saved
    // parameter file with the teach settings must load back while the table
    // is empty); the value is stored.
    EXPECT_EQ(Ask("AXIS1.IL.COGCOMP.TEACH.ACC " + value), "");
    EXPECT_EQ(Ask("AXIS1.IL.COGCOMP.TEACH.ACC"), acceleration);

    const std::string diag = Ask("AXIS1.IL.COGCOMP.DIAG");
    std::size_t at = 0;
    for (const char* label : {"Bins: ", "Velocity [cnts/sec]: ", "Acceleration [cnts/sec/sec]: ",
                              "Deceleration [cnts/sec/sec]: ", "Distance to accelerate [deg]: ",
                              "Distance to decelerate [deg]: ", "Current position [deg]: ", "Teach start [deg]: ",
                              "Teach end [deg]: ", "Table start [deg]: ", "Table end [deg]: "}) {
        const std::size_t next = diag.find(label, at);
        ASSERT_NE(next, std::string::npos) << label << " in " << diag;
        EXPECT_TRUE(next == 0 || diag.compare(next - 2, 2, "\r\n") == 0) << label;
        at = next;
    }
    EXPECT_EQ(diag.substr(0, 6), "Bins: ");
}

}  // namespace
