#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BlockTagCodes.h"
#include "ModelImage.h"
#include "ModelDataFolder.h"
#include "ModelUtils.h"
#include "ScopedLogCapture.h"

namespace {

using ModelImageBytes::ReadF64;
using ModelImageBytes::ReadI32;

// An image buffer with room for the records and the text reader's work area.
struct ImageBuffer
{
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ModelImage::WORK_AREA_END, 0);
    ModelImage image{bytes.data(), bytes.size()};

    ImageBuffer()
    {
        ModelImageBytes::WriteI32(bytes.data() + ModelImage::SUBSYSTEM_LEVEL_OFFSET, -1);
    }
    ModelBlockRecord Add(const std::string& name, std::int32_t kind)
    {
        const std::int32_t index = image.BlockCount();
        ModelBlockRecord record = image.Record(static_cast<std::size_t>(index));
        ModelUtils::ResetBlockRecord(record);
        std::memcpy(record.Bytes() + ModelBlockRecord::NAME_OFFSET, name.c_str(), name.size() + 1);
        record.SetKind(kind);
        image.SetBlockCount(index + 1);
        return record;
    }
};

void Name(const std::string& name)
{
    std::strncpy(ModelUtils::DataFileName, name.c_str(), ModelUtils::DATA_FILE_NAME_SIZE - 1);
    ModelUtils::DataFileName[ModelUtils::DATA_FILE_NAME_SIZE - 1] = '\0';
}

}  // namespace

TEST(ModelUtilsTest, ResetRecordSetsTheDefaultsAndKeepsNameAndExtraData)
{
    std::vector<std::uint8_t> bytes(ModelBlockRecord::SIZE, 0x5A);
    std::memcpy(&bytes[ModelBlockRecord::NAME_OFFSET], "Gain1", 6);
    ModelBlockRecord record(bytes.data());
    ModelUtils::ResetBlockRecord(record);

    EXPECT_EQ(record.InputCount(), 0);
    EXPECT_EQ(record.OutputCount(), 1);
    EXPECT_EQ(record.ListSelector(), 1);
    EXPECT_EQ(record.Type(), -1);
    EXPECT_EQ(record.Kind(), 0);
    EXPECT_EQ(record.Parent(), -1);
    EXPECT_EQ(record.SubSample(), 0u);
    for (std::size_t k = 0; k < ModelBlockRecord::MAX_PORTS; ++k) {
        EXPECT_EQ(record.Source(k), -1);
        EXPECT_EQ(record.SourcePort(k), -1);
        EXPECT_EQ(record.OutputTarget(k), -1);
        EXPECT_EQ(record.OutputTargetPort(k), -1);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(record.Parameters(), record.Parameters() + 128),
              std::vector<std::uint8_t>(128, 0));
    EXPECT_STREQ(record.Name(), "Gain1");
    EXPECT_EQ(bytes[ModelBlockRecord::SID_OFFSET], 0x5A);
    EXPECT_EQ(bytes[ModelBlockRecord::FEEDBACK_SOURCE_OFFSET], 0x5A);
    EXPECT_EQ(bytes[ModelBlockRecord::EXTRA_OFFSET], 0x5A);
}

TEST(ModelUtilsTest, ImageHeaderCarriesTheVersionTexts)
{
    std::vector<std::uint8_t> bytes(ModelImage::RECORDS_OFFSET, 0xFF);
    ModelUtils::ResetImageHeader(ModelImage(bytes.data(), bytes.size()));
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[0]), "04.03");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[128]), "04.03.Trunk");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[264]), "04.03.Trunk");
    EXPECT_EQ(ReadI32(&bytes[256]), 915);
    EXPECT_EQ(ReadI32(&bytes[260]), 0x04000001);
    EXPECT_EQ(bytes[519], 0);
    EXPECT_EQ(bytes[520], 0xFF);
}

TEST(ModelUtilsTest, FindsTagsAndBlocksByNameInsideTheCurrentSubsystem)
{
    BlockTagCodes::Fill();
    std::int16_t code = 7;
    EXPECT_TRUE(FindBlockTypeCode("BIQ", code));
    EXPECT_EQ(code, 11);
    EXPECT_FALSE(FindBlockTypeCode("biq", code));
    EXPECT_EQ(code, 11);

    ImageBuffer buffer;
    buffer.Add("Gain1", 4);
    buffer.Add("Loop", 1);
    buffer.Add("Loop:Gain1", 4);
    buffer.Add("gain1", 4);
    EXPECT_EQ(ModelUtils::FindBlockByName(buffer.image, "GAIN1"), 0);
    EXPECT_EQ(ModelUtils::FindBlockByName(buffer.image, "missing"), -1);

    // Inside level 0, opened by the subsystem block 1.
    ModelImageBytes::WriteI32(buffer.bytes.data() + ModelImage::SUBSYSTEM_LEVEL_OFFSET, 0);
    ModelImageBytes::WriteI32(buffer.bytes.data() + ModelImage::LEVEL_TABLE_OFFSET, 1);
    EXPECT_EQ(ModelUtils::FindBlockByName(buffer.image, "gain1"), 2);
    // A joined name over 255 characters finds nothing.
    EXPECT_EQ(ModelUtils::FindBlockByName(buffer.image, std::string(251, 'x')), -1);
}

