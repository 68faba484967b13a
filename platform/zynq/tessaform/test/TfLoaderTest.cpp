#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AssertException.h"
#include "CAxisManager.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CTessaformDrive.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "ModelImage.h"
#include "MemoryFile.h"
#include "ModelImageBuilder.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "TfLoader.h"
#include "Tessaform/CModel.h"

namespace {

using ModelImageBuilder::MakeImage;

EStatus TfLoaderRead(TfLoader& loader, std::vector<std::uint8_t> bytes)
{
    MemoryFile file(std::move(bytes));
    return loader.ReadModelFile(file, 0);
}

}  // namespace

TEST(TfLoaderTest, ReadsAnImageOfExactlyTheBufferSizeAndRefusesOneByteMore)
{
    ScopedLogCapture log;
    TfLoader loader;
    std::vector<std::uint8_t> bytes(TfLoader::BlockBufferSize, 0);
    bytes.back() = 0x5A;
    EXPECT_EQ(TfLoaderRead(loader, bytes), 0);
    EXPECT_EQ(loader.BlockBuffer()[TfLoader::BlockBufferSize - 1], 0);  // only the header fields are read

    bytes.push_back(0);
    EXPECT_EQ(TfLoaderRead(loader, bytes), 1);
    EXPECT_TRUE(log.Contains("Can't read model file, Size[1048577] > Buffer size[1048576]"));
}

TEST(TfLoaderTest, ReadsTheRecordsOfAValidImageAndCountsTheLoadableListedModels)
{
    TfLoader loader;
    EXPECT_EQ(TfLoaderRead(loader, MakeImage(0)), 0);

    std::vector<std::uint8_t> bytes = MakeImage(ModelImage::MAX_RECORDS);
    using namespace ModelImageBytes;
    WriteI32(&bytes[ModelImage::MODEL_COUNT_OFFSET], 3);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 0], 0);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 4], 9);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 8], 8);
    ASSERT_EQ(TfLoaderRead(loader, bytes), 0);
    const ModelImage image = loader.Image();
    EXPECT_EQ(image.ModelCount(), 2);
    EXPECT_EQ(image.BlockCount(), 512);
    EXPECT_STREQ(image.Record(511).Name(), "B511");
    EXPECT_EQ(image.Record(511).Source(0), 510);
    EXPECT_EQ(image.Record(511).Type(), 32);
}

// The buffer is shared by every load: the bytes of an image's size that the
// image's own read leaves alone must not keep what an earlier image put there.
TEST(TfLoaderTest, BytesAnImageLeavesUnreadAreZeroWhateverAnEarlierImageLeft)
{
    struct SCase
    {
        const char* what;
        std::int32_t block_count;
        EStatus status;
        std::size_t records_read;
    };
    const SCase cases[] = {
        {"two of the records", 2, 0, 2},
        {"no records", 0, 0, 0},
        {"a negative count", -1, 0, 0},
        {"more records than the file holds", static_cast<std::int32_t>(ModelImage::MAX_RECORDS) + 1, 111,
         ModelImage::MAX_RECORDS},
        {"more records than the buffer holds", 0x7FFFFFFF, 111, ModelImage::MAX_RECORDS},
    };
    const std::vector<std::uint8_t> full = MakeImage(ModelImage::MAX_RECORDS);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        TfLoader loader;
        ASSERT_EQ(TfLoaderRead(loader, full), 0);
        std::vector<std::uint8_t> bytes = full;
        ModelImageBytes::WriteI32(&bytes[ModelImage::BLOCK_COUNT_OFFSET], c.block_count);
        EXPECT_EQ(TfLoaderRead(loader, bytes), c.status);
        const std::uint8_t* buffer = loader.BlockBuffer();
        for (std::size_t k = 0; k < c.records_read; ++k) {
            EXPECT_EQ(std::memcmp(buffer + ModelImage::RecordOffset(k), &bytes[ModelImage::RecordOffset(k)],
                                  ModelBlockRecord::SIZE),
                      0);
        }
        const std::size_t from = ModelImage::RecordOffset(c.records_read);
        EXPECT_EQ(std::count(buffer + from, buffer + bytes.size(), std::uint8_t{0}),
                  static_cast<std::ptrdiff_t>(bytes.size() - from));
    }
}

