#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CCharBuf.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CWriteOnlyCommand.h"

namespace {

class CTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    CTestCharBuf() : CCharBufWithAllocatedBuffer(1024) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

CCommandRequest Request(std::uint8_t operation, std::uint64_t value = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.value = value;
    return request;
}

std::uint64_t Signed(std::int64_t v) { return static_cast<std::uint64_t>(v); }

// A u8 read-write keyword over a variable, limits 0..10, default 5.
struct U8Keyword
{
    std::uint8_t variable = 0;
    std::unique_ptr<CReadWriteCommand<std::uint8_t>> command{MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        100, "TEST.U8", std::uint8_t{5}, 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&variable),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&variable),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 10))};
};

TEST(CReadWriteCommandTest, U8KeywordChecksLimitsOnUserWritesOnly)
{
    U8Keyword k;
    auto& cmd = *k.command;
    EXPECT_EQ(cmd.GetFlags() & ATT_TYPE_MASK, ATT_INT8);
    EXPECT_EQ(cmd.GetFastAccessAddress(), &k.variable);

    auto def = Request(CmdOperation::Default);
    EXPECT_EQ(cmd.Execute(def), 0);
    EXPECT_EQ(def.value, 5U);

    k.variable = 3;
    auto too_big = Request(CmdOperation::Write, 11);
    EXPECT_EQ(cmd.Execute(too_big), CmdStatus::AboveMaximum);
    EXPECT_EQ(k.variable, 3);

    auto negative = Request(CmdOperation::Write, Signed(-1));
    EXPECT_EQ(cmd.Execute(negative), CmdStatus::AboveMaximum);  // unsigned: never "less than minimum"

    auto internal = Request(CmdOperation::WriteInternal, 11);
    EXPECT_EQ(cmd.Execute(internal), 0);
    EXPECT_EQ(k.variable, 11);

    auto internal_wide = Request(CmdOperation::WriteInternal, 256);
    EXPECT_EQ(cmd.Execute(internal_wide), CmdStatus::AboveMaximum);
    EXPECT_EQ(k.variable, 11);

    auto read = Request(CmdOperation::Read);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.value, 11U);

    auto max = Request(CmdOperation::Maximum);
    EXPECT_EQ(cmd.Execute(max), 0);
    EXPECT_EQ(max.value, 10U);

    auto help = Request(CmdOperation::Help);
    EXPECT_EQ(cmd.Execute(help), CmdStatus::InvalidData);
}

}  // namespace
