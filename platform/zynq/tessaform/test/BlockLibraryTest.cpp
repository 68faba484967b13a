#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CTessaformDrive.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CModel.h"
#include "Tessaform/TfBlockCommands.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using namespace BlockLibrary;
using BlockRef::Load;
using BlockRef::Store;

// One block: its parameter and output areas and the cells its inputs read.
struct SBlock
{
    SBlock() { BlockRef::Reset(); }

    SBlockAreas Areas(Tessaform::CModel* model = nullptr)
    {
        return {parameters.data(), parameters.size(), outputs.data(), outputs.size(), model};
    }
    template <typename T>
    void Connect(std::size_t offset, T value)
    {
        Store<T>(inputs[offset / 4].data(), value);
        BlockRef::SetWord(parameters.data(), offset, BlockRef::Of(inputs[offset / 4].data()));
    }
    template <typename T>
    void Set(std::size_t offset, T value)
    {
        Store<T>(parameters.data() + offset, value);
    }
    template <typename T>
    T Output(std::size_t offset = 0) const
    {
        return Load<T>(outputs.data() + offset);
    }
    void Run(std::size_t routine_offset) { RunSample(parameters.data(), outputs.data(), routine_offset); }

    alignas(8) std::array<std::uint8_t, 128> parameters{};
    alignas(8) std::array<std::uint8_t, 64> outputs{};
    alignas(8) std::array<std::array<std::uint8_t, 8>, 8> inputs{};
};

// The LOWPASS_S64 gains as the filter's design gives them (Q24).
std::uint32_t RoundQ24(double value) { return static_cast<std::uint32_t>(16777216.0 * value + 0.5); }

}  // namespace

TEST(BlockLibraryTest, LowPassGainsFollowTheDesignAndAConstantInputPassesUnchanged)
{
    SBlock block;
    block.Connect<std::int64_t>(CLowPassFilterS64::INPUT, 1000000);
    block.Connect<double>(CLowPassFilterS64::PREDICTION, 0.0);
    block.Set<double>(CLowPassFilterS64::CUTOFF, 100.0);
    block.Set<double>(CLowPassFilterS64::DAMPING, 0.5);
    ASSERT_EQ(CLowPassFilterS64::Prepare(block.Areas()), 0);
    const double w = 2.0 * std::numbers::pi * 100.0 / 16000.0;
    EXPECT_EQ(Load<std::uint32_t>(block.parameters.data() + CLowPassFilterS64::K1),
              RoundQ24(1.0 - 1.0 / (w * w + 2.0 * w + 1.0)));
    EXPECT_EQ(Load<std::uint32_t>(block.parameters.data() + CLowPassFilterS64::K2), RoundQ24(0.5 * w / (0.5 * w + 1.0)));
    EXPECT_EQ(Load<std::int64_t>(block.parameters.data() + CLowPassFilterS64::STATUS), 2);

    for (const double prediction : {0.0, 1.0}) {
        SCOPED_TRACE(prediction);
        block.Connect<double>(CLowPassFilterS64::PREDICTION, prediction);
        ASSERT_EQ(CLowPassFilterS64::Prepare(block.Areas()), 0);
        for (int sample = 0; sample < 20; ++sample) {
            block.Run(CLowPassFilterS64::ROUTINE);
            ASSERT_EQ(block.Output<std::int64_t>(), 1000000) << "sample " << sample;
        }
        EXPECT_EQ(Load<std::int64_t>(block.parameters.data() + CLowPassFilterS64::STATUS), prediction != 0.0 ? 1 : 0);
    }

    // A step moves the output toward the new input without passing it.
    block.Connect<double>(CLowPassFilterS64::PREDICTION, 0.0);
    ASSERT_EQ(CLowPassFilterS64::Prepare(block.Areas()), 0);
    block.Connect<std::int64_t>(CLowPassFilterS64::INPUT, 2000000);
    block.Run(CLowPassFilterS64::ROUTINE);
    const std::int64_t first = block.Output<std::int64_t>();
    EXPECT_GT(first, 1000000);
    EXPECT_LT(first, 2000000);

    // Cut-off 0 passes the input through.
    block.Set<double>(CLowPassFilterS64::CUTOFF, 0.0);
    ASSERT_EQ(CLowPassFilterS64::Prepare(block.Areas()), 0);
    block.Connect<std::int64_t>(CLowPassFilterS64::INPUT, -77);
    block.Run(CLowPassFilterS64::ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), -77);
}

