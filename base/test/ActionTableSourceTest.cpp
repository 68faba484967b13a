// The source of a table row: creation by kind, the row's task limiting the
// kinds, parameters, conflicts against the drive, and the copy into the
// row's ACTSource block.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "ActionTable/CSource.h"
#include "ActionTableTestSupport.h"
#include "AssertException.h"
#include "CDigitalIo.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"

namespace ActionTable {
using acttest::Values;

namespace {

class ActionTableSourceTest : public ::testing::Test
{
protected:
    ActionTableSourceTest() : m_resources(References()), m_manager(m_resources)
    {
        m_manager.GetNotifier().AppendObserver(
            new CNotifier<CSourceManager::ParameterType::Values, 1>::CCustomisedObserverStdFunction(
                [this](CSourceManager::ParameterType::Values value) { m_notified.push_back(value); }));
    }

    SResourceReferences References() { return acttest::AxesAndCard(&m_axes, &m_card); }

    ScopedLogCapture m_log;
    acttest::FakeAxisManager m_axes{2};
    acttest::FakeSafetyCard m_card{Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS, 0, 0};
    acttest::TestResources<CActionTableResources> m_resources;
    CSourceManager m_manager;
    std::vector<int> m_notified;
};

}  // namespace

TEST_F(ActionTableSourceTest, UnknownKindsAndMissingObjectsLeaveTheSource)
{
    ASSERT_EQ(m_manager.CreateSource(SOURCE_USER_VARIABLE), 0);
    EXPECT_EQ(m_notified, (std::vector<int>{0}));
    EXPECT_EQ(m_manager.CreateSource(static_cast<SourceType>(29)), 9);
    EXPECT_TRUE(m_log.Contains("source_type 29 not recognized"));
    EXPECT_EQ(m_manager.CreateSource(static_cast<SourceType>(219)), 9);
    // The safe operating stop needs a firmware generation of 1 or 2.
    EXPECT_EQ(m_manager.CreateSource(SOURCE_SOS_ACTIVE), 1);
    EXPECT_TRUE(m_log.Contains("Failed to create new CSource object, source type 207"));
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_USER_VARIABLE);
    EXPECT_EQ(m_notified.size(), 1u);

    m_card.m_generation = 1;
    ASSERT_EQ(m_manager.CreateSource(SOURCE_SOS_ACTIVE), 0);
    EXPECT_FALSE(m_manager.GetSource().IsParamUsed());
    m_card.m_generation = 2;
    ASSERT_EQ(m_manager.CreateSource(SOURCE_SOS_ACTIVE), 0);
    EXPECT_EQ(m_manager.GetSource().GetParam(), 1.0);
    EXPECT_EQ(m_manager.GetSource().GetParamLimits()->Check(std::bit_cast<std::uint64_t>(3.0)), 4);
}

