#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CAnalogInput.h"
#include "CAnalogOutput.h"
#include "CFpgaAnalogIO.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CTessaformDrive.h"
#include "Capture/CCaptureChannelData.h"
#include "MemoryFile.h"
#include "ModelImageBuilder.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using namespace ModelImageBytes;
using ModelImageBuilder::MakeImage;
using ModelImageBuilder::Record;

// Sets record i of an image to a block of a type with its parameter words.
void SetBlock(std::vector<std::uint8_t>& bytes, std::size_t i, std::int16_t type, std::vector<std::int32_t> words,
              std::uint32_t parameter_bytes = 32, std::uint32_t state_bytes = 16)
{
    std::uint8_t* record = Record(bytes, i);
    WriteI16(record + ModelBlockRecord::TYPE_OFFSET, type);
    WriteU32(record + ModelBlockRecord::PARAMETER_BYTES_OFFSET, parameter_bytes);
    WriteU32(record + ModelBlockRecord::STATE_BYTES_OFFSET, state_bytes);
    for (std::size_t w = 0; w < words.size(); ++w) {
        WriteI32(record + ModelBlockRecord::PARAMETERS_OFFSET + 4 * w, words[w]);
    }
}

// A block-model drive of some axes and a loader that builds binary images
// into any slot.
class TfLoaderLinkingTest : public ::testing::Test
{
protected:
    TfLoaderLinkingTest() { m_loader.SetUp(m_drive); }

    // Reads and builds an image into a slot whose model has a default axis;
    // the build's status.
    EStatus Build(std::vector<std::uint8_t> bytes, std::uint8_t slot, std::uint8_t default_axis = 1)
    {
        auto model = std::make_shared<Tessaform::CModel>(slot, &m_drive);
        model->m_default_axis = default_axis;
        model->m_slot_number = slot;
        m_drive.Model(slot) = model;
        MemoryFile file(std::move(bytes));
        const EStatus read = m_loader.ReadModelFile(file, slot);
        if (read != STATUS_SUCCESS) {
            return read;
        }
        const EStatus status = m_loader.BuildModel(m_loader.Image(), slot);
        model->m_loaded = status == STATUS_SUCCESS ? 1 : 0;
        return status;
    }
    std::uint8_t* Parameters(std::uint8_t slot, std::size_t k) { return m_drive.Model(slot)->GetBlockParameters(k); }
    std::uint8_t* Outputs(std::uint8_t slot, std::size_t k)
    {
        return TfLoader::ModelMemory(TfLoader::ExecEntry(*m_drive.Model(slot)->m_loader_record, k)->outputs);
    }
    std::size_t Count(const std::string& text) const
    {
        const auto& texts = m_drive.GetFaultTexts();
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    }

    ScopedLogCapture m_log;
    CTessaformDrive m_drive;
    TfLoader m_loader;
};

}  // namespace

TEST_F(TfLoaderLinkingTest, InputsReadTheirSourcesOutputOrZeroAndAxisWordsTakeTheDefaultAxis)
{
    std::vector<std::uint8_t> bytes = MakeImage(3);
    // B1 (a POSFB of axis word 0) and B2 (a GAIN fed by B0's second output).
    SetBlock(bytes, 1, 3, {0, 0, 0, 0});
    WriteI32(Record(bytes, 2) + ModelBlockRecord::SOURCE_OFFSET, 0);
    WriteI32(Record(bytes, 2) + ModelBlockRecord::SOURCE_PORT_OFFSET, 1);
    ASSERT_EQ(Build(bytes, 5, 2), 0);
    EXPECT_EQ(BlockRef::CellAt(Parameters(5, 0), 0), BlockRef::ZeroCell());
    EXPECT_EQ(BlockRef::CellAt(Parameters(5, 2), 0), Outputs(5, 0) + 8);
    EXPECT_EQ(BlockRef::WordAt(Parameters(5, 1), 4), 2u);

    // Linked, the POSFB reads axis 2's position feedback.
    const std::int64_t position = -123456789;
    m_drive.GetAxisSignals(1).positionFeedback = &position;
    ASSERT_EQ(m_loader.LinkModelAddresses(5), 0);
    EXPECT_EQ(BlockLibrary::ReadBlock(Parameters(5, 1), 12), -123456789.0);
    EXPECT_TRUE(m_drive.GetFaultTexts().empty());
}

