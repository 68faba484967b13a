#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CInfoArrayCommand.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadWriteArrayCommand.h"

namespace {

class ArrayCommandCTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    ArrayCommandCTestCharBuf() : CCharBufWithAllocatedBuffer(1024) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

CCommandRequest ArrayCommandRequest(std::uint8_t operation, std::uintptr_t argument, std::uint64_t value = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.argument = argument;
    request.value = value;
    return request;
}

std::uint64_t ArrayCommandWord(std::int64_t v) { return static_cast<std::uint64_t>(v); }

// An s16 array keyword over elements 1..8 of a plain array (index 0 unused),
// limits -100..100, single default 5.
struct S16Array
{
    std::array<std::int16_t, 10> data{};
    std::unique_ptr<CReadWriteArrayCommand<std::int16_t>> command;

    explicit S16Array(CReadWriteArrayCommand<std::int16_t>::ElementDefaultFunction element_default = nullptr)
    {
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::int16_t>(i * 10);
        }
        command.reset(MakeCommand<CReadWriteArrayCommand<std::int16_t>>(
            400, "TEST.ARRAY", 1, std::int16_t{5}, 1, 8, ATT_NV, 0U, 0,
            std::make_shared<CGetCmdArrayDataDirect<std::int16_t>>(data.data()),
            std::make_shared<CSetCmdArrayDataDirect<std::int16_t>>(data.data()),
            std::make_shared<CCommandLimitsMinMax<std::int16_t>>(-100, 100), std::move(element_default)));
    }
};

TEST(CReadWriteArrayCommandTest, IndexOutsideTheRangeAnswers60ForEveryOperationButArrayData)
{
    S16Array k;
    for (std::uint8_t op : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        for (std::uintptr_t index : {0U, 9U, 0x10000U}) {
            SCOPED_TRACE("operation " + std::to_string(op) + " index " + std::to_string(index));
            auto request = ArrayCommandRequest(op, index, 1);
            EXPECT_EQ(k.command->Execute(request), CmdStatus::InvalidIndex);
        }
    }
    EXPECT_EQ(k.data[0], 0);
    EXPECT_EQ(k.data[9], 90);

    // Operation 10 answers the whole range, whatever index it carries.
    for (std::uintptr_t index : {0U, 1U, 9U}) {
        SCOPED_TRACE("array data with index " + std::to_string(index));
        auto all = ArrayCommandRequest(CmdOperation::ArrayData, index);
        ASSERT_EQ(k.command->Execute(all), 0);
        EXPECT_EQ(all.GetListCount(), 8U);
        ASSERT_NE(all.GetListAddress(), nullptr);
        EXPECT_EQ(static_cast<const std::uint64_t*>(all.GetListAddress())[7], ArrayCommandWord(k.data[8]));
    }

    std::uint32_t count = 0;
    const void* address = nullptr;
    ASSERT_EQ(k.command->GetArrayData(count, address), 0);
    ASSERT_EQ(count, 8U);
    ASSERT_NE(address, nullptr);
    const auto* elements = static_cast<const std::uint64_t*>(address);
    for (std::uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(elements[i], ArrayCommandWord(k.data[i + 1U]));
    }
}

TEST(CReadWriteArrayCommandTest, ElementsAreReadAndWrittenByIndexWithinTheLimits)
{
    S16Array k;
    auto write = ArrayCommandRequest(CmdOperation::Write, 8, ArrayCommandWord(-100));
    EXPECT_EQ(k.command->Execute(write), 0);
    EXPECT_EQ(k.data[8], -100);
    EXPECT_EQ(k.data[7], 70);

    auto too_big = ArrayCommandRequest(CmdOperation::Write, 3, 101);
    EXPECT_EQ(k.command->Execute(too_big), CmdStatus::AboveMaximum);
    EXPECT_EQ(k.data[3], 30);

    auto internal = ArrayCommandRequest(CmdOperation::WriteInternal, 3, 101);  // no limits check
    EXPECT_EQ(k.command->Execute(internal), 0);
    EXPECT_EQ(k.data[3], 101);

    auto read = ArrayCommandRequest(CmdOperation::Read, 8);
    EXPECT_EQ(k.command->Execute(read), 0);
    EXPECT_EQ(read.value, ArrayCommandWord(-100));

    auto maximum = ArrayCommandRequest(CmdOperation::Maximum, 1);
    EXPECT_EQ(k.command->Execute(maximum), 0);
    EXPECT_EQ(maximum.value, 100U);
}

