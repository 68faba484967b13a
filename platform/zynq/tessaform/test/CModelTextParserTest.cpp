#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CTessaformDrive.h"
#include "MemoryFile.h"
#include "ModelDataFolder.h"
#include "ModelImage.h"
#include "ParsedModelFixture.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "parse_blocks/CModelTextParser.h"
#include "parse_blocks/CParseBlock.h"

namespace {

// A library block of the text form with its attribute lines.
std::string Block(const std::string& name, const std::string& tag, const std::string& ports,
                  const std::vector<std::string>& lines = {})
{
    std::string text = "    Block {\n      BlockType\tReference\n      Name\t\"" + name + "\"\n";
    if (!ports.empty()) {
        text += "      Ports\t" + ports + "\n";
    }
    text += "      Tag\t\"" + tag + "\"\n";
    for (const std::string& line : lines) {
        text += "      " + line + "\n";
    }
    return text + "    }\n";
}

std::string ModelTextParserLine(const std::string& source, const std::string& destination, int port = 1)
{
    return "    Line {\n      SrcBlock\t\"" + source + "\"\n      SrcPort\t\t1\n      DstBlock\t\"" + destination +
           "\"\n      DstPort\t\t" + std::to_string(port) + "\n    }\n";
}

std::string Model(const std::string& body)
{
    return "Model {\n  Name\t\"Test\"\n  Version\t10.2\n  System {\n    Name\t\"Test\"\n" + body + "  }\n}\n";
}

class CModelTextParserTest : public ParsedModelFixture
{
protected:
    EStatus Parse(const std::string& text)
    {
        const ModelImage image = ClearedImage();
        MemoryFile file(text);
        file.Open(IFile::ModeRead, false);
        return CModelTextParser::ParseModel(file, image, &m_drive, SLOT, 2);
    }
};

std::string Subsystem(const std::string& name, const std::string& body, const std::string& mask = "")
{
    return "    Block {\n      BlockType\tSubSystem\n      Name\t\"" + name + "\"\n" + mask + "      System {\n" + body +
           "      }\n    }\n";
}

}  // namespace

TEST_F(CModelTextParserTest, NamesBlocksInsideSubsystemsAndResolvesLinesThere)
{
    const std::string body =
        Subsystem("Action01", Block("Source", "ACTSOURCE", "[0, 1]") + Block("Task", "ACTTASK", "[1, 0]") +
                                  ModelTextParserLine("Source", "Task")) +
        Block("After", "GAIN", "[1, 1]", {"K\t\"3\""});
    ASSERT_EQ(Parse(Model(body)), 0);
    const std::int32_t task = Find("Action01:Task");
    const std::int32_t source = Find("Action01:Source");
    ASSERT_GE(task, 0);
    ASSERT_GE(source, 0);
    EXPECT_EQ(Record(static_cast<std::size_t>(task)).Source(0), source);
    EXPECT_EQ(Record(static_cast<std::size_t>(task)).SourcePort(0), 0);
    EXPECT_EQ(Record(static_cast<std::size_t>(task)).Parent(), Find("Action01"));
    // The closing brace of the subsystem dropped its level: the next block
    // is at the top level again.
    const std::int32_t after = Find("After");
    ASSERT_GE(after, 0);
    EXPECT_EQ(Record(static_cast<std::size_t>(after)).Parent(), -1);
    // The record in progress after the last block counts.
    EXPECT_EQ(Image().BlockCount(), 4);
}

TEST_F(CModelTextParserTest, AnUnknownSourceLogsAndLeavesTheInputUnconnected)
{
    const std::string body = Block("A", "GAIN", "[0, 1]") + Block("B", "GAIN", "[1, 1]") + ModelTextParserLine("A", "B") +
                             ModelTextParserLine("Nowhere", "B");
    ASSERT_EQ(Parse(Model(body)), 0);
    EXPECT_TRUE(m_log.Contains("Source block not found.\n"));
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("B"))).Source(0), -1);
}

