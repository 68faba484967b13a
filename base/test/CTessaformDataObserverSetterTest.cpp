#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "Tessaform/CTessaformDataObserverSetter.h"

using Tessaform::CTessaformDataObserverSetter;

namespace {

UObjectData Value(std::uint8_t type, std::uint64_t bits)
{
    UObjectData data{};
    data.u64 = 0;
    std::memcpy(&data, &bits, type == DataType::Float ? 4 : 8);
    return data;
}

std::uint64_t TessaformDataObserverSetterBits(double value) { return std::bit_cast<std::uint64_t>(value); }
std::uint64_t TessaformDataObserverSetterBits(float value) { return std::bit_cast<std::uint32_t>(value); }
std::uint64_t TessaformDataObserverSetterBits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

std::size_t CellWidth(std::uint8_t type)
{
    switch (type) {
    case DataType::S8:
    case DataType::U8: return 1;
    case DataType::S16:
    case DataType::U16: return 2;
    case DataType::S32:
    case DataType::U32:
    case DataType::Float: return 4;
    default: return 8;
    }
}

}  // namespace

// Each row: keyword type and value bits, cell type and the stored bits.
TEST(CTessaformDataObserverSetter, ConvertsEachValueToTheCellType)
{
    struct Case
    {
        std::uint8_t keyword;
        std::uint64_t value;
        std::uint8_t cell;
        std::uint64_t stored;
    };
    const Case cases[] = {
        {DataType::S16, TessaformDataObserverSetterBits(std::int64_t{-300}), DataType::U8, 0xD4},
        {DataType::S16, TessaformDataObserverSetterBits(std::int64_t{-300}), DataType::S8, 0xD4},
        {DataType::S8, TessaformDataObserverSetterBits(std::int64_t{-56}), DataType::U16, 65480},
        {DataType::U8, 200, DataType::S16, 200},
        {DataType::S8, TessaformDataObserverSetterBits(std::int64_t{-1}), DataType::U64, ~0ULL},
        {DataType::U32, 4294967295ULL, DataType::Double, TessaformDataObserverSetterBits(4294967295.0)},
        {DataType::S32, 16777217, DataType::Float, TessaformDataObserverSetterBits(16777216.0F)},
        {DataType::S64, TessaformDataObserverSetterBits(std::int64_t{-5}), DataType::S32, 0xFFFFFFFBULL},
        {DataType::Double, TessaformDataObserverSetterBits(2.9), DataType::S32, 2},
        {DataType::Double, TessaformDataObserverSetterBits(-2.9), DataType::S32, 0xFFFFFFFEULL},
        {DataType::Double, TessaformDataObserverSetterBits(300.7), DataType::U8, 44},
        {DataType::Double, TessaformDataObserverSetterBits(1e19), DataType::U64, 10000000000000000000ULL},
        {DataType::Double, TessaformDataObserverSetterBits(4e9), DataType::U32, 4000000000ULL},
        {DataType::Float, TessaformDataObserverSetterBits(-2.5F), DataType::S64, TessaformDataObserverSetterBits(std::int64_t{-2})},
        {DataType::Double, TessaformDataObserverSetterBits(1.5), DataType::Float, TessaformDataObserverSetterBits(1.5F)},
        {DataType::Float, TessaformDataObserverSetterBits(0.1F), DataType::Double, TessaformDataObserverSetterBits(static_cast<double>(0.1F))},
        // Values beyond the intermediate integer saturate; NaN gives 0.
        {DataType::Double, TessaformDataObserverSetterBits(1e10), DataType::S32, 0x7FFFFFFF},
        {DataType::Double, TessaformDataObserverSetterBits(-1e10), DataType::S16, 0},
        {DataType::Double, TessaformDataObserverSetterBits(1e30), DataType::U64, ~0ULL},
        {DataType::Double, TessaformDataObserverSetterBits(std::nan("")), DataType::S64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keyword " + std::to_string(c.keyword) + " cell " + std::to_string(c.cell) + " value " +
                     std::to_string(c.value));
        CTessaformDataObserverSetter observer(c.keyword);
        std::uint64_t cell = 0xA5A5A5A5A5A5A5A5ULL;
        observer.AddTarget(&cell, c.cell, {}, nullptr);
        observer.OnDataWritten(Value(c.keyword, c.value), CIndex(0));
        const std::size_t width = CellWidth(c.cell);
        std::uint64_t expected = 0xA5A5A5A5A5A5A5A5ULL;
        std::memcpy(&expected, &c.stored, width);
        EXPECT_EQ(cell, expected) << "only the cell's width is written";
    }
}

