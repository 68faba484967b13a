#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "../../drive/test/FakeAxis.h"
#include "AssertException.h"
#include "CReadWriteArrayCommand.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/TfBlockCommands.h"

namespace Tessaform {

namespace {

std::uint64_t TfBlockCommandsBits(double value) { return std::bit_cast<std::uint64_t>(value); }

double At(const std::uint8_t* base, std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

void Put(std::uint8_t* base, std::size_t offset, double value) { std::memcpy(base + offset, &value, sizeof value); }

EStatus Write(CCommand& command, double value)
{
    CCommandRequest request;
    request.operation = CmdOperation::Write;
    request.SetDouble(value);
    return command.Execute(request);
}

double TfBlockCommandsRead(CCommand& command, std::uint8_t operation = CmdOperation::Read, std::uint16_t index = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.argument = index;
    EXPECT_EQ(command.Execute(request), 0);
    return request.GetDouble();
}

// A block's parameter record and set-up copy in test memory.
struct SBlock
{
    alignas(8) std::array<std::uint8_t, 512> parameters{};
    alignas(8) std::array<std::uint8_t, 280> extra{};
    CTessaformModelInfo::BlockInfo Info()
    {
        CTessaformModelInfo::BlockInfo info;
        info.parameters = parameters.data();
        info.extra = extra.data();
        info.extraBytes = extra.size();
        return info;
    }
    double* Setup(std::size_t offset) { return reinterpret_cast<double*>(extra.data() + offset); }
};

}  // namespace

TEST(TfBiquadBlockCommand, FrequencyAndDampingDesign)
{
    SBlock block;
    Put(block.parameters.data(), 24, 16000.0);
    Put(block.extra.data(), 120, 5000.0);
    Put(block.extra.data(), 160, 0.70710678);
    Put(block.extra.data(), 200, 675.0);
    Put(block.extra.data(), 240, 0.70710678);
    TfBiquadBlockCommand frequency(1, "AXIS1.BQ.NUMFREQ", block.Setup(120), block.Info(), 0, 0, 8);
    EXPECT_STREQ(frequency.GetUnits(), " [Hz]");
    EXPECT_EQ(Write(frequency, 4.0), 6);
    EXPECT_EQ(Write(frequency, 5001.0), 4);
    ASSERT_EQ(Write(frequency, 5000.0), 0);
    const double expected[] = {0.0507007363, -0.0010941488, 0.0087030452, 1.6305963591, -0.6889059919};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The figures carry ten decimals.
        EXPECT_NEAR(At(block.parameters.data(), 32 + 8 * k), expected[k], 5e-11);
    }
    EXPECT_EQ(At(block.parameters.data(), 8), 1.0);
    EXPECT_EQ(TfBlockCommandsRead(frequency, CmdOperation::Default), 5000.0);