TEST(TfLoaderTest, RefusesImagesWhoseRecordsPointOutsideTheirBounds)
{
    using namespace ModelImageBytes;
    const struct
    {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"source index 600",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::SOURCE_OFFSET], 600); }},
        {"source port 9",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::SOURCE_PORT_OFFSET], 9); }},
        {"name without NUL",
         [](std::vector<std::uint8_t>& b) {
             std::memset(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::NAME_OFFSET], 'x', ModelBlockRecord::NAME_SIZE);
         }},
        {"parameter bytes beyond an execution entry's 16-bit size",
         [](std::vector<std::uint8_t>& b) { WriteU32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::PARAMETER_BYTES_OFFSET], 65536); }},
        {"293 extra-data bytes",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::EXTRA_BYTES_OFFSET], 293); }},
        {"nine inputs",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::INPUT_COUNT_OFFSET], 9); }},
        {"nine outputs", [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(1) + 264], 9); }},
        {"repeated order",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::ORDER_OFFSET], 1); }},
        {"order above the highest",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::ORDER_OFFSET], 7); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        ScopedLogCapture log;
        TfLoader loader;
        std::vector<std::uint8_t> bytes = MakeImage(3);
        entry.spoil(bytes);
        EXPECT_EQ(TfLoaderRead(loader, bytes), 1);
        EXPECT_TRUE(log.Contains("Model image block["));
    }
}

// The records are read one by one, whatever the count: the first record the
// file does not hold names itself and its read status, a count beyond the
// records the buffer holds included.
TEST(TfLoaderTest, ABlockCountPastTheFilesEndFailsAtTheFirstMissingRecord)
{
    using namespace ModelImageBytes;
    const std::size_t capacity = (TfLoader::BlockBufferSize - ModelImage::RECORDS_OFFSET) / ModelBlockRecord::SIZE;
    const auto beyond_buffer = static_cast<std::int32_t>(capacity + 1);
    // An image of the buffer's size whose records fill it: the record that
    // crosses the buffer's end is the first one the file does not hold.
    std::vector<std::uint8_t> full = MakeImage(capacity);
    full.resize(TfLoader::BlockBufferSize, 0);
    WriteI32(&full[ModelImage::BLOCK_COUNT_OFFSET], beyond_buffer);
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int32_t count;
        const char* line;
    } cases[] = {
        {"one record more", MakeImage(3), 4, "Can't read model block[4]. Status[111]"},
        {"two records more", MakeImage(3), 5, "Can't read model block[4]. Status[111]"},
        {"as many as the buffer holds", MakeImage(3), beyond_buffer - 1, "Can't read model block[4]. Status[111]"},
        {"one more than the buffer holds", MakeImage(3), beyond_buffer, "Can't read model block[4]. Status[111]"},
        {"the largest count", MakeImage(3), 0x7FFFFFFF, "Can't read model block[4]. Status[111]"},
        {"a full buffer's file", full, beyond_buffer, "Can't read model block[1379]. Status[111]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        TfLoader loader;
        std::vector<std::uint8_t> bytes = c.bytes;
        WriteI32(&bytes[ModelImage::BLOCK_COUNT_OFFSET], c.count);
        EXPECT_EQ(TfLoaderRead(loader, bytes), 111);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("Model image block["));
    }
}

