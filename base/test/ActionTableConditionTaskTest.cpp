// The condition and the task of a table row: the condition class a source
// and task choose with its default type, value conversions, the task kinds
// with their checks against the drive, the analog output gain's units, and
// the copies into the row's ACTCondition and ACTTask blocks.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "ActionTable/CCondition.h"
#include "ActionTable/CSource.h"
#include "ActionTable/CTask.h"
#include "ActionTableTestSupport.h"
#include "AssertException.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CBlock.h"

namespace ActionTable {

namespace {

class ActionTableRowPartsTest : public ::testing::Test
{
protected:
    ActionTableRowPartsTest() : m_resources(References()), m_conditions(m_resources), m_tasks(m_resources) {}

    SResourceReferences References() { return acttest::AxesAndCard(&m_axes, &m_card); }

    ScopedLogCapture m_log;
    acttest::FakeAxisManager m_axes{2};
    acttest::FakeSafetyCard m_card{Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS};
    acttest::TestResources<CActionTableResources> m_resources;
    CConditionManager m_conditions;
    CTaskManager m_tasks;
};

}  // namespace

TEST_F(ActionTableRowPartsTest, SourceAndTaskChooseTheConditionAndItsDefaultType)
{
    struct Case
    {
        std::uint8_t source;
        std::uint8_t task;
        ConditionType type;
        bool value_used;
    };
    const Case cases[] = {
        {SOURCE_DIGITAL_INPUT, TASK_SET_DOUT, CONDITION_RISING_EDGE, false},
        {SOURCE_DIGITAL_INPUT, TASK_DOUT_FROM_SOURCE, CONDITION_FOLLOWS, false},
        {SOURCE_DRIVE_INITIALIZED, TASK_SET_DOUT, CONDITION_RISING_EDGE_FIRST_HIGH, false},
        {SOURCE_DRIVE_INITIALIZED, TASK_DOUT_FROM_SOURCE, CONDITION_FOLLOWS, false},
        {SOURCE_ANALOG_INPUT, TASK_ANALOG_OUTPUT, CONDITION_ALWAYS_TRUE, false},
        {SOURCE_DIGITAL_INPUT, TASK_MT_FEEDRATE, CONDITION_ALWAYS_TRUE, false},
        {SOURCE_ANALOG_INPUT, TASK_SET_DOUT, CONDITION_FALLS_BELOW, true},
        {SOURCE_ANALOG_INPUT, TASK_DOUT_FROM_SOURCE, CONDITION_LESS_THAN, true},
        {SOURCE_COMPARE_DIGITAL_INPUTS, TASK_SET_DOUT, CONDITION_RISING_EDGE, true},
        {SOURCE_USER_VARIABLE, TASK_SET_DOUT, CONDITION_BECOMES_EQUAL, true},
        {SOURCE_USER_VARIABLE, TASK_NONE, CONDITION_IS_EQUAL, true},
        {SOURCE_NONE, TASK_SET_DOUT, CONDITION_ALWAYS_TRUE, false},
        {SOURCE_STO_ACTIVE, TASK_ENABLE_AXIS, CONDITION_RISING_EDGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.task));
        m_conditions.CreateCondition(c.source, c.task);
        EXPECT_EQ(m_conditions.GetConditionType(), c.type);
        EXPECT_EQ(m_conditions.GetCondition().IsValueUsed(), c.value_used);
        EXPECT_EQ(m_conditions.GetCondition().GetValue(), 0.0);
    }

    // The sequencer's 32-bit sources start with its own edge type.
    CSequencerResources sequencer(References());
    CConditionManager sequencer_conditions(sequencer);
    sequencer_conditions.CreateCondition(SOURCE_EVENT_ACTIVE_BITS, TASK_SET_DOUT);
    EXPECT_EQ(sequencer_conditions.GetConditionType(), CONDITION_SEQUENCER_EDGE);
    sequencer_conditions.CreateCondition(SOURCE_SEQUENCER_STATE, TASK_SET_DOUT);
    EXPECT_EQ(sequencer_conditions.GetConditionType(), CONDITION_STATE_PAIR);

    // No condition for a value that is no source kind.
    m_conditions.CreateCondition(SOURCE_DIGITAL_INPUT, TASK_SET_DOUT);
    m_conditions.CreateCondition(29, TASK_SET_DOUT);
    EXPECT_TRUE(m_log.Contains("source_type 29 not recognized"));
    EXPECT_EQ(m_conditions.GetConditionType(), CONDITION_RISING_EDGE);
    EXPECT_THROW(m_conditions.CreateCondition(SOURCE_DIGITAL_INPUT, 14), AssertException);
}