    // Equal numerator and denominator pass the input.
    ASSERT_EQ(Write(frequency, 675.0), 0);
    const std::uint8_t* p = block.parameters.data();
    EXPECT_NEAR(At(p, 32), 1.0, 1e-12);
    EXPECT_NEAR(At(p, 40), -At(p, 56), 1e-12);
    EXPECT_NEAR(At(p, 48), -At(p, 64), 1e-12);
}

TEST(TfBiquadBlockCommand, LowPassDesigns)
{
    SBlock block;
    Put(block.parameters.data(), 24, 4000.0);
    Put(block.parameters.data(), 16, 1.0);
    TfBiquadBlockCommand lag(1, "AXIS1.BQ.LAG", block.Setup(80), block.Info(), 1, 0, 5);
    ASSERT_EQ(Write(lag, 0.0), 0);
    EXPECT_EQ(At(block.parameters.data(), 32), 0.0);
    EXPECT_EQ(At(block.parameters.data(), 56), 1.0);

    Put(block.parameters.data(), 16, 2.0);
    TfBiquadBlockCommand corner(1, "AXIS1.BQ.CORNER", block.Setup(80), block.Info(), 2, 0, 18);
    ASSERT_EQ(Write(corner, 500.0), 0);
    const double b0 = At(block.parameters.data(), 32);
    EXPECT_GT(b0, 0.0);
    Put(block.parameters.data(), 8, 0.0);
    EXPECT_EQ(Write(corner, 0.4916 * 4000.0), 337);
    EXPECT_EQ(*block.Setup(80), 500.0);
    EXPECT_EQ(At(block.parameters.data(), 32), b0);
    EXPECT_EQ(At(block.parameters.data(), 8), 0.0);
}

TEST(TfObserverCommands, BandwidthComputesAndAppliesTheMatrices)
{
    SBlock block;
    block.parameters[8] = 3;
    FakeAxis axis(1);
    TfObserverMatrixCommand a("OBS.A", 9, 0, 0, 1);
    TfObserverMatrixCommand b("OBS.B", 6, 0, 0, 1);
    TfObserverMatrixCommand c("OBS.C", 3, 0, 0, 1);
    TfObserverMatrixCommand d("OBS.D", 2, 0, 0, 1);
    TfObserverMatrixCommand iv("OBS.IV", 3, 0, 0, 1);
    TfObserverSetCommand set("OBS.SET", block.Info(), &axis, a, b, c, d, iv, 1);
    double bandwidth = 50.0;
    TfObserverBandwidthCommand command(1, "OBS.BW", &bandwidth, 0, 0, &axis, set, 1);

    EXPECT_EQ(Write(command, 0.5), 6);
    ASSERT_EQ(Write(command, 100.0), 0);
    EXPECT_EQ(bandwidth, 100.0);
    const double h = b.Values()[5];
    EXPECT_NEAR(b.Values()[3], 0.0025449, 1e-7);
    EXPECT_NEAR(b.Values()[4], -0.0025062, 1e-7);
    EXPECT_NEAR(h, 0.1595858, 1e-7);
    // C, D, B, A, IV from p 32 on, then the update mark.
    const std::uint8_t* p = block.parameters.data();
    EXPECT_EQ(At(p, 32 + 8 * 2), 1.0);                // C[2]
    EXPECT_NEAR(At(p, 32 + 8 * 10), h, 1e-15);      // B[5]
    EXPECT_NEAR(At(p, 32 + 8 * 19), 1.0 - h, 1e-15);  // A[8]
    EXPECT_EQ(At(p, 32 + 8 * 22), 1.0);              // IV[2]
    EXPECT_EQ(At(p, 24), 1.0);

    axis.enabled = true;
    EXPECT_EQ(Write(command, 200.0), 11);
    EXPECT_EQ(Write(set, 1.0), 11);
    EXPECT_EQ(bandwidth, 100.0);

    // Another order keeps its value and writes no matrix.
    axis.enabled = false;
    block.parameters[8] = 2;
    Put(block.parameters.data(), 24, 0.0);
    EXPECT_EQ(Write(command, 300.0), 3);
    EXPECT_EQ(bandwidth, 100.0);
    EXPECT_EQ(At(p, 24), 0.0);
}

TEST(TfObserverCommands, MatrixElementsByIndex)
{
    TfObserverMatrixCommand matrix("OBS.C", 3, 0, 0, 1);
    CCommandRequest request;
    request.operation = CmdOperation::Write;
    request.argument = 3;
    request.SetDouble(1.0);
    EXPECT_EQ(matrix.Execute(request), 60);
    request.argument = 2;
    EXPECT_EQ(matrix.Execute(request), 0);
    request.SetDouble(1e17);
    EXPECT_EQ(matrix.Execute(request), 4);
    EXPECT_EQ(TfBlockCommandsRead(matrix, CmdOperation::Read, 2), 1.0);
    request.operation = CmdOperation::ArrayData;
    ASSERT_EQ(matrix.Execute(request), 0);
    EXPECT_EQ(request.GetListCount(), 3u);
    EXPECT_EQ(matrix.ResetToDefault(), 0);
    EXPECT_EQ(matrix.Values()[2], 0.0);
    EXPECT_EQ(matrix.GetDataType(), DataType::ArrayDouble);
}

TEST(TfUserBlockCommand, IntegerAndDoubleViews)
{
    double cell = 2.9;
    TfUserBlockCommand integer(1735, "USER.INT", 1, &cell, 0, 0);
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    ASSERT_EQ(integer.Execute(request), 0);
    EXPECT_EQ(static_cast<std::int64_t>(request.value), 2);
    request.operation = CmdOperation::Write;
    request.value = static_cast<std::uint64_t>(std::int64_t{-7});
    ASSERT_EQ(integer.Execute(request), 0);
    EXPECT_EQ(cell, -7.0);
    EXPECT_EQ(integer.GetFieldbusType(), 1);
    request.operation = CmdOperation::ArrayData;
    EXPECT_EQ(integer.Execute(request), 3);

    TfUserBlockCommand floating(1735, "USER.D", 1, &cell, 0, static_cast<std::uint32_t>(ATT_DOUBLE_IEEE >> 32));
    EXPECT_EQ(TfBlockCommandsRead(floating), -7.0);
    EXPECT_EQ(floating.GetMax(), TfBlockCommandsBits(9223372036854775808.0));
}

TEST(TfBlockValueCommands, GainTableTimeAndMovingAverageFrequency)
{
    SBlock gains;
    double time = 0.0;
    TfGainTableTime transition(1, "GT.TIME", &time, 0, 0, gains.Info(), 0);
    ASSERT_EQ(Write(transition, 0.0125), 0);
    std::int32_t samples = 0;
    std::memcpy(&samples, gains.parameters.data() + 24, 4);
    EXPECT_EQ(samples, 200);
    EXPECT_EQ(Write(transition, 10.5), 4);
    EXPECT_THROW(TfGainTableTime(1, "GT.BAD", &time, ATT_INT32, 0, gains.Info(), 0), AssertException);

    SBlock average;
    Put(average.parameters.data(), 24, 4000.0);
    auto filter = std::make_shared<CBoxcarFilter>();
    MovingAvgFilterFreqCommand frequency(1, "MA.FREQ", reinterpret_cast<double*>(average.parameters.data() + 32),
                                         average.Info(), 1, filter);
    EXPECT_EQ(Write(frequency, 2001.0), 4);
    ASSERT_EQ(Write(frequency, 300.0), 0);
    EXPECT_EQ(At(average.parameters.data(), 32), 250.0);
    EXPECT_EQ(At(average.parameters.data(), 16), 1.0);
    EXPECT_EQ(filter->GetFrequency(), 250.0);
    EXPECT_EQ(filter->GetChangeMark(), 2);
    filter.reset();
    EXPECT_EQ(Write(frequency, 1000.0), 0);
}

TEST(TfObserverCommands, MatrixLimitsFlagsAndIndexRange)
{
    TfObserverMatrixCommand matrix("OBS.A", 9, 0, 0, 1);
    std::uint16_t first = 1;
    std::uint16_t last = 0;
    ASSERT_EQ(matrix.GetIndexRange(first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(matrix.GetFlags() & 0x88800000ULL, 0x88800000ULL);
    EXPECT_NE(matrix.GetFlags() & ATT_DOUBLE_IEEE, 0u);
    EXPECT_EQ(matrix.GetFieldbusType(), 2);
    struct SCase
    {
        std::uint16_t index;
        double value;
        EStatus status;
    };
    for (const SCase& c : {SCase{8, 1e16, 4}, SCase{8, -1e16, 6}, SCase{9, 1.0, 60}, SCase{8, 9007199254740992.0, 0},
                           SCase{0, -9007199254740992.0, 0}}) {
        SCOPED_TRACE(c.value);
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.argument = c.index;
        request.SetDouble(c.value);
        EXPECT_EQ(matrix.Execute(request), c.status);
    }
    EXPECT_EQ(matrix.Values()[8], 9007199254740992.0);
}

TEST(TfObserverCommands, BandwidthLimitsAndUnits)
{
    SBlock block;
    block.parameters[8] = 3;
    TfObserverMatrixCommand a("OBS.A", 9, 0, 0, 1);
    TfObserverMatrixCommand b("OBS.B", 6, 0, 0, 1);
    TfObserverMatrixCommand c("OBS.C", 3, 0, 0, 1);
    TfObserverMatrixCommand d("OBS.D", 2, 0, 0, 1);
    TfObserverMatrixCommand iv("OBS.IV", 3, 0, 0, 1);
    FakeAxis axis(1);
    TfObserverSetCommand set("OBS.SET", block.Info(), &axis, a, b, c, d, iv, 1);
    double bandwidth = 40.0;
    TfObserverBandwidthCommand command(1, "OBS.BW", &bandwidth, 0, 0, &axis, set, 0);
    EXPECT_EQ(TfBlockCommandsRead(command, CmdOperation::Minimum), 1.0);
    EXPECT_EQ(TfBlockCommandsRead(command, CmdOperation::Maximum), 8000.0);
    EXPECT_EQ(TfBlockCommandsRead(command, CmdOperation::Default), 40.0);
    EXPECT_STREQ(command.GetUnits(), " [Hz]");
    EXPECT_NE(command.GetFlags() & ATT_NV, 0u);
    EXPECT_EQ(command.GetFastAccessAddress(), &bandwidth);
    EXPECT_EQ(Write(command, 8000.5), 4);
    EXPECT_EQ(Write(command, 0.99), 6);
    EXPECT_EQ(Write(command, 8000.0), 0);
    EXPECT_EQ(Write(command, 1.0), 0);
    // At 16 kHz the bandwidth of 1 Hz gives w = 2 pi / 16000.
    const double w = 6.283185307179586 / 16000.0;
    EXPECT_NEAR(b.Values()[5], 0.01 * w * w * w + 0.1 * w * w + w, 1e-15);
}

TEST(TfGainTableMode, DescriptionTexts)
{
    EXPECT_EQ(GAIN_TABLE_MODE_DESCRIPTION.title, "GainTable Mode Description");
    EXPECT_EQ(GAIN_TABLE_MODE_DESCRIPTION.values.at(0), "Direct Select");
    EXPECT_EQ(GAIN_TABLE_MODE_DESCRIPTION.values.at(1), "Input Threshold");
}

namespace {

// A gain-table block of a model with its two tables, their keywords and
// their re-point hooks, as the keyword scan leaves it.
struct SGainTable
{
    explicit SGainTable(std::int32_t length) : model(std::make_shared<CModel>(5, nullptr))
    {
        using L = GainTableLayout;
        std::uint8_t* p = block.parameters.data();
        ModelImageBytes::WriteI32(p + L::TABLE_LENGTH, length);
        ModelImageBytes::WriteI32(p + L::ALLOCATED_LENGTH, length);
        for (const auto& [word, hook_word, keyword] :
             {std::tuple{L::GAINS, L::GAINS_HOOK, &gains}, std::tuple{L::THRESHOLDS, L::THRESHOLDS_HOOK, &thresholds}}) {
            const std::uint32_t handle = model->AddTable(sizeof(double) * static_cast<std::size_t>(length));
            ModelImageBytes::WriteU32(p + word, handle);
            auto* array = reinterpret_cast<double*>(model->GetTable(handle)->data());
            std::fill(array, array + length, 7.0);
            *keyword = std::make_unique<CReadWriteArrayCommand<double>>(
                1735, "GT.TABLE", 1, 0.0, 0, static_cast<std::uint16_t>(length - 1), ATT_DOUBLE_IEEE, 0, 2,
                std::make_shared<CGetCmdArrayDataDirect<double>>(array),
                std::make_shared<CSetCmdArrayDataDirect<double>>(array),
                std::make_shared<CCommandLimitsMinMax<double>>(-1e9, 1e9));
            CCommand* target = keyword->get();
            auto hook = std::make_shared<TableRepointHook>(
                [target](std::uint16_t first, std::uint16_t last, void* old_array, void* new_array) {
                    return target->SetIndexRange(first, last, old_array, new_array);
                });
            ModelImageBytes::WriteU32(p + hook_word, model->AddObject(hook));
        }
    }
    double* Table(std::size_t word)
    {
        return reinterpret_cast<double*>(
            model->GetTable(ModelImageBytes::ReadU32(block.parameters.data() + word))->data());
    }

    std::shared_ptr<CModel> model;
    SBlock block;
    std::unique_ptr<CCommand> gains;
    std::unique_ptr<CCommand> thresholds;
};

}  // namespace

TEST(TfGainTableResize, ReplacesBothTablesWithZerosAndRepointsTheirKeywords)
{
    ScopedLogCapture log;
    SGainTable table(4);
    CTessaformModelInfo::BlockInfo info = table.block.Info();
    const CCommand::WriteCallback hook = MakeGainTableResizeHook(table.model);
    using L = GainTableLayout;

    ModelImageBytes::WriteI32(table.block.parameters.data() + L::TABLE_LENGTH, 10);
    ASSERT_EQ(hook(&info), 0);
    EXPECT_EQ(log.Count("Resizing Gain Table to size: 10"), 1u);
    EXPECT_EQ(ModelImageBytes::ReadI32(table.block.parameters.data() + L::ALLOCATED_LENGTH), 10);
    EXPECT_EQ(table.block.parameters[L::BUSY], 0);
    for (const auto& [word, keyword] : {std::pair{L::GAINS, table.gains.get()}, std::pair{L::THRESHOLDS, table.thresholds.get()}}) {
        const double* array = table.Table(word);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(array[i], 0.0) << i;
        }
        std::uint16_t first = 1;
        std::uint16_t last = 0;
        ASSERT_EQ(keyword->GetIndexRange(first, last), 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 9);
        EXPECT_EQ(keyword->GetFastAccessAddress(), array);
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.argument = 9;
        request.SetDouble(2.5);
        ASSERT_EQ(keyword->Execute(request), 0);
        EXPECT_EQ(array[9], 2.5);
    }

    // The same length again reallocates nothing and logs nothing.
    const double* gains = table.Table(L::GAINS);
    ASSERT_EQ(hook(&info), 0);
    EXPECT_EQ(log.Count("Resizing Gain Table"), 1u);
    EXPECT_EQ(table.Table(L::GAINS), gains);

    // Without a re-point hook nothing happens either; nor once the model is gone.
    ModelImageBytes::WriteI32(table.block.parameters.data() + L::TABLE_LENGTH, 12);
    ModelImageBytes::WriteU32(table.block.parameters.data() + L::THRESHOLDS_HOOK, 0);
    ASSERT_EQ(hook(&info), 0);
    EXPECT_EQ(log.Count("Resizing Gain Table"), 1u);
    table.model.reset();
    EXPECT_EQ(hook(&info), 0);
}

}  // namespace Tessaform
