// The table resources: the kinds and ids each table offers on a given drive,
// the attribute words of the row keywords, the safety card queries and the
// ownership of outputs by their source setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ActionTableTestSupport.h"
#include "CDigitalIo.h"
#include "CHwInterface.h"
#include "ScopedLogCapture.h"

namespace ActionTable {
using acttest::Values;

namespace {

using Kinds = std::vector<unsigned>;

bool Contains(const Kinds& kinds, unsigned kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

}  // namespace

TEST(ActionTableResourcesTest, DriveWithoutAxesOffersTheCommonKinds)
{
    acttest::TestResources<CActionTableResources> resources(SResourceReferences{});
    EXPECT_EQ(Values(resources.GetSourceKinds()), (Kinds{0, 1, 2, 20, 21, 23, 24, 26, 27}));
    EXPECT_EQ(Values(resources.GetTaskKinds()), (Kinds{0, 1, 2, 3, 12, 21, 22, 23, 26, 31}));
    EXPECT_EQ(Values(resources.GetAnalogSourceKinds()), (Kinds{0, 23, 26}));
    EXPECT_EQ(Values(resources.GetAnalogSourceKindsNoParameter()), (Kinds{0, 23}));
    EXPECT_EQ(Values(resources.GetAnalogInputSourceKinds()), (Kinds{0}));

    // An analog input adds 13; a digital I/O adds 3.
    resources.m_analog_inputs = true;
    resources.Rebuild();
    EXPECT_EQ(Values(resources.GetSourceKinds()), (Kinds{0, 1, 2, 13, 20, 21, 23, 24, 26, 27}));
    EXPECT_EQ(Values(resources.GetAnalogInputSourceKinds()), (Kinds{0, 13}));

    acttest::DigitalIoBlock io({{1, 3, 16, 0, 3}});
    SResourceReferences references;
    references.digital_io = &io.manager;
    CActionTableResources with_dio(references);
    EXPECT_TRUE(Contains(Values(with_dio.GetSourceKinds()), 3));
    EXPECT_EQ(Values(with_dio.GetDioIds()), (Kinds{1}));
}

TEST(ActionTableResourcesTest, SequencerAddsItsOwnKindsAndNeverTheCommandBuffer)
{
    acttest::FakeAxisManager axes(2);
    SResourceReferences references;
    references.axes = &axes;
    CActionTableResources action(references);
    CSequencerResources sequencer(references);
    const Kinds action_sources = Values(action.GetSourceKinds());
    const Kinds sequencer_sources = Values(sequencer.GetSourceKinds());
    for (unsigned kind : {100U, 101U, 102U}) {
        EXPECT_FALSE(Contains(action_sources, kind)) << kind;
        EXPECT_TRUE(Contains(sequencer_sources, kind)) << kind;
    }
    EXPECT_TRUE(Contains(Values(sequencer.GetAnalogSourceKinds()), 101));
    EXPECT_FALSE(Contains(Values(sequencer.GetAnalogSourceKindsNoParameter()), 101));
    const Kinds sequencer_tasks = Values(sequencer.GetTaskKinds());
    EXPECT_TRUE(Contains(sequencer_tasks, 100));
    EXPECT_TRUE(Contains(sequencer_tasks, 101));
    EXPECT_FALSE(Contains(sequencer_tasks, 26));
    EXPECT_TRUE(Contains(Values(action.GetTaskKinds()), 26));
    // Axes bring the axis tasks, but never the absent kinds 4 and 14.
    for (const auto* resources : {static_cast<CResources*>(&action), static_cast<CResources*>(&sequencer)}) {
        const Kinds tasks = Values(resources->GetTaskKinds());
        EXPECT_TRUE(Contains(tasks, 27));
        EXPECT_FALSE(Contains(tasks, 4));
        EXPECT_FALSE(Contains(tasks, 14));
        EXPECT_FALSE(Contains(tasks, 17));  // no safe motion monitor
    }

    EXPECT_EQ(Values(action.GetDigitalEdgeConditionKinds()), (Kinds{5, 6, 9, 10}));
    EXPECT_EQ(Values(sequencer.GetDigitalEdgeConditionKinds()), (Kinds{5, 6, 9, 10, 100, 101, 104, 105}));
    EXPECT_EQ(Values(sequencer.GetDigitalLevelConditionKinds()), (Kinds{1, 2, 102, 103, 106, 107}));
    EXPECT_EQ(Values(action.GetConditionKinds()), (Kinds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(Values(sequencer.GetAnalogLevelEqualConditionKinds()).empty());
    EXPECT_EQ(Values(sequencer.GetSequencerPairConditionKinds()), (Kinds{109, 110}));
    EXPECT_EQ(action.GetDefaultEdgeConditionKind(), 5);
    EXPECT_EQ(sequencer.GetDefaultEdgeConditionKind(), 104);
    EXPECT_EQ(sequencer.GetDefaultLevelConditionKind(), 2);
    std::string prefix;
    action.GetPrefix(prefix);
    EXPECT_EQ(prefix, "ACTION");
    sequencer.GetPrefix(prefix);
    EXPECT_EQ(prefix, "SEQ1.EVENT");
    EXPECT_EQ(Values(action.GetAxisIds()), (Kinds{1, 2}));
    EXPECT_EQ(Values(action.GetAxisIdsWithNone()), (Kinds{0, 1, 2}));
}

TEST(ActionTableResourcesTest, SafetyCardsOfferTheirSources)
{
    acttest::FakeAxisManager axes(2);
    struct Case
    {
        std::uint32_t card;
        std::uint8_t option;
        Kinds offered;
        Kinds absent;
    };
    const Case cases[] = {
        {Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS, 0, {200, 201, 204}, {202, 203, 205, 206, 208}},
        {Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR, 2, {200, 201, 202, 203, 204, 205, 208}, {206, 207, 209}},
        {Safety::CSafetySystem::CARD_PASS_THROUGH, 0, {204}, {200, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        acttest::FakeSafetyCard card(c.card, c.option);
        CActionTableResources resources(acttest::AxesAndCard(&axes, &card));
        const Kinds kinds = Values(resources.GetSourceKinds());
        for (unsigned kind : c.offered) {
            EXPECT_TRUE(Contains(kinds, kind)) << kind;
        }
        for (unsigned kind : c.absent) {
            EXPECT_FALSE(Contains(kinds, kind)) << kind;
        }
    }

    acttest::FakeSafetyCard monitor(Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR, 3);
    CActionTableResources resources(acttest::AxesAndCard(&axes, &monitor));
    const Kinds kinds = Values(resources.GetSourceKinds());
    for (unsigned kind = 200; kind <= 218; ++kind) {
        EXPECT_TRUE(Contains(kinds, kind)) << kind;
    }
    EXPECT_TRUE(Contains(Values(resources.GetTaskKinds()), 17));
    EXPECT_TRUE(resources.HasSafeMotionMonitor());
    EXPECT_FALSE(resources.HasPassThroughPlus());
}

TEST(ActionTableResourcesTest, SafeInputQueriesAskTheDualPairOfTheIndex)
{
    acttest::FakeSafetyCard card(Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR);
    SResourceReferences references;
    references.safety = &card;
    CActionTableResources resources(references);
    card.m_sin_dual[2] = true;
    EXPECT_FALSE(resources.IsSafeInputConfigured(3, false));
    EXPECT_FALSE(resources.IsSafeInputConfigured(4, false));
    EXPECT_TRUE(resources.IsSafeInputConfigured(1, false));
    EXPECT_TRUE(resources.IsSafeInputConfigured(2, true));
    EXPECT_FALSE(resources.IsSafeInputConfigured(1, true));
    card.m_sin_dual[2] = false;
    EXPECT_TRUE(resources.IsSafeInputConfigured(3, false));
    EXPECT_FALSE(resources.IsSafeInputConfigured(5, false));
    EXPECT_FALSE(resources.IsSafeInputConfigured(0, false));
    card.m_sout_dual[1] = true;
    EXPECT_FALSE(resources.IsSafeOutputConfigured(2, false));
    EXPECT_TRUE(resources.IsSafeOutputConfigured(1, true));
}

TEST(ActionTableResourcesTest, AttributeWordsOfTheRowKeywords)
{
    ScopedLogCapture log;
    CActionTableResources action(SResourceReferences{});
    CSequencerResources sequencer(SResourceReferences{});
    EXPECT_EQ(action.GetAttributes(263), 0x88040202ULL);
    EXPECT_EQ(action.GetAttributes(269), 0x88000000ULL | (0x10ULL << 32));
    EXPECT_EQ(action.GetAttributes(259), 0x88000002ULL);
    EXPECT_EQ(sequencer.GetAttributes(285), 0x80000202ULL | (0x140ULL << 32));
    EXPECT_EQ(sequencer.GetAttributes(283), 0x80000000ULL | (0x150ULL << 32));
    EXPECT_EQ(action.m_task_param_id, 269);
    EXPECT_EQ(sequencer.m_condition_id, 282);
    EXPECT_EQ(sequencer.m_active_id, 0);
    EXPECT_EQ(action.GetAttributes(999), 0u);
    EXPECT_TRUE(log.Contains("No such attribute in this object's resources: 999"));
    // The sequencer keeps none of the action table's words.
    EXPECT_EQ(sequencer.GetAttributes(263), 0u);
}

TEST(ActionTableResourcesTest, OutputsBelongToTheTableTheirSourceNames)
{
    ScopedLogCapture log;
    acttest::DigitalIoBlock io({{1, 1, 0}, {1, 2, 8, 0x80}, {2, 2, 9, 0x80}, {1, 3, 16, 0, 3}});
    SResourceReferences references;
    references.digital_io = &io.manager;
    CActionTableResources action(references);
    CSequencerResources sequencer(references);
    ASSERT_EQ(io.manager.FindOutput(1)->SetOutputSource(3), 0);

    EXPECT_FALSE(action.IsDigitalOutputOwned(CId(1)));
    EXPECT_TRUE(sequencer.IsDigitalOutputOwned(CId(1)));
    const CConfigConflictReasons action_reasons = action.GetDigitalOutputConflictReasons(CId(1));
    ASSERT_EQ(action_reasons.size(), 1u);
    EXPECT_EQ(action_reasons[0].name, "DOUT1.SOURCE");
    EXPECT_EQ(action_reasons[0].template_index, 1);
    EXPECT_EQ(action_reasons[0].element_index, -1);
    const CConfigConflictReasons sequencer_reasons = sequencer.GetDigitalOutputConflictReasons(CId(1));
    ASSERT_EQ(sequencer_reasons.size(), 1u);
    EXPECT_EQ(sequencer_reasons[0].template_index, 0);

    EXPECT_EQ(action.ClaimDigitalOutput(CId(2)), 0);
    EXPECT_TRUE(action.IsDigitalOutputOwned(CId(2)));
    EXPECT_EQ(action.GetDigitalOutputConflictReasons(CId(2))[0].name, "DOUT2.SOURCE");
    // An id outside the output list: no ownership, no success (status 3).
    EXPECT_EQ(action.ClaimDigitalOutput(CId(31)), 3);
    EXPECT_FALSE(action.IsDigitalOutputOwned(CId(31)));

    // The DIO: direction input, GPIO mode, its connector's mode keyword.
    EXPECT_TRUE(action.IsDioInput(CId(1)));
    EXPECT_FALSE(action.IsDioOutput(CId(1)));
    EXPECT_TRUE(action.IsDioInGpioMode(CId(1)));
    io.manager.FindDio(1)->SetConnectorId(7);
    EXPECT_EQ(action.GetDioModeKeyword(CId(1)), "X7.MODE");
    EXPECT_FALSE(action.IsDioInGpioMode(CId(5)));
    EXPECT_TRUE(log.Contains("No digital dio found with id 5"));
    EXPECT_FALSE(action.IsDioOwned(CId(5)));

    EXPECT_EQ(Values(action.GetDigitalInputIds()), (std::vector<unsigned>{1}));
    EXPECT_EQ(Values(action.GetDigitalOutputIds()), (std::vector<unsigned>{1, 2}));
    EXPECT_TRUE(action.HasDigitalOutputs());
    EXPECT_FALSE(action.HasAnalogOutputs());
}

TEST(ActionTableResourcesTest, DefaultOutputFollowsTheHardwareVariant)
{
    acttest::DigitalIoBlock io({{1, 2, 8, 0x80}, {2, 2, 9, 0x80}});
    CHwInterface hw;
    SResourceReferences references;
    references.digital_io = &io.manager;
    references.hw = &hw;
    CActionTableResources resources(references);
    EXPECT_EQ(resources.GetDefaultOutputId(), io.manager.GetDefaultFaultOutput());
    hw.SetVariantByte(2);
    EXPECT_EQ(resources.GetDefaultOutputId(), 9);
    EXPECT_EQ(CActionTableResources(SResourceReferences{}).GetDefaultOutputId(), 0);
}

}  // namespace ActionTable
