// The action-table blocks: handler creation by block type, stopping,
// reporting a job's completion into the row's error record, and the
// parameter records the handlers take their cells from.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <tuple>

#include "AssertException.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTask.h"
#include "Tessaform/CBlock.h"

using Tessaform::CActionTableBlockHandler;
using Tessaform::CBlock;

namespace {

// A block over a parameter area and output cell of its own.
struct BlockArea
{
    explicit BlockArea(std::uint16_t type, std::size_t bytes = Tessaform::PARAMETER_AREA_BYTES)
        : block(type, parameters.data(), bytes, &output)
    {
    }
    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> parameters{};
    double output = 5.0;
    CBlock block;
};

const CActionTableBlockHandler& Handler(const CBlock& block)
{
    return dynamic_cast<const CActionTableBlockHandler&>(*block.GetHandler());
}

}  // namespace

TEST(ActionTableBlockTest, EachActionBlockTypeMakesItsHandlerAndOtherTypesAssert)
{
    for (std::uint16_t type : {CBlock::TYPE_ACT_SOURCE, CBlock::TYPE_ACT_CONDITION, CBlock::TYPE_ACT_TASK}) {
        SCOPED_TRACE(type);
        BlockArea area(type);
        Tessaform::CreateHandler(area.block);
        ASSERT_NE(area.block.GetHandler(), nullptr);
        const auto& report = Handler(area.block).GetReport();
        EXPECT_EQ(report.time, 0u);
        EXPECT_EQ(report.command_id, 0);
        EXPECT_EQ(report.instance, 1);
        // A second call replaces the handler; the first is deleted (the
        // sanitizers see a leak or a use after free otherwise).
        Tessaform::CreateHandler(area.block);
        EXPECT_NE(area.block.GetHandler(), nullptr);
        area.block.Execute();
    }
    BlockArea other(70);
    try {
        Tessaform::CreateHandler(other.block);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/Tessaform/CBlock");
        EXPECT_EQ(e.GetLine(), 91);
    }
    EXPECT_EQ(other.block.GetHandler(), nullptr);
}

TEST(ActionTableBlockTest, StandInHandlersWriteTheirOutputs)
{
    BlockArea source(CBlock::TYPE_ACT_SOURCE);
    BlockArea condition(CBlock::TYPE_ACT_CONDITION);
    Tessaform::CreateHandler(source.block);
    Tessaform::CreateHandler(condition.block);
    source.block.Execute();
    condition.block.Execute();
    EXPECT_EQ(source.output, 5.0);  // the none source (kind 0) leaves its cell alone
    EXPECT_EQ(condition.output, 1.0);
}

TEST(ActionTableBlockTest, HandlersTakeTheirInputCellsFromTheRecord)
{
    double source_cell = 0.0;
    double condition_cell = 0.0;
    BlockArea task(CBlock::TYPE_ACT_TASK);
    auto* record = task.block.GetParameterRecord<Tessaform::SActTaskParameters>();
    ASSERT_NE(record, nullptr);
    record->input0 = &source_cell;
    record->input1 = &condition_cell;
    Tessaform::CreateHandler(task.block);
    EXPECT_EQ(Handler(task.block).GetInput0(), &source_cell);
    EXPECT_EQ(Handler(task.block).GetInput1(), &condition_cell);
    EXPECT_EQ(Handler(task.block).GetOutput(), &task.output);
    EXPECT_FALSE(task.block.GetHandler()->IsRunning());
    EXPECT_EQ(task.block.GetHandler()->GetRunCount(), 0u);

    // A parameter area smaller than the record gives no record.
    BlockArea small(CBlock::TYPE_ACT_TASK, 40);
    EXPECT_EQ(small.block.GetParameterRecord<Tessaform::SActTaskParameters>(), nullptr);
    Tessaform::CreateHandler(small.block);
    EXPECT_EQ(Handler(small.block).GetInput0(), nullptr);
}

TEST(ActionTableBlockTest, StopClearsTheStatusAndTheReport)
{
    BlockArea area(CBlock::TYPE_ACT_TASK);
    area.block.SetStatus(CmdStatus::TaskInProgress);
    EXPECT_EQ(area.block.Stop(), 0);
    EXPECT_EQ(area.block.GetStatus(), 0);

    Tessaform::CreateHandler(area.block);
    const EStatus status = 3;
    CCommandJob job;
    job.id = 1262;
    job.instance = 2;
    CBlock::ReportStatus(&area.block, &status, &job);
    EXPECT_EQ(area.block.GetStatus(), 3);
    EXPECT_NE(Handler(area.block).GetReport().time, 0u);
    EXPECT_EQ(area.block.Stop(), 0);
    const auto& report = Handler(area.block).GetReport();
    EXPECT_EQ(report.time, 0u);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.command_id, 0);
    EXPECT_EQ(report.instance, 1);
    EXPECT_EQ(area.block.GetStatus(), 0);
}

TEST(ActionTableBlockTest, ReportStatusWritesTheJobOrNoKeywordAndAssertsOnNulls)
{
    BlockArea area(CBlock::TYPE_ACT_TASK);
    const EStatus status = 19;
    // Without a handler only the block status changes.
    CBlock::ReportStatus(&area.block, &status, nullptr);
    EXPECT_EQ(area.block.GetStatus(), 19);

    Tessaform::CreateHandler(area.block);
    CCommandJob job;
    job.id = 541;
    job.instance = 2;
    CBlock::ReportStatus(&area.block, &status, &job);
    EXPECT_EQ(Handler(area.block).GetReport().command_id, 541);
    EXPECT_EQ(Handler(area.block).GetReport().instance, 2);
    CBlock::ReportStatus(&area.block, &status, nullptr);
    EXPECT_EQ(Handler(area.block).GetReport().status, 19);
    EXPECT_EQ(Handler(area.block).GetReport().command_id, 0);
    EXPECT_EQ(Handler(area.block).GetReport().instance, 1);

    // The completion record carries the keyword in the job's context.
    CCommandJobCompletion* completion = area.block.GetCompletion();
    CCommandJobResult result{7, 0};
    completion->first(completion->user, &result, 0, CBlock::JobContext(1264, 1));
    EXPECT_EQ(area.block.GetStatus(), 7);
    EXPECT_EQ(Handler(area.block).GetReport().command_id, 1264);

    for (const auto& [block, value, line] :
         {std::tuple<CBlock*, const EStatus*, int>{nullptr, &status, 117}, {&area.block, nullptr, 118}}) {
        try {
            CBlock::ReportStatus(block, value, nullptr);
            ADD_FAILURE() << "no assertion for line " << line;
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/Tessaform/CBlock");
            EXPECT_EQ(e.GetLine(), line);
        }
    }
}
