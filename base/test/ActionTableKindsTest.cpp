// The kinds of a row's source, condition and task: their texts, the task
// traits and the shared limits objects, the command-source value list above all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "ActionTable/ActionTableKinds.h"
#include "AssertException.h"

using namespace ActionTable;

namespace {

std::uint64_t ActionTableKindsWord(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace

TEST(ActionTableKindsTest, DescriptionTablesHaveTheirTitlesAndCounts)
{
    EXPECT_EQ(SourceDescription().title, "Source Description");
    EXPECT_EQ(SourceDescription().values.size(), 51u);
    EXPECT_EQ(ConditionDescription().title, "Condition Description");
    EXPECT_EQ(ConditionDescription().values.size(), 13u);
    EXPECT_EQ(TaskDescription().title, "Task Description");
    EXPECT_EQ(TaskDescription().values.size(), 31u);

    struct Case
    {
        const EnumDescription& table;
        std::int16_t value;
        const char* text;
    };
    const Case cases[] = {
        {SourceDescription(), 20, "Ready To Operate (RTO/BTB)"},
        {SourceDescription(), 102, "Timer (ms)"},
        {SourceDescription(), 218, "SCA in Range"},
        {SourceDescription(), 29, "description not found"},
        {ConditionDescription(), 9, "Rising Edge (Triggers on High at Start)"},
        {ConditionDescription(), 105, "description not found"},
        {TaskDescription(), 28, "Clear Faults - Software Enable Unchanged, Edge-triggered"},
        {TaskDescription(), 100, "Mark if Event Active"},
        {TaskDescription(), 101, "description not found"},
        {TaskDescription(), 4, "description not found"},
        {TaskDescription(), 14, "description not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(GetEnumDescription(c.table, c.value), c.text);
    }
    // Every source kind has a text, and nothing else has one.
    for (unsigned value = 0; value < 256; ++value) {
        EXPECT_EQ(SourceDescription().values.count(static_cast<std::int16_t>(value)) == 1, IsSourceKind(value))
            << value;
    }
}

TEST(ActionTableKindsTest, TaskTraitsCoverEveryOfferedKindAndAssertOtherwise)
{
    struct Case
    {
        std::uint8_t kind;
        bool edge;
        bool takes_value;
    };
    const Case cases[] = {{0, false, false},  {1, false, false}, {2, true, false},   {15, false, true},
                          {20, false, true},  {25, false, false}, {26, true, false}, {100, false, false},
                          {101, true, false}, {31, false, false}, {30, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(TaskKindTraits::IsEdgeTriggered(c.kind), c.edge);
        EXPECT_EQ(TaskKindTraits::TakesSourceValue(c.kind), c.takes_value);
    }
    unsigned count = 0;
    for (unsigned kind = 0; kind < 256; ++kind) {
        const bool has = TaskKindTraits::Has(static_cast<std::uint8_t>(kind));
        count += has ? 1 : 0;
        // Every kind with a text has traits (101 has traits without a text).
        if (TaskDescription().values.count(static_cast<std::int16_t>(kind)) != 0) {
            EXPECT_TRUE(has) << kind;
        }
    }
    EXPECT_EQ(count, TaskKindTraits::ENTRIES);
    for (std::uint8_t absent : {std::uint8_t{4}, std::uint8_t{14}, std::uint8_t{32}}) {
        SCOPED_TRACE(static_cast<int>(absent));
        EXPECT_FALSE(TaskKindTraits::Has(absent));
        try {
            (void)TaskKindTraits::IsEdgeTriggered(absent);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CTask");
            EXPECT_EQ(e.GetLine(), 1032);
        }
        try {
            (void)TaskKindTraits::TakesSourceValue(absent);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_EQ(e.GetLine(), 1040);
        }
    }
}

TEST(ActionTableKindsTest, CommandSourceValueListTruncatesAndAnswersItsBounds)
{
    auto limits = Limits::CommandSourceOpMode();
    struct Case
    {
        double value;
        EStatus status;
    };
    const Case cases[] = {{39.0, 0}, {39.7, 0}, {-0.5, 0}, {92.0, 0}, {38.0, 9}, {93.0, 9}, {-1.0, 9}, {3.0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(limits->Check(ActionTableKindsWord(c.value)), c.status);
    }
    EXPECT_EQ(limits->GetMinimum(), ActionTableKindsWord(0.0));
    EXPECT_EQ(limits->GetMaximum(), ActionTableKindsWord(92.0));
    EXPECT_EQ(limits->GetTypeFlags(), ATT_VALUE_LIST | ATT_DOUBLE_IEEE);
    EXPECT_EQ(limits->GetMaxLength(), 0);
    CCommandRequest request;
    request.operation = CmdOperation::ValueList;
    ASSERT_EQ(limits->Query(request), 0);

    // Built from an unsorted list with fractions.
    CCommandLimitsRange<double> unsorted{7.9, -2.5, 3.0};
    EXPECT_EQ(unsorted.GetMinimum(), ActionTableKindsWord(-2.0));
    EXPECT_EQ(unsorted.GetMaximum(), ActionTableKindsWord(7.0));
    EXPECT_EQ(unsorted.Check(ActionTableKindsWord(7.2)), 0);
}

TEST(ActionTableKindsTest, SharedLimitsHaveTheirRanges)
{
    EXPECT_EQ(Limits::AnalogInputThreshold()->GetMinimum(), ActionTableKindsWord(-26112.0));
    EXPECT_EQ(Limits::AnalogInputThreshold()->GetMaximum(), ActionTableKindsWord(26112.0));
    EXPECT_EQ(Limits::WideAnalog()->GetMaximum(), ActionTableKindsWord(9007199254740992.0));
    EXPECT_EQ(Limits::ThirtyTwoBitOperation()->GetMaximum(), ActionTableKindsWord(4294967295.0));
    EXPECT_EQ(Limits::MotionTaskNumber()->Check(ActionTableKindsWord(32.0)), 4);
    EXPECT_EQ(Limits::InitialSourceId()->Check(0), 0);
    EXPECT_EQ(Limits::InitialSourceId()->Check(1), 9);
    // One object each, shared by every user.
    EXPECT_EQ(Limits::InitialTaskId(), Limits::InitialTaskId());
}