TEST_F(CModelTextParserTest, ReadsPortsPortNumbersAndOrder)
{
    const std::string body =
        Subsystem("Sub", Block("Inner", "GAIN", "[1, 1]") +
                             "    Block {\n      BlockType\tOutport\n      Name\t\"Out\"\n      Port \"2\"\n    }\n" +
                             ModelTextParserLine("Inner", "Out")) +
        Block("Two", "SUM", "[2]", {"Order \"256\""}) + Block("Zero", "GAIN", "[1, 1]", {"Order \"0\""});
    ASSERT_EQ(Parse(Model(body)), 0);
    const ModelBlockRecord two = Record(static_cast<std::size_t>(Find("Two")));
    EXPECT_EQ(two.InputCount(), 2);
    EXPECT_EQ(two.OutputCount(), 1);
    EXPECT_EQ(two.ListSelector(), 1);
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("Zero"))).ListSelector(), 0);
    ASSERT_GE(Find("Sub:Out"), 0);
    const ModelBlockRecord out = Record(static_cast<std::size_t>(Find("Sub:Out")));
    EXPECT_EQ(out.Kind(), 3);
    EXPECT_EQ(out.PortNumber(), 1);
}

TEST_F(CModelTextParserTest, RefusesPortsAboveEightAndTooManyBlocks)
{
    EXPECT_EQ(Parse(Model(Block("Wide", "SUM", "[9, 1]"))), CModelTextParser::STATUS_FAILED);
    // A block name in a Line longer than a record holds ends the parse; one
    // of 128 characters is only not found.
    const std::string blocks = Block("A", "GAIN", "[0, 1]") + Block("B", "GAIN", "[1, 1]");
    EXPECT_EQ(Parse(Model(blocks + ModelTextParserLine(std::string(128, 'x'), "B"))), 0);
    EXPECT_EQ(Parse(Model(blocks + ModelTextParserLine(std::string(129, 'x'), "B"))), CModelTextParser::STATUS_FAILED);
    EXPECT_EQ(Parse(Model(blocks + ModelTextParserLine("A", std::string(129, 'x')))), CModelTextParser::STATUS_FAILED);
    std::string body;
    for (int i = 0; i < 512; ++i) {
        body += Block("G" + std::to_string(i), "GAIN", "[0, 1]");
    }
    // 511 completed blocks and the one in progress do not fit.
    EXPECT_EQ(Parse(Model(body)), CmdStatus::NvFileIncomplete);
    EXPECT_TRUE(m_log.Contains("MDL File invalid -- Too many blocks [511]"));
}

TEST_F(CModelTextParserTest, AnUnknownTagFailsTheModelAndIsReportedOnce)
{
    EXPECT_EQ(Parse(Model(Block("X", "FOO", "[1, 1]"))), CModelTextParser::STATUS_FAILED);
    EXPECT_TRUE(m_log.Contains("MDL file invalid: BlockType invalid [142] for [FOO]\r\n"));
    const auto& faults = m_drive.GetFaultTexts();
    EXPECT_EQ(std::count(faults.begin(), faults.end(), "Model 5, Block TAG: FOO, block type does not exist."), 1);
}

TEST_F(CModelTextParserTest, ReadsTheParametersOfTheTags)
{
    const std::string body =
        Block("Gain", "GAIN", "[1, 1]", {"K\t\"2.5\"", "KeywordName\t\"0\""}) +
        Block("Delay", "DELAY", "[1, 1]", {"MaxDelay\t\"10\"", "Delay\t\"12\""}) +
        Block("Obs", "OBS", "[1, 1]", {"ObsOrder\t\"3\""}) +
        Block("Cmd", "PL.CMD_S64", "[1, 0]", {"OutKeywordName\t\"AXIS2.X\""}) +
        Block("Biq", "BIQ", "[1, 1]", {"BiquadTypeIndex\t\"0\"", "NumFreqKeyword\t\"AXIS1.VL.ARZF1\""}) +
        Block("Clip", "CLIP", "[1, 1]", {"KeywordName\t\"CLIPLIMIT\"", "isRec\t\"1\"", "isRecordable\t\"0\""});
    ASSERT_EQ(Parse(Model(body)), 0);
    const ModelBlockRecord gain = Record(static_cast<std::size_t>(Find("Gain")));
    EXPECT_EQ(ModelImageBytes::ReadF64(gain.Parameters() + 8), 2.5);
    EXPECT_EQ(gain.Extra()[0], 0);
    const ModelBlockRecord delay = Record(static_cast<std::size_t>(Find("Delay")));
    EXPECT_EQ(delay.Parameters()[4], 9);
    EXPECT_EQ(delay.StateBytes(), 104u);
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("Obs"))).ParameterBytes(), 224u);
    EXPECT_EQ(ModelImageBytes::ReadI32(Record(static_cast<std::size_t>(Find("Cmd"))).Parameters() + 4), 2);
    // A biquad starts as a pass-through and keeps its keyword names where
    // the XML form puts them.
    const ModelBlockRecord biq = Record(static_cast<std::size_t>(Find("Biq")));
    EXPECT_EQ(ModelImageBytes::ReadF64(biq.Parameters() + 32), 1.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(biq.Extra() + 81), "AXIS1.VL.ARZF1");
    // The text form's CLIP marks its keyword recordable with "isRec".
    const ModelBlockRecord clip = Record(static_cast<std::size_t>(Find("Clip")));
    EXPECT_STREQ(reinterpret_cast<const char*>(clip.Extra()), "CLIPLIMIT");
    EXPECT_EQ(ModelImageBytes::ReadU32(clip.Extra() + KeywordAttributes::FLAGS_OFFSET), 0x10u);

    EXPECT_EQ(Parse(Model(Block("Cmd", "PL.CMD_S64", "[1, 0]", {"OutKeywordName\t\"PL.CMD\""}))),
              CModelTextParser::STATUS_FAILED);
}