TEST_F(ActionTableRowPartsTest, ConditionValuesConvertAndCheck)
{
    m_conditions.CreateCondition(SOURCE_ANALOG_INPUT, TASK_SET_DOUT);
    double value = 5.0;
    ASSERT_EQ(m_conditions.GetCondition().ValueToInternal(value), 0);
    EXPECT_EQ(value, 13056.0);
    ASSERT_EQ(m_conditions.GetCondition().ValueToUser(value), 0);
    EXPECT_EQ(value, 5.0);
    EXPECT_STREQ(m_conditions.GetCondition().GetValueUnits(), " [V]");
    EXPECT_EQ(m_conditions.GetCondition().GetValueLimits()->Check(std::bit_cast<std::uint64_t>(26113.0)), 4);

    m_conditions.CreateCondition(SOURCE_COMPARE_DIGITAL_INPUTS, TASK_SET_DOUT);
    EXPECT_EQ(m_conditions.SetConditionValue(3.7), 3);
    EXPECT_EQ(m_conditions.SetConditionValue(6.0), 0);
    EXPECT_EQ(m_conditions.GetCondition().GetValue(), 6.0);
    EXPECT_STREQ(m_conditions.GetCondition().GetValueUnits(), " [DIN Combination]");

    m_conditions.CreateCondition(SOURCE_RECORDABLE_PARAMETER, TASK_SET_DOUT);
    value = 1.0;
    EXPECT_EQ(m_conditions.GetCondition().ValueToInternal(value), 338);
    EXPECT_EQ(m_conditions.GetCondition().ValueToUser(value), 338);
    EXPECT_STREQ(m_conditions.GetCondition().GetValueUnits(), "");
    // A binding without a keyword changes nothing.
    SourceBinding binding;
    m_conditions.BindRecordableParameter(&binding);
    EXPECT_EQ(m_conditions.GetCondition().ValueToInternal(value), 338);

    // Velocity conditions follow the source axis's limits object.
    m_conditions.CreateCondition(SOURCE_VELOCITY_FEEDBACK, TASK_SET_DOUT);
    EXPECT_EQ(m_conditions.GetCondition().GetValueLimits(),
              m_resources.m_axes[0].limits.GetVelocityLimitsDouble());
    EXPECT_EQ(m_conditions.GetConditionType(), CONDITION_FALLS_BELOW);
}

TEST_F(ActionTableRowPartsTest, ConditionBlockRecordWhileBound)
{
    alignas(8) std::array<std::uint8_t, 128> area{};
    double output = 0.0;
    Tessaform::CBlock block(Tessaform::CBlock::TYPE_ACT_CONDITION, area.data(), area.size(), &output);
    m_conditions.Link(&block, 1);
    m_conditions.CreateCondition(SOURCE_ANALOG_INPUT, TASK_SET_DOUT);
    ASSERT_EQ(m_conditions.SetConditionValue(13056.0), 0);
    ASSERT_EQ(m_conditions.SetConditionType(CONDITION_RISES_ABOVE), 0);
    m_conditions.UpdateBlockRecord();
    const auto* record = block.GetParameterRecord<Tessaform::SActConditionParameters>();
    EXPECT_EQ(record->type, CONDITION_RISES_ABOVE);
    EXPECT_EQ(record->value, 13056.0);
    EXPECT_EQ(record->value_used, 1);

    Tessaform::CBlock small(Tessaform::CBlock::TYPE_ACT_CONDITION, area.data(), 8, &output);
    CConditionManager other(m_resources);
    other.Link(&small, 1);
    try {
        other.UpdateBlockRecord();
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CCondition");
        EXPECT_EQ(e.GetLine(), 580);
    }
}

TEST_F(ActionTableRowPartsTest, TaskKindsTheDriveDoesNotOfferAreRefused)
{
    EXPECT_EQ(m_tasks.CreateTask(TASK_SAFE_BRAKE_TEST), 9);
    EXPECT_TRUE(m_log.Contains("task_type 17 not recognized"));
    EXPECT_EQ(m_tasks.CreateTask(static_cast<TaskType>(32)), 9);
    EXPECT_EQ(m_tasks.CreateTask(static_cast<TaskType>(102)), 9);
    EXPECT_EQ(m_tasks.GetTaskType(), TASK_NONE);
    EXPECT_FALSE(m_tasks.GetTask().IsValid());

    acttest::FakeSafetyCard monitor(Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR);
    CActionTableResources resources(acttest::AxesAndCard(&m_axes, &monitor));
    CTaskManager tasks(resources);
    EXPECT_EQ(tasks.CreateTask(TASK_SAFE_BRAKE_TEST), 0);
    EXPECT_TRUE(tasks.GetTask().IsValid());
}