TEST(CReadWriteArrayCommandTest, AttributesAndRegistration)
{
    S16Array k;
    EXPECT_NE(k.command->GetFlags() & ATT_ARRAY, 0U);
    EXPECT_EQ(k.command->GetNvOrder(), 4);
    EXPECT_EQ(k.command->GetFastAccessAddress(), k.data.data());
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    EXPECT_EQ(k.command->GetIndexRange(first, last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);

    k.command->SetElementLabels(" [V]");
    EXPECT_EQ(k.command->GetElementLabels().size(), 8U);
    EXPECT_STREQ(k.command->GetElementLabel(7), " [V]");

    CCommandList list;
    CCommand* raw = k.command.release();
    list.RegisterCommand(raw);
    EXPECT_EQ(raw->GetDataType(), DataType::ArrayS16);
}

TEST(CReadWriteArrayCommandTest, DefaultOfAnElement)
{
    S16Array single;
    auto plain = ArrayCommandRequest(CmdOperation::Default, 4);
    EXPECT_EQ(single.command->Execute(plain), 0);
    EXPECT_EQ(plain.value, 5U);

    S16Array by_index([](std::uint16_t index) { return static_cast<std::int16_t>(-index); });
    auto element = ArrayCommandRequest(CmdOperation::Default, 4);
    EXPECT_EQ(by_index.command->Execute(element), 0);
    EXPECT_EQ(element.value, ArrayCommandWord(-4));

    EXPECT_EQ(by_index.command->ResetToDefault(), 0);
    EXPECT_EQ(by_index.data[1], -1);
    EXPECT_EQ(by_index.data[8], -8);
    EXPECT_EQ(by_index.data[0], 0);
    EXPECT_EQ(by_index.data[9], 90);
}

TEST(CReadWriteArrayCommandTest, ResetStopsAtTheFirstFailingElement)
{
    struct Owner
    {
        std::vector<std::uint16_t> written;
        EStatus Write(std::uint16_t index, std::int32_t)
        {
            if (index == 3) {
                return CmdStatus::MotionTaskNotInterruptible;
            }
            written.push_back(index);
            return 0;
        }
        std::int32_t Read(std::uint16_t) { return 0; }
    } owner;
    CReadWriteArrayCommand<std::int32_t> cmd(
        401, "TEST.RESET", 1, 7, 1, 5, 0, 0, 0,
        std::make_shared<CGetCmdArrayDataReturnType<Owner, std::int32_t>>(&owner, &Owner::Read),
        std::make_shared<CSetCmdArrayDataReturnEStatus<Owner, std::int32_t>>(&owner, &Owner::Write),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, 10));
    EXPECT_EQ(cmd.ResetToDefault(), 42);
    EXPECT_EQ(owner.written, (std::vector<std::uint16_t>{1, 2}));
}

class RangeObserver : public CCommandDataObserver
{
public:
    EStatus SetIndexRange(std::uint16_t first, std::uint16_t last, void* old_address, void* new_address) override
    {
        calls.push_back({first, last, old_address, new_address});
        return 0;
    }
    struct Call
    {
        std::uint16_t first;
        std::uint16_t last;
        void* old_address;
        void* new_address;
    };
    std::vector<Call> calls;
};

TEST(CReadWriteArrayCommandTest, SetIndexRangeRebindsToTheNewArrayAndResetsIt)
{
    S16Array k;
    CCommandList list;
    auto* cmd = k.command.release();
    list.RegisterCommand(cmd);

    cmd->SetUnits(" [ms]");
    std::array<std::int16_t, 4> moved{11, 12, 13, 14};
    EXPECT_EQ(cmd->SetIndexRange(0, 3, k.data.data(), moved.data()), 0);
    EXPECT_EQ(cmd->GetFastAccessAddress(), moved.data());
    EXPECT_EQ(moved, (std::array<std::int16_t, 4>{5, 5, 5, 5}));
    EXPECT_EQ(cmd->GetElementLabels(), std::vector<const char*>(4, cmd->GetUnits()));

    std::uint64_t value = 0;
    EXPECT_EQ(cmd->SetValue(ArrayCommandWord(-7), 3), 0);
    EXPECT_EQ(moved[3], -7);
    EXPECT_EQ(cmd->GetValue(value, 3), 0);
    EXPECT_EQ(value, ArrayCommandWord(-7));
    EXPECT_EQ(cmd->GetValue(value, 4), CmdStatus::InvalidIndex);
    std::uint32_t count = 0;
    const void* address = nullptr;
    EXPECT_EQ(cmd->GetArrayData(count, address), 0);
    EXPECT_EQ(count, 4U);
    EXPECT_EQ(k.data[1], 10);  // the old array is left alone

    // A larger range gives the added elements the units text too.
    std::array<std::int16_t, 12> grown{};
    EXPECT_EQ(cmd->SetIndexRange(0, 11, moved.data(), grown.data()), 0);
    EXPECT_EQ(cmd->GetElementLabels(), std::vector<const char*>(12, cmd->GetUnits()));
}