// A keyword name longer than its 32-character field is logged and left out,
// in a keyword group as in a name parameter; the block keeps its other
// parameters and the model goes on. A name of 32 characters is stored.
TEST_F(CModelTextParserTest, AKeywordNameTooLongIsLoggedAndLeftOut)
{
    const std::string fits(32, 'K');
    const std::string too_long = "AXIS1." + std::string(27, 'N');
    const std::string body =
        Block("Gain", "GAIN", "[1, 1]", {"KeywordName\t\"" + too_long + "\"", "K\t\"2.5\"", "isNV\t\"1\""}) +
        Block("Obs", "OBS", "[1, 1]",
              {"ObserverName\t\"" + too_long + "\"", "EnableKeyword\t\"" + fits + "\"", "ObsOrder\t\"2\""}) +
        Block("After", "GAIN", "[1, 1]", {"K\t\"3\""});
    ASSERT_EQ(Parse(Model(body)), 0);
    EXPECT_EQ(m_log.Count("Keyword Name: [KeywordName] entered on Constant block too long\r\n"), 1u);
    EXPECT_EQ(m_log.Count("Keyword Name: [ObserverName] entered on Constant block too long\r\n"), 1u);
    const ModelBlockRecord gain = Record(static_cast<std::size_t>(Find("Gain")));
    EXPECT_EQ(gain.Extra()[0], 0);
    EXPECT_EQ(ModelImageBytes::ReadF64(gain.Parameters() + 8), 2.5);
    EXPECT_EQ(ModelImageBytes::ReadU32(gain.Extra() + KeywordAttributes::FLAGS_OFFSET), 0x1u);
    const ModelBlockRecord obs = Record(static_cast<std::size_t>(Find("Obs")));
    EXPECT_EQ(obs.Extra()[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(obs.Extra() + 36), 32), fits);
    EXPECT_EQ(obs.Parameters()[8], 2);
    EXPECT_EQ(ModelImageBytes::ReadF64(Record(static_cast<std::size_t>(Find("After"))).Parameters() + 8), 3.0);
}