// The action-table blocks keep native references in their records.
TEST_F(TfLoaderLinkingTest, ActionTableBlocksGetNativeInputReferences)
{
    std::vector<std::uint8_t> bytes = MakeImage(3);
    SetBlock(bytes, 0, 67, {}, sizeof(Tessaform::SActSourceParameters), 8);
    SetBlock(bytes, 1, 68, {}, sizeof(Tessaform::SActConditionParameters), 8);
    SetBlock(bytes, 2, 69, {}, sizeof(Tessaform::SActTaskParameters), 8);
    WriteI32(Record(bytes, 2) + ModelBlockRecord::INPUT_COUNT_OFFSET, 2);
    WriteI32(Record(bytes, 2) + ModelBlockRecord::SOURCE_OFFSET, 0);
    WriteI32(Record(bytes, 2) + ModelBlockRecord::SOURCE_OFFSET + 4, 1);
    ASSERT_EQ(Build(bytes, 0), 0);
    const auto& source = *reinterpret_cast<const Tessaform::SActSourceParameters*>(Parameters(0, 0));
    const auto& condition = *reinterpret_cast<const Tessaform::SActConditionParameters*>(Parameters(0, 1));
    const auto& task = *reinterpret_cast<const Tessaform::SActTaskParameters*>(Parameters(0, 2));
    EXPECT_EQ(source.input, nullptr);
    EXPECT_EQ(static_cast<const void*>(condition.input), Outputs(0, 0));
    EXPECT_EQ(static_cast<const void*>(task.input0), Outputs(0, 0));
    EXPECT_EQ(static_cast<const void*>(task.input1), Outputs(0, 1));
}

TEST_F(TfLoaderLinkingTest, AnAxisBeyondTheDrivesAxesFailsTheModelOnEveryAxisIndex)
{
    m_drive.SetAxisCount(1);
    std::vector<std::uint8_t> bytes = MakeImage(1);
    SetBlock(bytes, 0, 3, {0, 0, 0, 0});
    EXPECT_EQ(Build(bytes, 5, 2), 284);
    EXPECT_EQ(m_drive.GetFaultTexts(), (std::vector<std::string>{"Model 5, Block: B0, axis index invalid"}));
    for (std::size_t axis_index = 0; axis_index < CTessaformDrive::AXIS_RECORDS; ++axis_index) {
        EXPECT_EQ(m_drive.GetFaultBits(axis_index), CTessaformDrive::FAULT_INVALID_BLOCK);
    }

    // OUTPUT with input 0 unconnected takes no default axis and no check.
    bytes = MakeImage(1);
    SetBlock(bytes, 0, 51, {0, 0});
    ASSERT_EQ(Build(bytes, 6, 2), 0);
    EXPECT_EQ(BlockRef::WordAt(Parameters(6, 0), 4), 0u);
    EXPECT_EQ(m_drive.GetFaultTexts().size(), 1u);
}