TEST(CTessaformDataObserverSetter, TargetsOfDifferentTypesEachGetTheirOwnConversion)
{
    CTessaformDataObserverSetter observer(DataType::Double);
    // Cells packed tight, so a store of the wrong width would be seen.
    struct
    {
        std::int16_t narrow = 0;
        std::int16_t guard = 0x1234;
        double wide = 0.0;
    } cells;
    observer.OnDataWritten(Value(DataType::Double, TessaformDataObserverSetterBits(1.0)), CIndex(0));
    observer.AddTarget(&cells.narrow, DataType::S16, {}, nullptr);
    observer.AddTarget(&cells.wide, DataType::Double, {}, nullptr);
    // A cell that is no number is recorded and left alone.
    std::uint64_t text_cell = 7;
    observer.AddTarget(&text_cell, DataType::Text, {}, nullptr);
    observer.OnDataWritten(Value(DataType::Double, TessaformDataObserverSetterBits(-123.75)), CIndex(0));
    EXPECT_EQ(cells.narrow, -123);
    EXPECT_EQ(cells.guard, 0x1234);
    EXPECT_EQ(cells.wide, -123.75);
    EXPECT_EQ(text_cell, 7u);
    EXPECT_EQ(observer.GetSignalType(), DataType::S16);
    EXPECT_EQ(observer.GetTargets().size(), 3u);
}

TEST(CTessaformDataObserverSetter, CallbacksRunAfterAllStoresAndStayOn)
{
    CTessaformDataObserverSetter observer(DataType::S32);
    std::array<std::int32_t, 3> cells{};
    std::vector<std::string> calls;
    int first_argument = 1;
    int second_argument = 2;
    const auto callback = [&](void* argument) {
        calls.push_back(std::to_string(*static_cast<int*>(argument)) + ":" + std::to_string(cells[0]) + "," +
                        std::to_string(cells[1]));
    };
    observer.AddTarget(&cells[0], DataType::S32, callback, &first_argument);
    observer.AddTarget(&cells[1], DataType::S32, callback, &second_argument);
    // A callback without an argument is not recorded; later links without
    // one do not switch the recorded ones off.
    observer.AddTarget(&cells[2], DataType::S32, callback, nullptr);
    observer.OnDataWritten(Value(DataType::S32, 9), CIndex(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"1:9,9", "2:9,9"}));
    EXPECT_EQ(cells[2], 9);

    // Without targets a write changes nothing.
    CTessaformDataObserverSetter lonely(DataType::S32);
    lonely.OnDataWritten(Value(DataType::S32, 9), CIndex(0));
    EXPECT_TRUE(lonely.GetTargets().empty());
}