// On a stored file the loader's reads are the only ones the file reports:
// the missing record's own read, then the loader's line for it.
TEST(TfLoaderTest, AStoredFileShorterThanItsBlockCountReportsTheMissingRecordsReadOnly)
{
    for (const std::int32_t count : {5, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        SimulatedFlash flash;
        std::vector<std::uint8_t> bytes = MakeImage(3);
        ModelImageBytes::WriteI32(&bytes[ModelImage::BLOCK_COUNT_OFFSET], count);
        ASSERT_EQ(flash.WriteFile("ModelActionFactory", bytes), 0);
        auto file = IFileFactory::CreateFile(flash.Driver(), "ModelActionFactory");
        ASSERT_TRUE(file);
        ScopedLogCapture log;
        TfLoader loader;
        EXPECT_EQ(loader.ReadModelFile(*file, 0), 111);
        std::vector<std::string> failures;
        for (const std::string& line : log.Lines()) {
            if (line.find("Error") != std::string::npos) {
                failures.push_back(line);
            }
        }
        ASSERT_EQ(failures.size(), 2u) << ::testing::PrintToString(failures);
        EXPECT_NE(failures[0].find("Read exceeds the size of the file"), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find("offset 2848, byte_count 760)"), std::string::npos) << failures[0];
        EXPECT_NE(failures[1].find("Can't read model block[4]. Status[111]"), std::string::npos) << failures[1];
    }
}

TEST(TfLoaderTest, ReportsAFileTooShortForItsHeaderWithTheReadStatus)
{
    ScopedLogCapture log;
    TfLoader loader;
    EXPECT_EQ(TfLoaderRead(loader, std::vector<std::uint8_t>(100, 0)), 111);
    EXPECT_TRUE(log.Contains("Can't read model header. Status[111]"));
}

namespace {

using namespace ModelImageBytes;
using ModelImageBuilder::Record;

// A loader set up for a block-model drive, loading images held in memory.
class TfLoaderBuildTest : public ::testing::Test
{
protected:
    TfLoaderBuildTest() { m_loader.SetUp(m_drive); }

    EStatus Load(std::vector<std::uint8_t> bytes, std::uint8_t slot)
    {
        MemoryFile file(std::move(bytes));
        return m_loader.LoadModel(file, slot);
    }
    Tessaform::CModel& Model(std::uint8_t slot) { return *m_drive.Model(slot); }

    ScopedLogCapture m_log;
    CTessaformDrive m_drive;
    TfLoader m_loader;
};

}  // namespace

TEST_F(TfLoaderBuildTest, BuildsTheExecutionTableAndTheBlockAreasOfAChain)
{
    std::vector<std::uint8_t> bytes = MakeImage(3);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t b = 0; b < 24; ++b) {
            Record(bytes, i)[ModelBlockRecord::PARAMETERS_OFFSET + b] = static_cast<std::uint8_t>(10 * i + b);
        }
    }
    const std::uint32_t first_free = m_loader.GetNextFree();
    ASSERT_EQ(Load(bytes, 0), 0);

    Tessaform::CModel& model = Model(0);
    EXPECT_EQ(model.m_loaded, 1);
    EXPECT_EQ(model.m_active, 1);
    EXPECT_EQ(model.m_built_block_count, 3);
    EXPECT_EQ(m_loader.GetLoadedModelCount(), 1u);
    // Three blocks of 24 + 8 bytes and three 24-byte entries.
    EXPECT_TRUE(m_log.Contains("Memory used for model 0 is 168 bytes"));
    const TfModelRecord& record = m_loader.GetModelRecord(0);
    ASSERT_EQ(model.m_loader_record, &record);
    EXPECT_EQ(record.body.blockCount, 3);
    EXPECT_EQ(record.body.regionStart, first_free);
    EXPECT_EQ(record.body.parameterTotal, 72u);
    EXPECT_EQ(model.m_list0, (std::vector<std::uint16_t>{0, 1, 2}));
    for (std::uint16_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TfExecEntry* entry = TfLoader::ExecEntry(record, k);
        EXPECT_EQ(model.m_block_objects[k]->GetExecEntry(), entry);
        EXPECT_EQ(entry->type, 32);
        EXPECT_EQ(entry->parameterBytes, 24);
        EXPECT_EQ(entry->stateBytes, 8);
        EXPECT_EQ(entry->outputs, entry->parameters + 24);
        EXPECT_EQ(entry->code >> 16, k);  // the k-th GAIN block of the model
        EXPECT_EQ(model.m_block_names[k], "B" + std::to_string(k));
        const std::uint8_t* parameters = model.GetBlockParameters(k);
        ASSERT_EQ(parameters, TfLoader::ModelMemory(entry->parameters));
        EXPECT_EQ(parameters[5], 10 * k + 5);
        EXPECT_EQ(ReadU32(TfLoader::ModelMemory(entry->outputs)), 0u);
        // The image record refers to the block's output area by its offset.
        EXPECT_EQ(ReadU32(m_loader.Image().Record(k).Bytes() + ModelBlockRecord::OUTPUT_REFERENCE_OFFSET),
                  entry->outputs);
    }
    EXPECT_GT(m_loader.GetNextFree(), first_free);
}

TEST_F(TfLoaderBuildTest, AModelWithoutExecutableBlocksLoadsWithAWarning)
{
    EXPECT_EQ(Load(MakeImage(0), 0), 0);
    EXPECT_EQ(Model(0).m_loaded, 1);
    EXPECT_EQ(m_drive.GetWarningTexts(), (std::vector<std::string>{"Model: 1 contains no executable blocks."}));
    EXPECT_EQ(m_drive.GetWarningBits(0), 0x2u);
    EXPECT_EQ(m_drive.GetFaultTexts().size(), 0u);
}