TEST_F(ActionTableRowPartsTest, OutputTasksOnADriveWithoutOutputsAreInvalidWithoutConflict)
{
    // The id lists are empty, so the id stays 0 and names no output.
    for (TaskType kind : {TASK_SET_DOUT, TASK_SET_DIO}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_EQ(m_tasks.CreateTask(kind), 0);
        EXPECT_EQ(m_tasks.GetTaskId(), 0);
        EXPECT_FALSE(m_tasks.IsIdUsed());
        EXPECT_FALSE(m_tasks.GetTask().IsValid());
        EXPECT_FALSE(m_tasks.HasConfigConflict());
        EXPECT_TRUE(m_tasks.GetConfigConflictReasons().empty());
    }
    // The same for a feedback-fault source without registered feedbacks.
    CSourceManager sources(m_resources);
    ASSERT_EQ(sources.CreateSource(SOURCE_FEEDBACK_FAULT), 0);
    EXPECT_FALSE(sources.GetSource().IsValid());
    EXPECT_FALSE(sources.HasConfigConflict());
    EXPECT_TRUE(sources.GetConfigConflictReasons().empty());
}

TEST_F(ActionTableRowPartsTest, AxisTasksConflictWithAGantryOnAxisTwo)
{
    m_resources.m_gantry = true;
    for (TaskType kind : {TASK_HOME, TASK_MOTION_TASK, TASK_CMD_SOURCE_OP_MODE, TASK_MT_START_SELECTED}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_EQ(m_tasks.CreateTask(kind), 0);
        EXPECT_EQ(m_tasks.GetTaskId(), 1);
        ASSERT_EQ(m_tasks.GetConfigConflictReasons().size(), 1u);
        EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].name, "GANTRY.STATE");
        EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].template_index, 0);
        EXPECT_TRUE(m_tasks.GetTask().IsValid());
        ASSERT_EQ(m_tasks.SetTaskId(2), 0);
        EXPECT_TRUE(m_tasks.HasConfigConflict());
        EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].template_index, 7);
        EXPECT_FALSE(m_tasks.GetTask().IsValid());
    }
    m_resources.m_gantry = false;
    EXPECT_FALSE(m_tasks.HasConfigConflict());
}

TEST_F(ActionTableRowPartsTest, TaskChecksAndParameters)
{
    // Brake release while the brake control forces the brake.
    ASSERT_EQ(m_tasks.CreateTask(TASK_BRAKE_RELEASE), 0);
    EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].template_index, 0);
    m_resources.m_axes[0].brake_control = 2;
    EXPECT_TRUE(m_tasks.HasConfigConflict());
    ASSERT_EQ(m_tasks.GetConfigConflictReasons().size(), 1u);
    EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].name, "AXIS1.MOTOR.BRAKECONTROL");
    EXPECT_EQ(m_tasks.GetConfigConflictReasons()[0].template_index, 8);

    ASSERT_EQ(m_tasks.CreateTask(TASK_COMMAND_BUFFER), 0);
    EXPECT_FALSE(m_tasks.GetTask().IsValid());
    EXPECT_EQ(m_tasks.SetTaskText("AXIS1.EN"), 0);
    EXPECT_TRUE(m_tasks.GetTask().IsValid());

    ASSERT_EQ(m_tasks.CreateTask(TASK_MOTION_TASK), 0);
    EXPECT_EQ(m_tasks.SetTaskParam(2.5), 3);
    EXPECT_STREQ(m_tasks.GetTask().GetParamUnits(), " [MT]");

    ASSERT_EQ(m_tasks.CreateTask(TASK_MT_FEEDRATE), 0);
    EXPECT_EQ(m_tasks.GetTask().GetParam(), 100.0);
    EXPECT_FALSE(m_tasks.GetTask().IsValid());
    m_tasks.GetTask().SetSourceKind(SOURCE_ANALOG_INPUT);
    EXPECT_TRUE(m_tasks.GetTask().IsValid());

    ASSERT_EQ(m_tasks.CreateTask(TASK_CLEAR_FAULTS_KEEP_ENABLE), 0);
    EXPECT_EQ(m_tasks.GetTaskId(), 0);
    EXPECT_STREQ(m_tasks.GetIdUnits(), " [Axis (0 = All)]");

    ASSERT_EQ(m_tasks.CreateTask(TASK_SEQUENCER_STATE_TRANSITION), 0);
    EXPECT_EQ(m_tasks.GetTask().GetParam(), 0.0);
    EXPECT_EQ(m_tasks.GetTask().GetDefaultParam(), 1.0);

    // The set-command-source task takes one of the 17 codes.
    ASSERT_EQ(m_tasks.CreateTask(TASK_CMD_SOURCE_OP_MODE), 0);
    EXPECT_TRUE(m_tasks.GetTask().HasParamValueList());
    EXPECT_EQ(m_tasks.GetTaskParamLimits()->Check(std::bit_cast<std::uint64_t>(38.0)), 9);

    // ReplaceTask keeps the row's source in the new task.
    m_tasks.GetTask().SetSourceKind(SOURCE_ANALOG_INPUT);
    m_tasks.GetTask().SetSourceId(2);
    ASSERT_EQ(m_tasks.ReplaceTask(TASK_SET_DOUT), 0);
    EXPECT_EQ(m_tasks.GetTask().GetSourceKind(), SOURCE_ANALOG_INPUT);
    EXPECT_EQ(m_tasks.GetTask().GetSourceId(), 2);
}