TEST(CTessaformDataObserverSetter, ArrayElementsFollowTheIndexRange)
{
    CTessaformDataObserverSetter observer(DataType::ArrayS32);
    std::array<std::int32_t, 8> old_block{};
    std::array<std::int32_t, 8> new_block{};
    observer.AddTarget(old_block.data(), DataType::S32, {}, nullptr);
    observer.OnDataWritten(Value(DataType::ArrayS32, 5), CIndex(2));
    EXPECT_EQ(old_block, (std::array<std::int32_t, 8>{}));
    observer.OnDataWritten(Value(DataType::ArrayS32, TessaformDataObserverSetterBits(std::int64_t{-5})), CIndex(0));
    EXPECT_EQ(old_block[0], -5);

    int elsewhere = 0;
    EXPECT_EQ(observer.SetIndexRange(0, 7, &elsewhere, new_block.data()), 2);
    EXPECT_EQ(observer.SetIndexRange(0, 7, old_block.data(), new_block.data()), 0);
    EXPECT_EQ(observer.GetElementCount(), 8);
    observer.OnDataWritten(Value(DataType::ArrayS32, 5), CIndex(2));
    observer.OnDataWritten(Value(DataType::ArrayS32, 6), CIndex(8));
    EXPECT_EQ(new_block, (std::array<std::int32_t, 8>{0, 0, 5, 0, 0, 0, 0, 0}));

    // A range with last below first holds no elements.
    EXPECT_EQ(observer.SetIndexRange(3, 2, new_block.data(), old_block.data()), 0);
    EXPECT_EQ(observer.GetElementCount(), 0);
    observer.OnDataWritten(Value(DataType::ArrayS32, 1), CIndex(0));
    EXPECT_EQ(old_block[0], -5);
}

TEST(CTessaformDataObserverSetter, KeywordsWithoutAConversionAssert)
{
    std::uint64_t cell = 0;
    CTessaformDataObserverSetter text(DataType::Text);
    EXPECT_THROW(text.AddTarget(&cell, DataType::S32, {}, nullptr), AssertException);

    CTessaformDataObserverSetter array(DataType::ArrayS32);
    EXPECT_THROW(array.AddTarget(&cell, DataType::Double, {}, nullptr), AssertException);
    // The refused target stays recorded and is never written.
    EXPECT_EQ(array.GetTargets().size(), 1u);
    array.OnDataWritten(Value(DataType::ArrayS32, 5), CIndex(0));
    EXPECT_EQ(cell, 0u);
}

TEST(CTessaformDataObserverSetter, LinkedKeywordsPushTheirValueAndEachWrite)
{
    double variable = 2.5;
    std::unique_ptr<CReadWriteCommand<double>> scalar(MakeSingleInstanceCommand<CReadWriteCommand<double>>(
        100, "TEST.D", 0.0, 0, 0x10, 0, std::make_shared<CGetCmdDataDirect<double>>(&variable),
        std::make_shared<CSetCmdDataDirect<double>>(&variable),
        std::make_shared<CCommandLimitsMinMax<double>>(-1000.0, 1000.0)));
    scalar->DetermineDataType();
    ASSERT_EQ(scalar->GetDataType(), DataType::Double);
    scalar->SetDataObserver(std::make_shared<CTessaformDataObserverSetter>(scalar->GetDataType()));
    std::int32_t cell = 0;
    scalar->AddDataObserverTarget(&cell, DataType::S32, nullptr, nullptr);
    EXPECT_EQ(cell, 2);
    ASSERT_EQ(scalar->SetValue(TessaformDataObserverSetterBits(-7.9)), 0);
    EXPECT_EQ(cell, -7);

    std::array<std::int32_t, 4> data{11, 12, 13, 14};
    std::unique_ptr<CReadWriteArrayCommand<std::int32_t>> array(MakeCommand<CReadWriteArrayCommand<std::int32_t>>(
        401, "TEST.ARRAY", 1, std::int32_t{0}, 0, 3, 0, 0U, 0,
        std::make_shared<CGetCmdArrayDataDirect<std::int32_t>>(data.data()),
        std::make_shared<CSetCmdArrayDataDirect<std::int32_t>>(data.data()),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-100, 100)));
    array->DetermineDataType();
    ASSERT_EQ(array->GetDataType(), DataType::ArrayS32);
    array->SetDataObserver(std::make_shared<CTessaformDataObserverSetter>(array->GetDataType()));
    std::array<std::int32_t, 4> cells{};
    array->AddDataObserverTarget(cells.data(), DataType::S32, nullptr, nullptr);
    // Element 0's value, not the address of the keyword's storage.
    EXPECT_EQ(cells[0], 11);
}