// A binary image states slot 0: in another slot it is refused, the model
// object stays there unloaded, and the next load reuses the region reserved
// for the refused one.
TEST_F(TfLoaderBuildTest, AnImageInAnotherSlotIsRefusedAndItsRegionReused)
{
    EXPECT_EQ(Load(MakeImage(4), 5), 1);
    EXPECT_TRUE(m_log.Contains("Model's slot [0] is different from expected [5]"));
    ASSERT_TRUE(m_drive.Model(5));
    EXPECT_EQ(Model(5).m_loaded, 0);
    EXPECT_EQ(m_loader.GetLoadedModelCount(), 0u);
    const std::uint32_t reserved = m_loader.GetModelRecord(0).body.regionStart;

    ASSERT_EQ(Load(MakeImage(2), 0), 0);
    EXPECT_EQ(m_loader.GetModelRecord(0).body.regionStart, reserved);
    EXPECT_EQ(m_loader.GetLoadedModelCount(), 1u);
}

TEST_F(TfLoaderBuildTest, LoadsFiveHundredTwelveExecutableBlocks)
{
    ASSERT_EQ(Load(MakeImage(Tessaform::CTessaformModelInfo::MAX_BLOCKS), 0), 0);
    EXPECT_EQ(Model(0).m_built_block_count, 512);
    EXPECT_EQ(Model(0).m_block_names[511], "B511");
}

TEST_F(TfLoaderBuildTest, RefusesAFiveHundredThirteenthExecutableBlock)
{
    EXPECT_EQ(Load(MakeImage(Tessaform::CTessaformModelInfo::MAX_BLOCKS + 1), 0), 32);
    EXPECT_TRUE(m_log.Contains("# block_count [513] > Maximum [512]"));
    EXPECT_EQ(Model(0).m_loaded, 0);
}

TEST(TfLoaderBuildNamesTest, RepeatedAndEmptyBlockNamesFailTheBuild)
{
    const struct
    {
        const char* name;
        EStatus status;
    } cases[] = {{"B0", 275}, {"", 86}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.status);
        ScopedLogCapture log;
        CTessaformDrive drive;
        TfLoader loader;
        loader.SetUp(drive);
        std::vector<std::uint8_t> bytes = MakeImage(3);
        std::memcpy(Record(bytes, 2) + ModelBlockRecord::NAME_OFFSET, entry.name, std::strlen(entry.name) + 1);
        MemoryFile file(std::move(bytes));
        EXPECT_EQ(loader.LoadModel(file, 0), entry.status);
        EXPECT_EQ(drive.Model(0)->m_loaded, 0);
        EXPECT_EQ(loader.GetLoadedModelCount(), 0u);
    }
}

TEST_F(TfLoaderBuildTest, KeepsOnlyTheSubSampleCodesThatNameARate)
{
    std::vector<std::uint8_t> bytes = MakeImage(2);
    WriteU32(Record(bytes, 0) + ModelBlockRecord::SUB_SAMPLE_OFFSET, 0x25);
    WriteU32(Record(bytes, 1) + ModelBlockRecord::SUB_SAMPLE_OFFSET, 0x23);
    ASSERT_EQ(Load(bytes, 0), 0);
    ASSERT_NE(Model(0).FindBlock("B0"), nullptr);
    EXPECT_EQ(Model(0).FindBlock("B0")->SubSample, 5);
    EXPECT_EQ(Model(0).FindBlock("B1")->SubSample, 0);
    EXPECT_EQ(TfLoader::ExecEntry(m_loader.GetModelRecord(0), 0)->code & 0xFFFF, 0x25u);
}

// A model larger than the memory left is refused; its record stays free for
// the next model.
TEST_F(TfLoaderBuildTest, AModelLargerThanTheMemoryLeftAnswers32)
{
    std::vector<std::uint8_t> bytes = MakeImage(2);
    WriteU32(Record(bytes, 1) + ModelBlockRecord::STATE_BYTES_OFFSET, 0xFFFFFFF0U);
    EXPECT_EQ(Load(bytes, 0), 32);
    EXPECT_TRUE(m_log.Contains("Memory needed: ["));
    EXPECT_EQ(m_loader.GetLoadedModelCount(), 0u);

    ASSERT_EQ(Load(MakeImage(2), 0), 0);
    EXPECT_EQ(m_loader.GetLoadedModelCount(), 1u);
    EXPECT_EQ(Model(0).m_loader_record, &m_loader.GetModelRecord(0));
}