TEST_F(ActionTableSourceTest, KindsTakeTheirIdsUnitsAndValidity)
{
    struct Case
    {
        SourceType kind;
        unsigned id;
        const char* id_units;
        bool valid;
        bool id_used;
    };
    const Case cases[] = {
        {SOURCE_NONE, 0, "", false, false},
        {SOURCE_MAINS_READY, 0, "", true, false},
        {SOURCE_VELOCITY_FEEDBACK, 1, " [Axis]", true, true},
        {SOURCE_BRAKE_STATE, 1, " [Brake]", true, true},
        {SOURCE_READY_TO_OPERATE, 0, " [Axis (0 = All)]", true, true},
        {SOURCE_USER_VARIABLE, 1, " [Variable]", true, true},
        {SOURCE_ACTION_ROW_RUNNING, 1, " [Action Row]", true, true},
        {SOURCE_RECORDABLE_PARAMETER, 1, "", false, false},
        {SOURCE_SEQUENCER_STATE, 0, " [Sequencer State]", true, false},
        {SOURCE_TIMER, 0, " [Sequencer State]", true, false},
        {SOURCE_DIGITAL_INPUT, 0, " [DIN]", false, false},
        {SOURCE_SAFE_DUAL_INPUT, 1, " [SIN DUAL]", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_EQ(m_manager.CreateSource(c.kind), 0);
        EXPECT_EQ(m_manager.GetSourceId(), c.id);
        EXPECT_STREQ(m_manager.GetIdUnits(), c.id_units);
        EXPECT_EQ(m_manager.GetSource().IsValid(), c.valid);
        EXPECT_EQ(m_manager.IsIdUsed(), c.id_used);
    }
    // A recordable parameter becomes valid with its keyword text.
    ASSERT_EQ(m_manager.CreateSource(SOURCE_RECORDABLE_PARAMETER), 0);
    m_manager.GetSource().SetText("AXIS1.VL.FB");
    EXPECT_TRUE(m_manager.GetSource().IsValid());
    m_manager.ResetText();
    EXPECT_FALSE(m_manager.GetSource().IsValid());
}

TEST_F(ActionTableSourceTest, ValueTakingTasksLimitTheSourceKinds)
{
    m_resources.m_analog_inputs = true;
    m_resources.Rebuild();
    ASSERT_EQ(m_manager.CreateSource(SOURCE_USER_VARIABLE), 0);
    m_notified.clear();
    m_manager.OnTaskTypeChanged(TASK_MT_FEEDRATE);
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_NONE);
    EXPECT_EQ(m_notified, (std::vector<int>{0}));
    EXPECT_EQ(Values(m_manager.GetSourceTypeLimits()), (std::vector<unsigned>{0, 13}));
    // An analog input stays.
    ASSERT_EQ(m_manager.CreateSource(SOURCE_ANALOG_INPUT), 0);
    m_manager.OnTaskTypeChanged(TASK_MT_FEEDRATE);
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_ANALOG_INPUT);
    EXPECT_EQ(m_manager.GetSourceTypeLimits(), m_resources.GetAnalogInputSourceKinds());

    // The analog output takes analog sources but no recordable parameter.
    ASSERT_EQ(m_manager.CreateSource(SOURCE_RECORDABLE_PARAMETER), 0);
    m_manager.GetSource().SetText("AXIS1.VL.FB");
    m_manager.OnTaskTypeChanged(TASK_ANALOG_OUTPUT);
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_NONE);
    EXPECT_EQ(m_manager.GetSourceTypeLimits(), m_resources.GetAnalogSourceKindsNoParameter());
    ASSERT_EQ(m_manager.CreateSource(SOURCE_VELOCITY_FEEDBACK), 0);
    m_manager.OnTaskTypeChanged(TASK_ANALOG_OUTPUT);
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_VELOCITY_FEEDBACK);
    ASSERT_EQ(m_manager.CreateSource(SOURCE_MAINS_READY), 0);
    m_manager.OnTaskTypeChanged(TASK_ANALOG_OUTPUT);
    EXPECT_EQ(m_manager.GetSourceType(), SOURCE_NONE);

    m_manager.OnTaskTypeChanged(TASK_SET_DOUT);
    EXPECT_EQ(m_manager.GetSourceTypeLimits(), m_resources.GetSourceKinds());
}

TEST_F(ActionTableSourceTest, ParametersAreWholeNumbersWithinTheirKind)
{
    ASSERT_EQ(m_manager.CreateSource(SOURCE_MT_IN_POSITION), 0);
    m_notified.clear();
    EXPECT_EQ(m_manager.SetSourceParam(1.5), 3);
    EXPECT_TRUE(m_notified.empty());
    EXPECT_EQ(m_manager.SetSourceParam(-1.0), 0);
    EXPECT_EQ(m_manager.GetSource().GetParam(), -1.0);
    EXPECT_EQ(m_notified, (std::vector<int>{2}));
    EXPECT_EQ(m_manager.GetSource().GetDefaultParam(), -1.0);
    EXPECT_STREQ(m_manager.GetSource().GetParamUnits(), " [MT (-1 = Seq. end)]");
    EXPECT_FALSE(m_manager.GetSource().HasParamValueList());

    ASSERT_EQ(m_manager.CreateSource(SOURCE_COMPARE_DIGITAL_INPUTS), 0);
    EXPECT_STREQ(m_manager.GetSource().GetParamUnits(), " [DIN Mask]");
    EXPECT_EQ(m_manager.GetSource().GetParamLimits()->GetMaximum(), std::bit_cast<std::uint64_t>(4294967295.0));
    EXPECT_EQ(m_manager.SetSourceId(3), 0);
    EXPECT_EQ(m_manager.GetSourceId(), 3);

    // The parameter keyword follows the source's parameter.
    EXPECT_EQ(m_manager.UpdateParamKeyword(), 1);
    EXPECT_TRUE(m_log.Contains("m_param_command is nullptr"));
}