TEST(CReadWriteArrayCommandTest, SetIndexRangeOfAnotherArrayOnlyTellsTheObserver)
{
    S16Array k;
    auto observer = std::make_shared<RangeObserver>();
    k.command->SetDataObserver(observer);
    std::array<std::int16_t, 4> other{};
    std::array<std::int16_t, 4> moved{1, 2, 3, 4};
    EXPECT_EQ(k.command->SetIndexRange(0, 3, other.data(), moved.data()), 0);
    ASSERT_EQ(observer->calls.size(), 1U);
    EXPECT_EQ(observer->calls[0].last, 3);
    EXPECT_EQ(observer->calls[0].new_address, moved.data());
    EXPECT_EQ(k.command->GetFastAccessAddress(), k.data.data());
    EXPECT_EQ(moved, (std::array<std::int16_t, 4>{1, 2, 3, 4}));
}

TEST(CReadOnlyArrayCommandTest, IndexChecksOnReadsWritesRefused)
{
    std::array<std::uint32_t, 9> data{0, 1, 2, 3, 4, 5, 6, 7, 8};
    CReadOnlyArrayCommand<std::uint32_t> cmd(402, "TEST.ROARRAY", 1, 1, 8, 0, 0, 0,
                                             std::make_shared<CGetCmdArrayDataDirect<std::uint32_t>>(data.data()));
    EXPECT_NE(cmd.GetFlags() & ATT_ARRAY, 0U);
    for (std::uint8_t op : {CmdOperation::Read, CmdOperation::ReadInternal}) {
        auto outside = ArrayCommandRequest(op, 9);
        EXPECT_EQ(cmd.Execute(outside), CmdStatus::InvalidIndex);
        auto inside = ArrayCommandRequest(op, 8);
        EXPECT_EQ(cmd.Execute(inside), 0);
        EXPECT_EQ(inside.value, 8U);
    }
    auto write = ArrayCommandRequest(CmdOperation::Write, 2, 1);
    EXPECT_EQ(cmd.Execute(write), CmdStatus::ReadOnly);
    std::uint32_t count = 0;
    const void* address = nullptr;
    EXPECT_EQ(cmd.GetArrayData(count, address), 0);
    ASSERT_EQ(count, 8U);
    EXPECT_EQ(static_cast<const std::uint64_t*>(address)[7], 8U);
}

TEST(CInfoArrayCommandTest, PrintsOneElementOrAllWithLineEnds)
{
    struct Owner
    {
        EStatus Print(std::uint16_t index, CCharBuf* out)
        {
            if (index != 2) {  // element 2 prints nothing
                *out << "item " << static_cast<std::uint32_t>(index);
            }
            return 0;
        }
    } owner;
    CInfoArrayCommand<Owner> cmd(403, "TEST.INFOARRAY", 1, &owner, &Owner::Print, 1, 3);
    ArrayCommandCTestCharBuf out;

    auto one = ArrayCommandRequest(CmdOperation::Read, 3);
    one.output = &out;
    EXPECT_EQ(cmd.Execute(one), 0);
    EXPECT_EQ(out.GetView(), "item 3");
    out.Clear();

    auto outside = ArrayCommandRequest(CmdOperation::Read, 4);
    outside.output = &out;
    EXPECT_EQ(cmd.Execute(outside), CmdStatus::InvalidIndex);

    auto all = ArrayCommandRequest(CmdOperation::ArrayData, 0);
    all.output = &out;
    EXPECT_EQ(cmd.Execute(all), 0);
    EXPECT_EQ(out.GetView(), "item 1\r\n\r\nitem 3\r\n");

    auto no_buffer = ArrayCommandRequest(CmdOperation::ArrayData, 0);
    EXPECT_EQ(cmd.Execute(no_buffer), CmdStatus::UnknownFault);
    auto other = ArrayCommandRequest(CmdOperation::Write, 1);
    other.output = &out;
    EXPECT_EQ(cmd.Execute(other), CmdStatus::InvalidData);
}

}  // namespace