TEST(BlockLibraryTest, LowPassPreparationRegistersItsDebugVariables)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    SBlock block;
    block.Connect<std::int64_t>(CLowPassFilterS64::INPUT, 5);
    block.Connect<double>(CLowPassFilterS64::PREDICTION, 0.0);
    ASSERT_EQ(CLowPassFilterS64::Prepare(block.Areas()), 0);
    for (const auto& [name, offset] : {std::pair{"o1", CLowPassFilterS64::D}, std::pair{"o2", CLowPassFilterS64::E},
                                       std::pair{"reset", CLowPassFilterS64::STATUS}}) {
        SCOPED_TRACE(name);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find("CLowPassFilterS64Fast", name, address, type));
        EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(block.parameters.data() + offset));
        EXPECT_EQ(type, CDebugVariable::TYPE_S64);
    }
    CDebugVariable::Reset();
    // Areas too small for the kind are refused and left alone.
    SBlockAreas small = block.Areas();
    small.parameterBytes = 120;
    EXPECT_EQ(CLowPassFilterS64::Prepare(small), 3);
}

TEST(BlockLibraryTest, MovingAverageFollowsItsFilterBypassAndReset)
{
    CTessaformDrive drive;
    Tessaform::CModel model(5, &drive);
    SBlock block;
    const std::uint32_t handle = model.AddBoxcarFilter();
    Tessaform::CBoxcarFilter& filter = *model.GetBoxcarFilter(handle);
    filter.SetSampleRate(16000);
    ASSERT_EQ(filter.SetFrequency(8000.0, 0), 0);  // a window of two samples
    Store<std::uint32_t>(block.outputs.data() + Tessaform::CModel::MOVINGAVG_FILTER_OUTPUT_OFFSET, handle);
    block.Connect<std::int64_t>(0, 10);
    block.Connect<double>(4, 0.0);
    // Frequency 0: a pass-through.
    ASSERT_EQ(PrepareMovingAverage(block.Areas(&model)), 0);
    block.Run(MOVINGAVG_ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 10);

    block.Set<double>(32, 8000.0);
    ASSERT_EQ(PrepareMovingAverage(block.Areas(&model)), 0);
    block.Run(MOVINGAVG_ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 5);  // (0 + 10) / 2
    block.Run(MOVINGAVG_ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 10);
    // The bypass passes the input; when it falls the filter restarts from it.
    block.Connect<double>(4, 1.0);
    block.Connect<std::int64_t>(0, 40);
    block.Run(MOVINGAVG_ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 40);
    block.Connect<double>(4, 0.0);
    block.Connect<std::int64_t>(0, 20);
    block.Run(MOVINGAVG_ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 20);
}