// The model-information record compares the model's library version with the
// firmware's; a binary image never sets it, so it keeps the unset version,
// which is newer than any library: the fault is listed and the model loads.
TEST_F(TfLoaderBuildTest, ANewerLibraryVersionIsAFaultOnEveryAxisButTheModelLoads)
{
    std::vector<std::uint8_t> bytes = MakeImage(2);
    WriteI16(Record(bytes, 1) + ModelBlockRecord::TYPE_OFFSET, 92);
    ASSERT_EQ(Load(bytes, 0), 0);
    EXPECT_EQ(Model(0).m_built_block_count, 1);
    EXPECT_EQ(m_drive.GetFaultTexts(),
              (std::vector<std::string>{"Firmware supports Tessaform Library Version# 3.003 Model 0 uses Library "
                                        "Version# 99999999. Please update firmware, or delete this model."}));
    for (std::size_t axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(m_drive.GetFaultBits(axis), 0x2u);
    }
    EXPECT_EQ(Model(0).m_loaded, 1);
}

// Table words of a binary image would name tables the drive never made: the
// block's copy starts without them.
TEST_F(TfLoaderBuildTest, TableWordsOfABinaryImageAreNotTakenFromTheFile)
{
    std::vector<std::uint8_t> bytes = MakeImage(1);
    WriteI16(Record(bytes, 0) + ModelBlockRecord::TYPE_OFFSET, 39);
    WriteU32(Record(bytes, 0) + ModelBlockRecord::PARAMETER_BYTES_OFFSET, 80);
    WriteU32(Record(bytes, 0) + ModelBlockRecord::PARAMETERS_OFFSET + 60, 0x11111111U);
    WriteU32(Record(bytes, 0) + ModelBlockRecord::PARAMETERS_OFFSET + 64, 0xDEADBEEFU);
    ASSERT_EQ(Load(bytes, 0), 0);
    const std::uint8_t* parameters = Model(0).GetBlockParameters(0);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(ReadU32(parameters + 60), 0x11111111U);
    EXPECT_EQ(ReadU32(parameters + 64), 0u);
}

TEST(TfLoaderLimitTest, AtMostNineModelsAreLoaded)
{
    ScopedLogCapture log;
    CTessaformDrive drive;
    TfLoader loader;
    loader.SetUp(drive);
    for (int i = 0; i < 9; ++i) {
        MemoryFile file(MakeImage(1));
        ASSERT_EQ(loader.LoadModel(file, 0), 0);
    }
    MemoryFile file(MakeImage(1));
    EXPECT_THROW((void)loader.LoadModel(file, 0), AssertException);
}

// The slot's fieldbus table holds the entries of all its mapping blocks; a
// second mapping block does not enter them again against themselves.
TEST_F(TfLoaderBuildTest, AModelWithTwoFieldbusMappingBlocksEntersItsTableOnce)
{
    std::vector<std::uint8_t> bytes = MakeImage(3);
    WriteI16(Record(bytes, 1) + ModelBlockRecord::TYPE_OFFSET, 134);
    WriteI16(Record(bytes, 2) + ModelBlockRecord::TYPE_OFFSET, 134);
    m_drive.Model(5) = std::make_shared<Tessaform::CModel>(5, &m_drive);
    m_drive.AddFieldbusTableEntry(5, {"A", "Read/Write", "5"});
    m_drive.AddFieldbusTableEntry(5, {"B", "Cyclic Read", "6"});
    ASSERT_EQ(m_loader.BuildModel(ModelImage(bytes.data(), bytes.size()), 5), 0);
    EXPECT_EQ(Model(5).m_built_block_count, 1);
    EXPECT_TRUE(m_drive.GetFaultTexts().empty()) << m_drive.GetFaultTexts().front();
    ASSERT_EQ(m_drive.GetFieldbusEntries().size(), 2u);
    EXPECT_EQ(m_drive.GetFieldbusEntries().at(6).keyword, "B");
}

