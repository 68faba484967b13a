// The ACTCondition block's handlers: one table of condition types, values and
// input sequences with the outputs each run must write, including the edge
// types' start memory and the any-bit types on truncated 32-bit words.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionCondition.h"
#include "Tessaform/CBlock.h"

using Tessaform::CActionCondition;
using Tessaform::CBlock;

namespace {

// A condition block over a parameter area, an output cell and a source cell
// of its own.
struct ConditionBlock
{
    ConditionBlock(std::uint8_t type, double value, std::uint8_t value_used)
        : block(CBlock::TYPE_ACT_CONDITION, parameters.data(), parameters.size(), &output)
    {
        auto* record = block.GetParameterRecord<Tessaform::SActConditionParameters>();
        record->input = &input;
        record->value = value;
        record->value_used = value_used;
        record->type = type;
        Tessaform::CreateHandler(block);
    }
    double Run(double x)
    {
        input = x;
        output = 7.0;  // neither 0 nor 1: a run that writes nothing shows
        block.Execute();
        return output;
    }
    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> parameters{};
    double input = 0.0;
    double output = 7.0;
    CBlock block;
};

struct ConditionCase
{
    const char* what;
    std::uint8_t type;
    double value;
    std::uint8_t value_used;
    std::vector<double> inputs;
    std::vector<double> outputs;
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<ConditionCase> CASES = {
    {"rising edge: high at the first run waits for low and high", 5, 0, 0, {1, 1, 0, 1, 1}, {0, 0, 0, 1, 0}},
    {"rising edge, memory 0: fires at once", 9, 0, 0, {1, 1, 0, 1}, {1, 0, 0, 1}},
    {"rising edge on the value", 104, 3, 1, {3, 2, 3}, {0, 0, 1}},
    {"falling edge: low at the first run waits for high and low", 6, 0, 0, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {"falling edge, memory 0: fires at once", 10, 0, 0, {0, 1, 0}, {1, 0, 1}},
    {"is true without the value: any non-zero input", 2, 5, 0, {-3, 0, 5}, {1, 0, 1}},
    {"is true on the value", 106, 5, 1, {5, 4}, {1, 0}},
    {"is false", 1, 5, 1, {5, 4}, {0, 1}},
    {"is false without the value", 107, 0, 0, {0, 0.5}, {1, 0}},
    {"always true", 0, 0, 0, {0, 3}, {1, 1}},
    {"lesser", 3, 10, 0, {9, 10, 11}, {1, 0, 0}},
    {"greater", 4, 10, 0, {9, 10, 11}, {0, 0, 1}},
    {"greater edge: memory starts set", 7, 10, 0, {12, 15, 5, 12}, {0, 0, 0, 1}},
    {"lesser edge", 8, 10, 0, {5, 9, 11, 2}, {0, 0, 0, 1}},
    {"matches exactly", 108, 2, 0, {2, 2.5}, {1, 0}},
    {"matches exactly, rising", 12, 2, 0, {2, 1, 2, 2}, {0, 0, 1, 0}},
    {"matches exactly, falling", 110, 2, 0, {1, 2, 1, 1}, {0, 0, 1, 0}},
    {"any bit follows: 0.9 truncates to 0", 102, 0, 0, {0.9, 1.9, -0.9}, {0, 1, 0}},
    {"any bit follows on a full 32-bit word", 102, 0, 0, {4294967295.0}, {1}},
    {"any bit inverts: -1 and the full word are the same bits", 103, -1, 0, {4294967295.0, 4294967294.0}, {1, 0}},
    {"any bit, input beyond every integer width reads 0", 103, 0, 0, {NaN, 1e30, -1e30}, {1, 1, 1}},
    {"any bit rising edge needs the value", 100, 0, 0, {4, 4}, {0, 0}},
    {"any bit rising edge", 100, 0, 1, {4, 4, 0, 8}, {0, 0, 0, 1}},
    {"any bit falling edge", 101, 3, 1, {1, 3.5, 3}, {0, 1, 0}},
    {"unrecognized type: always true", 50, 0, 0, {0, 1}, {1, 1}},
};

}  // namespace

TEST(CActionConditionTest, EachTypeWritesItsSequence)
{
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        ConditionBlock condition(c.type, c.value, c.value_used);
        ASSERT_EQ(c.inputs.size(), c.outputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(condition.Run(c.inputs[i]), c.outputs[i]);
        }
        const bool unrecognized = c.type == 50;
        EXPECT_EQ(log.Count(CActionCondition::TEXT_TYPE_UNRECOGNIZED), unrecognized ? 1u : 0u);
    }
}

TEST(CActionConditionTest, ConditionChangesReachTheHandlerOnlyWhenItIsMadeAgain)
{
    ConditionBlock condition(3, 10, 0);
    EXPECT_EQ(condition.Run(5), 1.0);
    auto* record = condition.block.GetParameterRecord<Tessaform::SActConditionParameters>();
    record->value = 1;
    record->type = 9;
    EXPECT_EQ(condition.Run(5), 1.0);
    Tessaform::CreateHandler(condition.block);
    EXPECT_EQ(condition.Run(5), 1.0);  // rising edge with memory 0
    EXPECT_EQ(condition.Run(5), 0.0);
}

TEST(CActionConditionTest, ABlockWithoutInputOrOutputCellRunsSafely)
{
    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> parameters{};
    auto* record = reinterpret_cast<Tessaform::SActConditionParameters*>(parameters.data());
    record->type = 1;  // is false: a missing input reads 0
    double output = 7.0;
    CBlock with_output(CBlock::TYPE_ACT_CONDITION, parameters.data(), parameters.size(), &output);
    Tessaform::CreateHandler(with_output);
    with_output.Execute();
    EXPECT_EQ(output, 1.0);
    CBlock without_output(CBlock::TYPE_ACT_CONDITION, parameters.data(), parameters.size(), nullptr);
    Tessaform::CreateHandler(without_output);
    without_output.Execute();
}