TEST(BlockLibraryTest, ObserverResetClearsStateAndMatrices)
{
    SBlock block;
    block.parameters.fill(0xAB);
    block.outputs.fill(0xCD);
    block.parameters[8] = 3;  // 3 x 7 + 2 = 23 doubles from 32: too many for 128 bytes
    EXPECT_EQ(ResetObserver(block.Areas()), 3);
    EXPECT_EQ(block.outputs[8], 0xCD);
    std::array<std::uint8_t, 32 + 8 * 23> parameters{};
    parameters.fill(0xAB);
    parameters[8] = 3;
    EXPECT_EQ(ResetObserver({parameters.data(), parameters.size(), block.outputs.data(), block.outputs.size(), nullptr}), 0);
    EXPECT_TRUE(std::all_of(parameters.begin() + 32, parameters.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(parameters[31], 0xAB);
    EXPECT_EQ(block.outputs[7], 0xCD);  // cell 0, the output, stays
    EXPECT_TRUE(std::all_of(block.outputs.begin() + 8, block.outputs.begin() + 32, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(block.outputs[32], 0xCD);
}

TEST(BlockLibraryTest, LookupInterpolatesClampsAndWrapsByItsModulo)
{
    CTessaformDrive drive;
    Tessaform::CModel model(5, &drive);
    SBlock block;
    const std::uint32_t table = model.AddTable(5 * sizeof(double));
    for (std::size_t i = 0; i < 5; ++i) {
        Store<double>(model.GetTable(table)->data() + 8 * i, 10.0 * static_cast<double>(i));
    }
    block.Set<std::uint32_t>(CLookupTableDbl::TABLE, table);
    block.Set<std::uint8_t>(CLookupTableDbl::TABLE_ON, 1);
    block.Set<std::int32_t>(CLookupTableDbl::LENGTH, 5);
    block.Set<double>(CLookupTableDbl::MINIMUM, 0.0);
    block.Set<double>(CLookupTableDbl::MAXIMUM, 4.0);
    ASSERT_EQ(CLookupTableDbl::Prepare(block.Areas(&model)), 0);
    EXPECT_EQ(Load<double>(block.parameters.data() + CLookupTableDbl::BIN), 1.0);

    const struct
    {
        bool modulo;
        double input;
        double output;
    } cases[] = {{false, 2.5, 25.0}, {false, -1.0, 0.0}, {false, 7.0, 40.0}, {false, 4.0, 40.0},
                 {false, 1e30, 40.0}, {true, -1.0, 30.0}, {true, 6.0, 20.0}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.input);
        block.Set<std::uint8_t>(CLookupTableDbl::MODULO_ON, entry.modulo ? 1 : 0);
        block.Set<std::int64_t>(CLookupTableDbl::MODULO, 4);
        block.Connect<double>(CLookupTableDbl::INPUT, entry.input);
        block.Run(CLookupTableDbl::ROUTINE);
        EXPECT_DOUBLE_EQ(block.Output<double>(), entry.output);
    }

    // A length beyond the table's storage never reads past it; table off
    // gives 0.
    block.Set<std::uint8_t>(CLookupTableDbl::MODULO_ON, 0);
    block.Set<std::int32_t>(CLookupTableDbl::LENGTH, 500);
    block.Set<double>(CLookupTableDbl::MAXIMUM, 499.0);
    ASSERT_EQ(CLookupTableDbl::Prepare(block.Areas(&model)), 0);
    block.Connect<double>(CLookupTableDbl::INPUT, 300.0);
    block.Run(CLookupTableDbl::ROUTINE);
    EXPECT_DOUBLE_EQ(block.Output<double>(), 40.0);
    block.Set<std::uint8_t>(CLookupTableDbl::TABLE_ON, 0);
    ASSERT_EQ(CLookupTableDbl::Prepare(block.Areas(&model)), 0);
    block.Run(CLookupTableDbl::ROUTINE);
    EXPECT_EQ(block.Output<double>(), 0.0);
}

TEST(BlockLibraryTest, LookupWithAZeroBinIsLoggedAndAResizeTellsTheTableKeyword)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    Tessaform::CModel model(5, &drive);
    SBlock block;
    const std::uint32_t table = model.AddTable(2 * sizeof(std::int32_t));
    std::uint32_t told_last = 0;
    void* told_new = nullptr;
    auto hook = std::make_shared<Tessaform::TableRepointHook>(
        [&](std::uint16_t, std::uint16_t last, void*, void* new_table) {
            told_new = new_table;
            told_last = last;
            return STATUS_SUCCESS;
        });
    block.Set<std::uint32_t>(CLookupTableDbl::TABLE, table);
    block.Set<std::uint32_t>(CLookupTableInt::HOOK, model.AddObject(hook));
    block.Set<std::int32_t>(CLookupTableInt::DATA_TYPE, 3);
    block.Set<std::uint8_t>(CLookupTableDbl::TABLE_ON, 1);
    block.Set<std::int32_t>(CLookupTableDbl::LENGTH, 3);
    block.Set<std::int32_t>(CLookupTableDbl::ALLOCATED, 2);
    block.Set<std::int64_t>(CLookupTableDbl::MINIMUM, 10);
    block.Set<std::int64_t>(CLookupTableDbl::MAXIMUM, 10);
    ASSERT_EQ(CLookupTableInt::Prepare(block.Areas(&model)), 0);
    EXPECT_TRUE(log.Contains("Lookup Table Int: Bin size re-calculated to zero based on min/max combo"));
    EXPECT_TRUE(log.Contains("Resizing Integer Table to size: 3"));
    EXPECT_EQ(model.GetTable(table)->size(), 3 * sizeof(std::int32_t));
    EXPECT_EQ(told_new, model.GetTable(table)->data());
    EXPECT_EQ(told_last, 2u);
    EXPECT_EQ(Load<std::int32_t>(block.parameters.data() + CLookupTableDbl::ALLOCATED), 3);
    EXPECT_EQ(block.parameters[CLookupTableDbl::TABLE_ON], 1);

    // 32-bit entries are sign-extended and interpolated values cut toward zero.
    Store<std::int32_t>(model.GetTable(table)->data() + 0, -5);
    Store<std::int32_t>(model.GetTable(table)->data() + 4, 0);
    Store<std::int32_t>(model.GetTable(table)->data() + 8, 7);
    block.Connect<std::int64_t>(CLookupTableDbl::INPUT, 10);
    block.Run(CLookupTableInt::ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), -5);
    block.Connect<std::int64_t>(CLookupTableDbl::INPUT, 11);
    block.Run(CLookupTableInt::ROUTINE);
    EXPECT_EQ(block.Output<std::int64_t>(), 0);
}

TEST(BlockLibraryTest, GainS64ChoosesPassThroughProductOrExactQuotient)
{
    const struct
    {
        std::int64_t numerator;
        std::int64_t denominator;
        std::int64_t input;
        std::int64_t output;
    } cases[] = {{1, 3, 10, 3}, {5, 1, 7, 35}, {3, 3, 123456789012345, 123456789012345}, {-1, 3, -10, 3},
                 {4, 0, 6, 24}, {2000000000, 2000000001, 4611686018427387904, 4611686016121544895},
                 // Quotients truncate toward zero; a quotient beyond 64 bits
                 // (INT64_MIN / -1 among them) keeps its low 64 bits.
                 {1, 3, -10, -3}, {7, -2, -9, 31}, {-2000000000, 3, 4611686018427387904, 6148914691236517206},
                 {1, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.numerator);
        SBlock block;
        block.Set<std::int64_t>(8, entry.numerator);
        block.Set<std::int64_t>(16, entry.denominator);
        block.Connect<std::int64_t>(0, entry.input);
        ASSERT_EQ(PrepareGainS64(block.Areas()), 0);
        // The preparation computes a connected block's output once.
        EXPECT_EQ(block.Output<std::int64_t>(), entry.output);
        EXPECT_EQ(block.Output<std::int64_t>(16), entry.input);
        EXPECT_EQ(block.Output<std::int64_t>(24), entry.output);
        // Each sample runs the chosen routine.
        Store<std::int64_t>(block.outputs.data(), 0);
        block.Run(GAIN_ROUTINE);
        EXPECT_EQ(block.Output<std::int64_t>(), entry.output);
    }
}

TEST(BlockLibraryTest, ComparisonsBitOperationsAndLatches)
{
    SBlock block;
    block.Connect<double>(0, 2.0);
    block.Connect<double>(4, 2.0);
    for (std::int32_t op = 0; op <= 5; ++op) {
        SCOPED_TRACE(op);
        block.Set<std::int32_t>(8, op);
        ASSERT_EQ(PrepareCompare(block.Areas()), 0);
        block.Run(OPERATOR_ROUTINE);
        const bool expected = op == 1 || op == 2 || op == 4;
        EXPECT_EQ(block.Output<double>(), expected ? 1.0 : 0.0);
    }
    // An unknown operator leaves the output alone.
    Store<double>(block.outputs.data(), 42.0);
    block.Set<std::int32_t>(8, 6);
    ASSERT_EQ(PrepareCompare(block.Areas()), 0);
    block.Run(OPERATOR_ROUTINE);
    EXPECT_EQ(block.Output<double>(), 42.0);

    block.Connect<double>(0, 5.7);
    block.Connect<double>(4, 3.2);
    const double bits[] = {1.0, 7.0, -2.0, -8.0, 6.0};
    for (std::int32_t op = 0; op <= 4; ++op) {
        SCOPED_TRACE(op);
        block.Set<std::int32_t>(8, op);
        ASSERT_EQ(PrepareBitOperation(block.Areas()), 0);
        block.Run(OPERATOR_ROUTINE);
        EXPECT_EQ(block.Output<double>(), bits[op]);
    }

    // LATCH mode 1 follows while the trigger is above 0, then holds.
    SBlock latch;
    latch.Set<std::uint8_t>(8, 1);
    ASSERT_EQ(PrepareLatch(latch.Areas()), 0);
    latch.Connect<double>(0, 3.5);
    latch.Connect<double>(4, 0.0);
    latch.Run(LATCH_ROUTINE);  // not following, but the first sample loads
    EXPECT_EQ(latch.Output<double>(), 3.5);
    EXPECT_EQ(latch.outputs[8], 0);
    latch.Connect<double>(0, 4.5);
    latch.Run(LATCH_ROUTINE);
    EXPECT_EQ(latch.Output<double>(), 3.5);
    latch.Connect<double>(4, 1.9);
    latch.Run(LATCH_ROUTINE);
    EXPECT_EQ(latch.Output<double>(), 4.5);
    EXPECT_EQ(latch.outputs[8], 1);
}

namespace {

class CValueCommand : public CCommand
{
public:
    CValueCommand(const char* name, std::uint64_t flags, void* cell) : CCommand(CCommandList::AUTOMATIC_ID, name, 1, flags)
    {
        DetermineDataType();
        SetFastAccessAddress(cell);
    }
    EStatus Execute(CCommandRequest&) override { return 0; }
};

struct KeywordBlockTest : public ::testing::Test
{
    KeywordBlockTest()
    {
        BlockRef::Reset();
        m_drive.Model(5) = std::make_shared<Tessaform::CModel>(5, &m_drive);
        m_drive.Model(5)->m_loaded = 1;
    }
    void Add(const char* name, std::uint64_t flags, void* cell)
    {
        (void)m_list.RegisterCommand(new CValueCommand(name, flags, cell));
    }

    ScopedLogCapture m_log;
    CCommandList m_list;
    CTessaformDrive m_drive;
    alignas(8) std::array<std::uint8_t, 16> m_parameters{};
    alignas(8) std::array<std::uint8_t, 8> m_output{};
};

}  // namespace

TEST_F(KeywordBlockTest, IntegerInputsWidenByTheKeywordsTypeAndOutputsStoreItsWidth)
{
    std::uint16_t unsigned_cell = 65535;
    std::int16_t signed_cell = -1;
    Add("TEST.UNSIGNED", ATT_INT16, &unsigned_cell);
    Add("TEST.SIGNED", ATT_INT16 | ATT_SIGNED, &signed_cell);
    for (const auto& [name, value] : {std::pair{"TEST.UNSIGNED", 65535}, std::pair{"TEST.SIGNED", -1}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(BindKeywordBlock(Type::KEYWORDINPUT_S64, m_parameters.data(), name, 5, m_drive, m_list), 0);
        EXPECT_EQ(IntegerReaderOf(BlockRef::WordAt(m_parameters.data(), 4))(BlockRef::CellAt(m_parameters.data(), 0)),
                  value);
    }

    alignas(8) std::int64_t input = 0x12345;
    BlockRef::SetWord(m_parameters.data(), 0, BlockRef::Of(&input));
    ASSERT_EQ(BindKeywordBlock(Type::KEYWORDOUTPUT_S64, m_parameters.data(), "TEST.SIGNED", 5, m_drive, m_list), 0);
    WriterOf(BlockRef::WordAt(m_parameters.data(), 8))(BlockRef::CellAt(m_parameters.data(), 4), &input,
                                                        m_output.data());
    EXPECT_EQ(signed_cell, 0x2345);
    EXPECT_EQ(Load<std::int64_t>(m_output.data()), 0x12345);
    EXPECT_TRUE(m_drive.GetFaultTexts().empty());
}

TEST_F(KeywordBlockTest, UnsuitableOrMissingKeywordsFailTheModelAndBindAStaticCell)
{
    double value = 1.0;
    std::int64_t integer = 0;
    Add("TEST.READONLY", ATT_DOUBLE_IEEE | ATT_READONLY, &value);
    Add("TEST.LEVEL", ATT_DOUBLE_IEEE | ATT_SUPERUSER, &value);
    Add("TEST.INTEGER", ATT_INT64 | ATT_SIGNED, &integer);
    Add("TEST.DOUBLE", ATT_DOUBLE_IEEE, &value);
    const std::string qualify = " found, but does not have [FastAccess], is not [DoubleIEEE], or is not [ReadWrite]. "
                                "Model failed to load";
    const struct
    {
        std::uint16_t type;
        const char* keyword;
        std::string text;
    } cases[] = {
        {Type::KEYWORDOUTPUT, "TEST.READONLY", "Model 5, KeywordOutput: TEST.READONLY" + qualify},
        {Type::KEYWORDOUTPUT, "TEST.LEVEL", "Model 5, KeywordOutput: TEST.LEVEL" + qualify},
        {Type::KEYWORDINPUT, "TEST.INTEGER", "Model 5, KeywordInput: TEST.INTEGER" + qualify},
        {Type::KEYWORDINPUT_S64, "TEST.DOUBLE",
         "Model 5, KeywordInput: TEST.DOUBLE found, but does not have [FastAccess], is a [DoubleIEEE], or is not "
         "[ReadWrite]. Model failed to load"},
        {Type::KEYWORDINPUT, "TEST.NONE", "Model 5, KeywordInput: TEST.NONE not found. Model failed to load"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        m_drive.Model(5)->m_loaded = 1;
        const std::size_t cell = entry.type == Type::KEYWORDOUTPUT ? 4 : 0;
        EXPECT_EQ(BindKeywordBlock(entry.type, m_parameters.data(), entry.keyword, 5, m_drive, m_list), 284);
        EXPECT_EQ(BlockRef::CellAt(m_parameters.data(), cell), BlockRef::StaticCell());
        EXPECT_EQ(m_drive.GetFaultTexts().back(), entry.text);
        EXPECT_EQ(m_drive.Model(5)->m_loaded, 0);
    }
    EXPECT_EQ(m_drive.GetFaultBits(3), CTessaformDrive::FAULT_INVALID_BLOCK);
    // A plain read-write double keyword binds.
    EXPECT_EQ(BindKeywordBlock(Type::KEYWORDOUTPUT, m_parameters.data(), "TEST.DOUBLE", 5, m_drive, m_list), 0);
    EXPECT_EQ(BlockRef::CellAt(m_parameters.data(), 4), &value);
}

TEST(BlockLibraryTest, InterfaceWritersAndDriveStateReadersRefuseUnknownDataTypes)
{
    BlockRef::Word word = 0;
    alignas(8) double input = -3.75;
    alignas(8) std::int64_t target = 0;
    alignas(8) std::array<std::uint8_t, 8> output{};
    ASSERT_TRUE(ChooseInterfaceWriter(3, word));
    WriterOf(word)(&target, &input, output.data());
    EXPECT_EQ(static_cast<std::int32_t>(target), -3);
    EXPECT_EQ(Load<double>(output.data()), -3.75);
    EXPECT_FALSE(ChooseInterfaceWriter(2, word));

    alignas(8) const std::int16_t cell16 = -300;
    ASSERT_TRUE(ChooseDriveStateReader(2, word));
    EXPECT_EQ(ReaderOf(word)(&cell16), -300.0);
    alignas(8) const float cell_float = 1.5F;
    ASSERT_TRUE(ChooseDriveStateReader(0, word));
    EXPECT_EQ(ReaderOf(word)(&cell_float), 1.5);
    EXPECT_FALSE(ChooseDriveStateReader(5, word));
}