// A model package read through the loader may hold lines up to the package
// reader's line buffer (2047 characters and the line end): a block written
// on one long line loads with the rest of the model.
TEST_F(TfLoaderBuildTest, APackageWithALongLineLoads)
{
    std::string gain = "<Block BlockType=\"Reference\" Name=\"LongGain\" SID=\"2\"><P Name=\"Tag\">GAIN</P>"
                       "<P Name=\"Ports\">[0, 1]</P><InstanceData>";
    for (const char* name : {"SubSample", "Order", "K", "KeywordName", "UnitsCode", "isNV", "isRecordable", "isRO",
                             "isUnlisted", "isInteger", "isTuningParam", "OutKeywordName", "OutKeywordUnitsIndex",
                             "isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger"}) {
        gain += std::string("<P Name=\"") + name + "\">0</P>";
    }
    gain += "</InstanceData></Block>";
    struct SCase
    {
        std::size_t line;  // with its line end
        EStatus status;
    };
    for (const SCase c : {SCase{1500, 0}, SCase{2047, 0}, SCase{2048, CmdStatus::MdlParseFailed}}) {
        SCOPED_TRACE(c.line);
        ASSERT_LT(gain.size() + 1, c.line);
        const std::string text =
            "# block model package\nModel {\n  Version 10.4\n}\n__MWOPC_PACKAGE_BEGIN__ R2021b\n"
            "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n<System>\n"
            "<Block BlockType=\"Reference\" Name=\"Info\" SID=\"1\"><P Name=\"Tag\">MODELINFO</P>"
            "<P Name=\"Ports\">[]</P><InstanceData><P Name=\"ModelName\">Long</P><P Name=\"ModelVersion\">1.0</P>"
            "<P Name=\"ModelSlotNumber\">5</P><P Name=\"LibVersionNumber\">3.003</P>"
            "<P Name=\"LibRevisionNumber\">0</P></InstanceData></Block>\n" +
            gain + std::string(c.line - gain.size() - 1, ' ') + "\n</System>\n__MWOPC_PACKAGE_END__\n";
        ASSERT_EQ(Load(std::vector<std::uint8_t>(text.begin(), text.end()), 5), c.status);
        if (c.status == 0) {
            EXPECT_EQ(Model(5).m_loaded, 1);
            EXPECT_EQ(Model(5).m_name, "Long");
            EXPECT_NE(std::find(Model(5).m_block_names.begin(), Model(5).m_block_names.end(), "LongGain"),
                      Model(5).m_block_names.end());
        }
    }
}