// The lookup blocks read their tables from the data files they name, in the
// way their lookup type gives, and take their parameter bytes from the
// table's dimensions; the motion-state blocks keep their number.
TEST_F(CModelTextParserTest, ReadsLookupTablesAndMotionStateNumbers)
{
    DataFolder folder;
    folder.Write("grid.txt", "1 2\n10 20\n5 6\n7 8\n");
    folder.Write("biq.txt", "1 2 3 4\n5 6 7 8\n9 10 11\n");
    const std::string body =
        Block("Grid", "LOOKUP2D", "[1, 1]", {"LOOKUP2D_Type\t\"2\"", "LOOKUP2D_File\t\"grid\""}) +
        Block("Biq", "BIQ_LOOKUP", "[1, 1]", {"BIQ_LOOKUP_Type\t\"1\"", "Biq_lookup_file\t\"biq\""}) +
        Block("BadType", "LOOKUP2D", "[1, 1]", {"LOOKUP2D_Type\t\"5\"", "LOOKUP2D_File\t\"grid\""}) +
        Block("NoType", "BIQ_LOOKUP", "[1, 1]", {"Biq_lookup_file\t\"biq\""}) +
        Block("State", "MOTION_STATE", "[0, 1]", {"MSNumber\t\"1\""}) +
        Block("Move", "MOVE", "[6, 1]", {"MSNumber\t\"2\""});
    ASSERT_EQ(Parse(Model(body)), 0);

    const ModelBlockRecord grid = Record(static_cast<std::size_t>(Find("Grid")));
    EXPECT_EQ(ModelImageBytes::ReadI32(grid.Parameters() + 12), 2);
    EXPECT_EQ(ModelImageBytes::ReadI32(grid.Parameters() + 16), 2);
    EXPECT_EQ(ModelImageBytes::ReadF64(grid.Parameters() + 24 + 8 * 7), 8.0);
    EXPECT_EQ(grid.ParameterBytes(), 3u * 3u * 8u + 32u);
    const ModelBlockRecord biq = Record(static_cast<std::size_t>(Find("Biq")));
    EXPECT_EQ(ModelImageBytes::ReadF64(biq.Parameters() + 24), 1.0);
    EXPECT_EQ(biq.ParameterBytes(), 2u * 3u * 8u + 64u);

    // A lookup without a usable type reads no table.
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("BadType"))).ParameterBytes(), 0u);
    EXPECT_TRUE(m_log.Contains("Lookup2D_File: Invalid Lookup Type, BlockNumber = " + std::to_string(Find("BadType"))));
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("NoType"))).ParameterBytes(), 24u);
    EXPECT_TRUE(m_log.Contains("No BIQ Lookup type, BlockNumber = " + std::to_string(Find("NoType"))));

    EXPECT_EQ(ModelImageBytes::ReadI32(Record(static_cast<std::size_t>(Find("State"))).Parameters()), 1);
    EXPECT_EQ(ModelImageBytes::ReadI32(Record(static_cast<std::size_t>(Find("Move"))).Parameters() + 24), 2);

    // A table file that cannot be read fails the model.
    EXPECT_EQ(Parse(Model(Block("Grid", "LOOKUP2D", "[1, 1]",
                                {"LOOKUP2D_Type\t\"0\"", "LOOKUP2D_File\t\"missing\""}))),
              CModelTextParser::STATUS_FAILED);
    EXPECT_TRUE(m_log.Contains("File [missing.txt] Open error"));
}

TEST_F(CModelTextParserTest, TheLoaderTakesANewerLibraryAndReportsIt)
{
    const std::string body =
        Block("Gain", "GAIN", "[0, 1]", {"K\t\"1\""}) +
        Block("Info", "MODELINFO", "",
              {"ModelName\t\"VRX7TTest\"", "ModelVersion\t\"1.0\"", "ModelSlotNumber\t\"5\"",
               "LibVersionNumber\t\"3.004\"", "LibRevisionNumber\t\"0\""});
    m_loader.SetUp(m_drive);
    MemoryFile file(Model(body));
    EXPECT_EQ(m_loader.LoadModel(file, 5), 0);
    const auto& faults = m_drive.GetFaultTexts();
    EXPECT_NE(std::find(faults.begin(), faults.end(),
                        "Firmware supports Tessaform Library Version# 3.003 Model 5 uses Library Version# 3.004. "
                        "Please update firmware, or delete this model."),
              faults.end());
}

TEST_F(CModelTextParserTest, HandsTheFieldbusTableToTheDriveAndChecksListsAndEnumerations)
{
    const std::string body =
        Block("Map", "FIELDBUSMAPPING", "",
              {"FieldbusTable\t\"{'AXIS1.VL.KP' 'RW' '0x10'; 'AXIS1.PL.KP', 'RO', '0x14'\"",
               "\"  'AXIS1.IL.KP' 'RW' '0x18' }\""}) +
        Block("List", "MODEL_LIST", "", {"vekModelList\t\"7\""}) +
        Block("Src", "ACTSOURCE", "[0, 1]", {"SourceTypeEnum\t\"218\"", "SourceId\t\"4\""});
    ASSERT_EQ(Parse(Model(body)), 0);
    const auto& table = m_drive.GetFieldbusTable(SLOT);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].keyword, "AXIS1.PL.KP");
    EXPECT_EQ(table[1].access, "RO");
    EXPECT_EQ(table[2].offset, "0x18");
    EXPECT_TRUE(m_log.Contains("Bad axis value [7]"));
    EXPECT_EQ(Image().ModelListEntry(0), 7);
    EXPECT_TRUE(m_log.Contains("Bad Source Type: 218\n"));
    const ModelBlockRecord source = Record(static_cast<std::size_t>(Find("Src")));
    EXPECT_EQ(source.Parameters()[offsetof(Tessaform::SActSourceParameters, kind)], 0);
    EXPECT_EQ(ModelImageBytes::ReadI32(source.Parameters() + offsetof(Tessaform::SActSourceParameters, id)), 4);
}