TEST_F(ActionTableSourceTest, DioSourceOnAnOutputOutsideGpioModeNamesModeThenDirection)
{
    acttest::DigitalIoBlock io({{1, 3, 16, 0, 3}});
    SResourceReferences references = References();
    references.digital_io = &io.manager;
    CActionTableResources resources(references);
    CSourceManager manager(resources);
    ASSERT_EQ(manager.CreateSource(SOURCE_DIGITAL_DIO), 0);
    EXPECT_EQ(manager.GetSourceId(), 1);
    EXPECT_TRUE(manager.GetSource().IsValid());
    EXPECT_FALSE(manager.HasConfigConflict());

    CDigitalIo& dio = *io.manager.FindDio(1);
    ASSERT_EQ(dio.SetDirection(1), 0);
    dio.SetConnectorGpioMode(false);
    dio.SetConnectorId(7);
    EXPECT_FALSE(manager.GetSource().IsValid());
    EXPECT_TRUE(manager.HasConfigConflict());
    const CConfigConflictReasons reasons = manager.GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons[0].name, "X7.MODE");
    EXPECT_EQ(reasons[0].template_index, 4);
    EXPECT_EQ(reasons[1].name, "DIO1.DIR");
    EXPECT_EQ(reasons[1].template_index, 3);
}

TEST_F(ActionTableSourceTest, SafetySourcesDependOnTheCard)
{
    // Functions with instances need the safe motion monitor.
    ASSERT_EQ(m_manager.CreateSource(SOURCE_SS1_ACTIVE), 0);
    EXPECT_FALSE(m_manager.GetSource().IsValid());
    EXPECT_FALSE(m_manager.IsIdUsed());
    EXPECT_FALSE(m_manager.GetSource().IsParamUsed());
    const CConfigConflictReasons reasons = m_manager.GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].name, "");
    EXPECT_EQ(reasons[0].template_index, 14);

    // A single safe input of a pair configured for dual-channel use.
    m_card.m_sin_dual[2] = true;
    ASSERT_EQ(m_manager.CreateSource(SOURCE_SAFE_INPUT), 0);
    ASSERT_EQ(m_manager.SetSourceId(3), 0);
    EXPECT_TRUE(m_manager.IsIdUsed());
    EXPECT_FALSE(m_manager.GetSource().IsValid());
    ASSERT_EQ(m_manager.GetConfigConflictReasons().size(), 1u);
    EXPECT_EQ(m_manager.GetConfigConflictReasons()[0].name, "SAFEPARAM.SINDUAL2.EN");
    EXPECT_EQ(m_manager.GetConfigConflictReasons()[0].template_index, 12);

    acttest::FakeSafetyCard monitor(Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR, 3);
    CActionTableResources resources(acttest::AxesAndCard(&m_axes, &monitor));
    CSourceManager manager(resources);
    ASSERT_EQ(manager.CreateSource(SOURCE_SS2_ACTIVE), 0);
    EXPECT_TRUE(manager.GetSource().IsValid());
    EXPECT_TRUE(manager.GetConfigConflictReasons().empty());
    EXPECT_EQ(manager.GetSource().GetDefaultParam(), 0.0);
    EXPECT_EQ(manager.GetSource().GetParam(), 1.0);
    EXPECT_STREQ(manager.GetSource().GetParamUnits(), " [Instance]");
}

TEST_F(ActionTableSourceTest, BlockRecordReceivesTheConfigurationWhileBound)
{
    // Unbound (a table whose model is not loaded): nothing to copy.
    EXPECT_NO_THROW(m_manager.CreateSource(SOURCE_MT_IN_POSITION));
    EXPECT_NO_THROW(m_manager.UpdateBlockRecord());

    alignas(8) std::array<std::uint8_t, 128> area{};
    double output = 0.0;
    Tessaform::CBlock block(Tessaform::CBlock::TYPE_ACT_SOURCE, area.data(), area.size(), &output);
    m_manager.Link(&block, 1);
    ASSERT_EQ(m_manager.SetSourceId(2), 0);
    ASSERT_EQ(m_manager.SetSourceParam(5.0), 0);
    m_manager.UpdateBlockRecord();
    const auto* record = block.GetParameterRecord<Tessaform::SActSourceParameters>();
    EXPECT_EQ(record->kind, SOURCE_MT_IN_POSITION);
    EXPECT_EQ(record->id, 2u);
    EXPECT_EQ(record->parameter, 5.0);
    EXPECT_EQ(record->binding, m_manager.GetSource().GetBinding());

    // A bound block without room for the record is a broken invariant.
    Tessaform::CBlock small(Tessaform::CBlock::TYPE_ACT_SOURCE, area.data(), 8, &output);
    CSourceManager other(m_resources);
    other.Link(&small, 1);
    try {
        other.UpdateBlockRecord();
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CSource");
        EXPECT_EQ(e.GetLine(), 745);
    }
}

}  // namespace ActionTable