// An output block takes its axis from its keyword name, "AXIS", one digit
// and a period; a block whose name has another form is left out of the
// model, which loads without it.
TEST_F(TfLoaderBuildTest, AnOutputBlockWhoseKeywordNameSelectsNoAxisIsLeftOut)
{
    const auto block = [](int sid, const std::string& name, const std::string& tag, const std::string& ports,
                          const std::vector<std::pair<std::string, std::string>>& instance) {
        std::string text = "<Block BlockType=\"Reference\" Name=\"" + name + "\" SID=\"" + std::to_string(sid) +
                           "\"><P Name=\"Tag\">" + tag + "</P><P Name=\"Ports\">" + ports +
                           "</P><InstanceData><P Name=\"SubSample\">0</P><P Name=\"Order\">-1</P>";
        for (const auto& [parameter, value] : instance) {
            text += "<P Name=\"" + parameter + "\">" + value + "</P>";
        }
        return text + "</InstanceData></Block>\n";
    };
    // Every flag of a keyword group is given, as the XML form requires.
    const std::vector<std::pair<std::string, std::string>> out_flags = {
        {"isOutNV", "0"}, {"isOutRec", "0"}, {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "0"}};
    const auto command = [&block, &out_flags](int sid, const std::string& name, const std::string& keyword) {
        std::vector<std::pair<std::string, std::string>> instance = {{"OutKeywordName", keyword},
                                                                     {"OutKeywordUnitsIndex", "0"}};
        instance.insert(instance.end(), out_flags.begin(), out_flags.end());
        return block(sid, name, "VL.CMD", "[1, 0]", instance);
    };
    std::vector<std::pair<std::string, std::string>> gain_parameters = {
        {"K", "1"},          {"KeywordName", "0"}, {"UnitsCode", "0"},     {"isNV", "0"},
        {"isRecordable", "0"}, {"isRO", "0"},      {"isUnlisted", "0"},    {"isInteger", "0"},
        {"isTuningParam", "0"}, {"OutKeywordName", "0"}, {"OutKeywordUnitsIndex", "0"}};
    gain_parameters.insert(gain_parameters.end(), out_flags.begin(), out_flags.end());
    const std::string gain = block(2, "Source", "GAIN", "[0, 1]", gain_parameters);
    const std::string text =
        "# block model package\nModel {\n  Version 10.4\n}\n__MWOPC_PACKAGE_BEGIN__ R2021b\n"
        "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n<System>\n"
        "<Block BlockType=\"Reference\" Name=\"Info\" SID=\"1\"><P Name=\"Tag\">MODELINFO</P>"
        "<P Name=\"Ports\">[]</P><InstanceData><P Name=\"ModelName\">Axes</P><P Name=\"ModelVersion\">1.0</P>"
        "<P Name=\"ModelSlotNumber\">5</P><P Name=\"LibVersionNumber\">3.003</P>"
        "<P Name=\"LibRevisionNumber\">0</P></InstanceData></Block>\n" +
        gain + command(3, "Named", "axis2.VL.CMD") + command(4, "Lettered", "ABCD1.VL.CMD") +
        command(5, "TwoDigits", "AXIS12.VL.CMD") +
        "<Line><P Name=\"Src\">2#out:1</P><Branch><P Name=\"Dst\">3#in:1</P></Branch>"
        "<Branch><P Name=\"Dst\">4#in:1</P></Branch><Branch><P Name=\"Dst\">5#in:1</P></Branch></Line>\n"
        "</System>\n__MWOPC_PACKAGE_END__\n";
    ASSERT_EQ(Load(std::vector<std::uint8_t>(text.begin(), text.end()), 5), 0);
    Tessaform::CModel& model = Model(5);
    EXPECT_EQ(model.m_loaded, 1);
    EXPECT_TRUE(m_drive.GetFaultTexts().empty()) << m_drive.GetFaultTexts().front();
    EXPECT_EQ(m_log.Count("Block type (73) failed to parse correctly from MDL XML."), 2u);
    const std::vector<std::string> names(model.m_block_names.begin(),
                                         model.m_block_names.begin() + model.m_built_block_count);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Lettered"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "TwoDigits"), 0);
    const auto named = std::find(names.begin(), names.end(), "Named");
    ASSERT_NE(named, names.end());
    EXPECT_EQ(ReadI32(model.GetBlockParameters(static_cast<std::size_t>(named - names.begin())) + 4), 2);
}

namespace {

class OneAxis : public CAxisManager
{
public:
    std::uint8_t GetAxisCount() const override { return 1; }
};

}  // namespace

// Registration sets each loaded model's active flag to its state keyword's
// default and hands the axis its current-loop offset keyword.
TEST_F(TfLoaderBuildTest, RegisteringTheModelKeywordsSetsTheDefaultStatesAndTheOffsetKeyword)
{
    for (const std::uint8_t slot : {1, 5}) {
        m_drive.Model(slot) = std::make_shared<Tessaform::CModel>(slot, &m_drive);
        m_drive.Model(slot)->m_active = slot == 5 ? 1 : 0;
    }
    CCommandList list;
    std::int32_t offset = 0;
    auto* offset_keyword = new CReadOnlyCommand<std::int32_t>(
        TfLoader::ID_CURRENT_OFFSET, "AXIS#.IL.OFFSET", 1, 0, 0, 0, 1,
        std::make_shared<CGetCmdDataDirect<std::int32_t>>(&offset));
    list.RegisterCommand(offset_keyword);
    OneAxis axes;
    m_loader.RegisterCommands(list, {nullptr, 1, axes.GetAxisCount()});
    EXPECT_EQ(Model(1).m_active, 1);
    EXPECT_EQ(Model(5).m_active, 0);
    EXPECT_EQ(m_drive.GetAxisSignals(0).currentOffsetKeyword, offset_keyword);
    EXPECT_EQ(m_drive.GetAxisSignals(1).currentOffsetKeyword, nullptr);
    // Without a flash no model file can be erased.
    EXPECT_EQ(m_loader.EraseModel(CId(5)), 255);
    EXPECT_EQ(Model(5).m_active, 0);
    EXPECT_EQ(m_loader.GetModelName(CId(10)).GetStatus(), 60);
}