TEST_F(TfLoaderLinkingTest, ModelErrorsTheWiringRefuses)
{
    const struct
    {
        const char* what;
        std::int16_t type;
        std::int32_t inputs;
        const char* text;
    } cases[] = {
        {"SIN with two inputs", 59, 2, "Model 7, Block: B1, input count invalid"},
        {"DIV with three inputs", 25, 3, "Model 7, Block: B1, input count invalid"},
        {"SUM with eight inputs", 61, 8, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::vector<std::uint8_t> bytes = MakeImage(2);
        SetBlock(bytes, 1, entry.type, {}, 32);
        WriteI32(Record(bytes, 1) + ModelBlockRecord::INPUT_COUNT_OFFSET, entry.inputs);
        for (std::int32_t i = 0; i < entry.inputs; ++i) {
            WriteI32(Record(bytes, 1) + ModelBlockRecord::SOURCE_OFFSET + 4 * static_cast<std::size_t>(i), 0);
        }
        EXPECT_EQ(Build(bytes, 7), entry.text != nullptr ? 284 : 0);
        if (entry.text != nullptr) {
            EXPECT_EQ(Count(entry.text), 1u);
        } else {
            for (std::size_t w = 0; w < 8; ++w) {
                EXPECT_EQ(BlockRef::CellAt(Parameters(7, 1), 4 * w), Outputs(7, 0));
            }
        }
    }
}

TEST_F(TfLoaderLinkingTest, DriveObjectBlocksBindOrReportTheirKind)
{
    CAnalogInput first(1);
    CAnalogInput second(2);
    second.SetValue(26112);
    CCaptureChannelData capture;
    CTessaformDrive::SLinkTargets targets;
    targets.analogInput = [&](std::uint8_t number) -> CAnalogInput* {
        return number == 1 ? &first : number == 2 ? &second : nullptr;
    };
    targets.captureChannel = [&](std::uint16_t number) { return number == 1 ? &capture : nullptr; };
    m_drive.SetLinkTargets(targets);
    m_drive.GetUserBuffer()[31] = 2.5;

    const struct
    {
        const char* what;
        std::int16_t type;
        std::int32_t second_word;
        std::vector<std::int32_t> words;
        const char* text;
    } cases[] = {
        {"analog input 2", 5, 2, {}, nullptr},
        {"analog input 3", 5, 3, {}, "Model 0, Block: B0, analog input invalid"},
        {"user buffer 31", 42, 31, {0, 0, 1}, nullptr},
        {"user buffer 32", 42, 32, {0, 0, 1}, "Model 0, Block: B0, user buffer index invalid"},
        {"user buffer data type 5", 42, 3, {0, 0, 5}, "Model 0, Block: B0, data type invalid"},
        {"capture channel 1", 101, 0, {0, 1}, nullptr},
        {"capture channel 3", 101, 0, {0, 3}, "Model 0, Block: B0, capture channel invalid"},
        {"feedback 0", 29, 0, {0, 0}, "Model 0, Block: B0, feedback invalid"},
        {"digital output 4", 36, 0, {0, 4}, "Model 0, Block: B0, digital output invalid"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::vector<std::uint8_t> bytes = MakeImage(1);
        SetBlock(bytes, 0, entry.type, entry.words);
        WriteI32(Record(bytes, 0) + ModelBlockRecord::SECOND_WORD_OFFSET, entry.second_word);
        m_loader.SetUp(m_drive);
        ASSERT_EQ(Build(bytes, 0), 0);
        const std::size_t faults = m_drive.GetFaultTexts().size();
        EXPECT_EQ(m_loader.LinkModelAddresses(0), entry.text != nullptr ? 284 : 0);
        if (entry.text != nullptr) {
            EXPECT_EQ(m_drive.GetFaultTexts().back(), entry.text);
            EXPECT_EQ(m_drive.GetFaultTexts().size(), faults + 1);
        }
        if (entry.type == 5) {
            // Found or not, the analog-input block gets its reader.
            EXPECT_EQ(BlockRef::WordAt(Parameters(0, 0), 8), BlockLibrary::WordOf(BlockLibrary::EReader::AnalogInput));
        }
    }
}

TEST_F(TfLoaderLinkingTest, ReadersAndWritersOfLinkedDriveBlocks)
{
    CAnalogInput input(2);
    input.SetValue(-26112);
    CTessaformDrive::SLinkTargets targets;
    targets.analogInput = [&](std::uint8_t number) { return number == 2 ? &input : nullptr; };
    m_drive.SetLinkTargets(targets);
    m_drive.GetUserBuffer()[31] = 2.5;

    std::vector<std::uint8_t> bytes = MakeImage(4);
    SetBlock(bytes, 0, 42, {0, 0, 1});  // MEMORY_USER 31, doubles
    WriteI32(Record(bytes, 0) + ModelBlockRecord::SECOND_WORD_OFFSET, 31);
    SetBlock(bytes, 1, 43, {0, 3, 7});  // MEMOUT_USER 7 whose file says integers
    SetBlock(bytes, 2, 5, {});          // ANALOG_INPUT 2
    WriteI32(Record(bytes, 2) + ModelBlockRecord::SECOND_WORD_OFFSET, 2);
    SetBlock(bytes, 3, 120, {0, 1});  // IL.TFFF_OUTPUT of axis 1
    WriteI32(Record(bytes, 3) + ModelBlockRecord::SOURCE_OFFSET, 0);
    ASSERT_EQ(Build(bytes, 0), 0);
    ASSERT_EQ(m_loader.LinkModelAddresses(0), 0);

    EXPECT_EQ(BlockRef::CellAt(Parameters(0, 0), 0), &m_drive.GetUserBuffer()[31]);
    EXPECT_EQ(BlockLibrary::ReadBlock(Parameters(0, 0), 12), 2.5);
    EXPECT_EQ(BlockRef::WordAt(Parameters(0, 1), 4), 1u);
    EXPECT_EQ(BlockRef::CellAt(Outputs(0, 1), 8), &m_drive.GetUserBuffer()[7]);
    EXPECT_EQ(BlockLibrary::ReadBlock(Parameters(0, 2), 8), -10.0);

    // The feedforward block writes the axis's model cell and its own output.
    alignas(8) double feedforward = 0.75;
    BlockRef::SetWord(Parameters(0, 3), 0, BlockRef::Of(&feedforward));
    BlockLibrary::WriterOf(BlockRef::WordAt(Parameters(0, 3), 8))(BlockRef::CellAt(Outputs(0, 3), 8),
                                                                 BlockRef::CellAt(Parameters(0, 3), 0), Outputs(0, 3));
    EXPECT_EQ(m_drive.GetAxisSignals(0).tf_current_feedforward, 0.75);
    EXPECT_EQ(BlockRef::Load<double>(Outputs(0, 3)), 0.75);
}

// The output blocks get their output in word 2, beside the number in word 1;
// the analog-output block's writer drives the output's 16-bit FPGA value.
TEST_F(TfLoaderLinkingTest, OutputBlocksBindTheirOutputAndTheAnalogWriterDrivesItsFpgaValue)
{
    CFpgaGeneralPurposeFake fpga;
    CAnalogOutput analog(std::make_unique<CFpgaAnalogIO>(2, 1, fpga, true), nullptr);
    // Linking only keeps the digital output's reference.
    alignas(8) static std::uint64_t digital = 0;
    CTessaformDrive::SLinkTargets targets;
    targets.analogOutput = [&](std::uint8_t number) { return number == 2 ? &analog : nullptr; };
    targets.digitalOutput = [](std::uint8_t number) {
        return number == 3 ? reinterpret_cast<CDigitalIo*>(&digital) : nullptr;
    };
    m_drive.SetLinkTargets(targets);

    std::vector<std::uint8_t> bytes = MakeImage(2);
    SetBlock(bytes, 0, 6, {0, 2});   // ANALOG_OUTPUT 2
    SetBlock(bytes, 1, 36, {0, 3});  // IO_OUTPUT 3
    ASSERT_EQ(Build(bytes, 0), 0);
    ASSERT_EQ(m_loader.LinkModelAddresses(0), 0);
    EXPECT_EQ(BlockRef::Object(BlockRef::WordAt(Parameters(0, 0), 8)), &analog);
    EXPECT_EQ(BlockRef::Object(BlockRef::WordAt(Parameters(0, 1), 8)), &digital);
    EXPECT_EQ(BlockRef::WordAt(Parameters(0, 0), 4), 2u);
    EXPECT_EQ(BlockRef::WordAt(Parameters(0, 1), 4), 3u);

    const struct
    {
        double input;
        std::int64_t output;
        std::uint16_t fpga_value;
    } cases[] = {
        {13056.7, 13056, 13056},
        {-1.0, -1, 0xFFFF},
        {70000.0, 70000, 4464},  // the 16 low bits of the 32-bit cut
        {1e10, 10000000000, 0xFFFF},  // the 32-bit cut saturates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        alignas(8) const double input = c.input;
        BlockLibrary::WriterOf(BlockRef::WordAt(Parameters(0, 0), 12))(BlockRef::CellAt(Parameters(0, 0), 8), &input,
                                                                     Outputs(0, 0));
        EXPECT_EQ(BlockRef::Load<std::int64_t>(Outputs(0, 0)), c.output);
        EXPECT_EQ(analog.GetFpga().GetFpgaOutput(), c.fpga_value);
    }
}