TEST_F(ActionTableRowPartsTest, AnalogOutputGainKeepsItsUserValueAcrossSourceKinds)
{
    m_resources.m_analog_outputs = true;
    ASSERT_EQ(m_tasks.CreateTask(TASK_ANALOG_OUTPUT), 0);
    CTask& task = m_tasks.GetTask();
    EXPECT_STREQ(task.GetParamUnits(), "");
    task.SetSourceKind(SOURCE_DIGITAL_INPUT);
    EXPECT_FALSE(task.IsValid());
    task.SetSourceKind(SOURCE_NONE);

    task.SetSourceKind(SOURCE_VELOCITY_FEEDBACK);
    EXPECT_TRUE(task.IsValid());
    EXPECT_TRUE(task.IsParamInverted());
    std::string label = m_resources.m_axes[0].units.GetLabel(CUnits::LABEL_VELOCITY);
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(std::string(task.GetParamUnits()), label.substr(0, label.size() - 1) + "/Volt]");

    double internal = 0.5;
    ASSERT_EQ(task.ParamToInternal(internal), 0);
    ASSERT_EQ(m_tasks.SetTaskParam(internal), 0);
    EXPECT_EQ(task.GetSecondValue(), internal);

    task.SetSourceKind(SOURCE_ANALOG_INPUT);
    EXPECT_STREQ(task.GetParamUnits(), "[Volt/Volt]");
    EXPECT_FALSE(task.IsParamInverted());
    double user = task.GetParam();
    ASSERT_EQ(task.ParamToUser(user), 0);
    EXPECT_DOUBLE_EQ(user, 0.5);
    EXPECT_DOUBLE_EQ(task.GetParam(), 0.5 / 2611.2);

    task.SetSourceKind(SOURCE_CURRENT_FEEDBACK);
    EXPECT_STREQ(task.GetParamUnits(), " [Arms/Volt]");
    task.SetSourceKind(SOURCE_USER_VARIABLE);
    EXPECT_STREQ(task.GetParamUnits(), " [Volts]");
    EXPECT_THROW((void)(task.SetSourceKind(219), task.GetParamUnits()), AssertException);

    // Ownership of the output.
    m_resources.m_analog_output_owned = false;
    EXPECT_TRUE(m_tasks.HasConfigConflict());
}

TEST_F(ActionTableRowPartsTest, TaskBlockRecordWhileBound)
{
    EXPECT_NO_THROW(m_tasks.UpdateBlockRecord());
    alignas(8) std::array<std::uint8_t, 128> area{};
    double output = 0.0;
    Tessaform::CBlock block(Tessaform::CBlock::TYPE_ACT_TASK, area.data(), area.size(), &output);
    m_tasks.Link(&block, 1);
    ASSERT_EQ(m_tasks.CreateTask(TASK_COMMAND_BUFFER), 0);
    ASSERT_EQ(m_tasks.SetTaskText("AXIS1.EN"), 0);
    m_tasks.UpdateBlockRecord();
    const auto* record = block.GetParameterRecord<Tessaform::SActTaskParameters>();
    EXPECT_EQ(record->kind, TASK_COMMAND_BUFFER);
    ASSERT_NE(record->text, nullptr);
    EXPECT_EQ(*record->text, "AXIS1.EN");
    EXPECT_EQ(record->commands, nullptr);

    ASSERT_EQ(m_tasks.CreateTask(TASK_MOTION_TASK), 0);
    ASSERT_EQ(m_tasks.SetTaskId(2), 0);
    ASSERT_EQ(m_tasks.SetTaskParam(7.0), 0);
    m_tasks.UpdateBlockRecord();
    EXPECT_EQ(record->kind, TASK_MOTION_TASK);
    EXPECT_EQ(record->id, 2u);
    EXPECT_EQ(record->parameter, 7.0);
    EXPECT_EQ(record->second_value, 0.0);

    Tessaform::CBlock small(Tessaform::CBlock::TYPE_ACT_TASK, area.data(), 40, &output);
    CTaskManager other(m_resources);
    other.Link(&small, 1);
    try {
        other.UpdateBlockRecord();
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CTask");
        EXPECT_EQ(e.GetLine(), 995);
    }
}

}  // namespace ActionTable