TEST(ModelUtilsTest, TracesThroughNestedSubsystemsToTheDrivingBlock)
{
    ImageBuffer buffer;
    buffer.Add("Src", 4);                                   // 0
    ModelBlockRecord outer = buffer.Add("Outer", 1);        // 1
    ModelBlockRecord outer_in = buffer.Add("Outer:In1", 2);  // 2
    ModelBlockRecord inner = buffer.Add("Outer:Inner", 1);  // 3
    ModelBlockRecord inner_in = buffer.Add("Outer:Inner:In1", 2);  // 4
    buffer.Add("Nothing", 0);                               // 5
    outer.SetSource(0, 0, 1);
    outer_in.SetParent(-1);
    outer_in.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, 0);
    outer_in.SetParent(1);
    inner.SetParent(1);
    inner.SetSource(0, 2, 0);
    inner_in.SetParent(3);
    inner_in.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, 0);

    std::int32_t block = -9;
    std::int32_t port = -9;
    std::int32_t budget = 64;
    EXPECT_EQ(ModelUtils::TraceSource(buffer.image, 4, 0, block, port, budget), 0);
    EXPECT_EQ(block, 0);
    EXPECT_EQ(port, 1);

    budget = 1;
    EXPECT_EQ(ModelUtils::TraceSource(buffer.image, 0, 0, block, port, budget), 279);
    // A block of no kind, a link past the records and an Inport without its
    // number count as not found.
    budget = 64;
    EXPECT_NE(ModelUtils::TraceSource(buffer.image, 5, 0, block, port, budget), 0);
    budget = 64;
    EXPECT_NE(ModelUtils::TraceSource(buffer.image, 600, 0, block, port, budget), 0);
    inner_in.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, -1);
    budget = 64;
    EXPECT_EQ(ModelUtils::TraceSource(buffer.image, 4, 0, block, port, budget), 307);
}

TEST(ModelUtilsTest, TakesQuotedTextsAndKeywordSettingsOutOfLines)
{
    char text[128];
    const std::string fits = "\"" + std::string(127, 'a') + "\"";
    EXPECT_TRUE(ModelUtils::ExtractQuotedText(text, "Name\t" + fits, sizeof text));
    EXPECT_EQ(std::strlen(text), 127u);
    EXPECT_FALSE(ModelUtils::ExtractQuotedText(text, "\"" + std::string(128, 'a') + "\"", sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(ModelUtils::ExtractQuotedText(text, "no quotes", sizeof text));
    EXPECT_STREQ(text, "");

    EXPECT_TRUE(ModelUtils::LineStartsWith(" \tBlock {", "Block {"));
    EXPECT_FALSE(ModelUtils::LineStartsWith("  block {", "Block {"));

    ScopedLogCapture log;
    std::uint8_t field[32];
    std::memset(field, 0x11, sizeof field);
    bool ok = false;
    EXPECT_EQ(ModelUtils::CopyKeywordName("keywordname", 1, 3, "abc", "KeywordName", field, ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(reinterpret_cast<const char*>(field), "abc");
    EXPECT_EQ(ModelUtils::CopyKeywordName("KeywordName", 0, 3, "abc", "KeywordName", field, ok), 2);
    const std::string long_name(32, 'k');
    EXPECT_EQ(ModelUtils::CopyKeywordName("KeywordName", 1, 32, long_name.c_str(), "KeywordName", field, ok), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field), 32), long_name);
    EXPECT_EQ(ModelUtils::CopyKeywordName("KeywordName", 1, 33, (long_name + "k").c_str(), "KeywordName", field, ok),
              0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains("Keyword Name: [KeywordName] entered on Constant block too long"));

    const ModelUtils::KeywordFlagNames flags = {"isNV", "isRec", "isRO", "isUnlisted", "isInteger", "isTuningParam"};
    std::uint8_t units = 0;
    std::uint32_t word = 0;
    ModelUtils::SetKeywordAttributes("isrec", 0, "UnitsIndex", units, flags, 1.0, word);
    ModelUtils::SetKeywordAttributes("isNV", 0, "UnitsIndex", units, flags, 0.0, word);
    ModelUtils::SetKeywordAttributes("isRO", 1, "UnitsIndex", units, flags, 1.0, word);
    ModelUtils::SetKeywordAttributes("UnitsIndex", 0, "UnitsIndex", units, flags, 3.9, word);
    EXPECT_EQ(word, 0x10u);
    EXPECT_EQ(units, 3);

    EXPECT_EQ(ModelUtils::ObserverCoefficientCount(2), 14);
    EXPECT_EQ(ModelUtils::ObserverCoefficientCount(8), 98);
}

TEST(ModelUtilsTest, ReadsTableFilesByMode)
{
    struct Case
    {
        const char* text;
        std::int32_t mode;
        EStatus status;
        std::int32_t rows;
        std::int32_t length;
    };
    const Case cases[] = {
        {"1 2 3\n4 5 6\n", 0, 0, 2, 3},
        {"1 2 3\n4 5 6", 0, 0, 2, 3},
        {"1 2 3\n4 5\n", 0, 920, 0, 0},
        {"1 2 3\n4 5 6\n", 1, 930, 0, 0},
        {"1 2 3 4\n5 6 7 8\n9 10 11\n", 1, 0, 2, 3},
        {"1 2 3 4\n5 6 7 8\n9 10 11 12\n", 1, 899, 0, 0},
        {"1 2\n10 20\n5 6\n7 8\n", 2, 0, 2, 2},
        {"1 2\n10 20\n5 6\n", 2, 978, 0, 0},
        {"1 2\n10 20\n5 6 7\n7 8\n", 2, 950, 0, 0},
    };
    DataFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("table.txt", c.text);
        Name("table.txt");
        std::uint8_t area[128] = {};
        ModelImageBytes::WriteI32(area + 8, c.mode);
        EXPECT_EQ(ModelUtils::ReadTableFile(area), c.status);
        if (c.status == 0) {
            EXPECT_EQ(ReadI32(area + 12), c.rows);
            EXPECT_EQ(ReadI32(area + 16), c.length);
        }
    }
    folder.Write("table.txt", "1 2 3\n4 5 6\n");
    std::uint8_t area[128] = {};
    EXPECT_EQ(ModelUtils::ReadTableFile(area), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ReadF64(area + 24 + 8 * i), i + 1.0);
    }
}

TEST(ModelUtilsTest, ReadsMatrixGainFiles)
{
    DataFolder folder;
    std::uint8_t area[72] = {};
    folder.Write("gains.txt", "0.5\t1.5\t2.5\n");
    Name("gains.txt");
    ASSERT_EQ(ModelUtils::ReadMatrixGainFile(area), 0);
    EXPECT_EQ(ReadI32(area + 4), 3);
    EXPECT_EQ(ReadF64(area + 16), 1.5);

    std::memset(area, 0, sizeof area);
    ModelImageBytes::WriteF64(area + 16, 9.0);
    folder.Write("coeff.txt", "coeff[0] = 1\nCOEFF[3] = 2\nCOEFF[8] = 5\n");
    Name("coeff.txt\r");
    ASSERT_EQ(ModelUtils::ReadMatrixGainFile(area), 0);
    EXPECT_EQ(ReadI32(area + 4), 0);  // the last line's number count; its index 8 is outside the area
    EXPECT_EQ(ReadF64(area + 8), 1.0);
    EXPECT_EQ(ReadF64(area + 16), 9.0);
    EXPECT_EQ(ReadF64(area + 32), 2.0);

    folder.Write("coeff.txt", "COEFF[0] = 1\nCOEFF[3] = 2\n");
    Name("coeff.txt");
    ASSERT_EQ(ModelUtils::ReadMatrixGainFile(area), 0);
    EXPECT_EQ(ReadI32(area + 4), 4);

    // Ten numbers on a line: the eight the area holds are taken.
    folder.Write("ten.txt", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n");
    Name("ten.txt");
    std::uint8_t guarded[80] = {};
    ModelImageBytes::WriteF64(guarded + 72, -1.0);
    ASSERT_EQ(ModelUtils::ReadMatrixGainFile(guarded), 0);
    EXPECT_EQ(ReadI32(guarded + 4), 8);
    EXPECT_EQ(ReadF64(guarded + 64), 8.0);
    EXPECT_EQ(ReadF64(guarded + 72), -1.0);
}

TEST(ModelUtilsTest, DataFilesOpenOnlyInsideTheDataFolder)
{
    DataFolder folder;
    std::filesystem::create_directories(folder.Path() / "sub");
    folder.Write("sub/x.txt", "1 2\n");
    std::ofstream(folder.Path().parent_path() / "x", std::ios::binary) << "1 2\n";
    ScopedLogCapture log;
    for (const char* name : {"../x", "/etc/x", "sub/x.txt", "sub\\x.txt", "", "missing.txt"}) {
        SCOPED_TRACE(name);
        Name(name);
        std::uint8_t area[128] = {};
        EXPECT_EQ(ModelUtils::ReadTableFile(area), 821);
        EXPECT_EQ(ModelUtils::ReadMatrixGainFile(area), 487);
    }
    EXPECT_TRUE(log.Contains("File [../x] Open error"));
    EXPECT_TRUE(log.Contains("Unable to open matrix gain data file [/etc/x]"));
}
