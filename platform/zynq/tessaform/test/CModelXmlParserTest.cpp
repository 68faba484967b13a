#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CTessaformDrive.h"
#include "ModelImage.h"
#include "ParsedModelFixture.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "parse_blocks/CModelXmlParser.h"

namespace {

// A GAIN block of the XML form with every parameter it requires.
std::string Gain(int sid, const std::string& ports, const std::string& tag = "GAIN")
{
    std::string text = "<Block BlockType=\"Reference\" Name=\"G" + std::to_string(sid) + "\" SID=\"" +
                       std::to_string(sid) + "\"><P Name=\"Tag\">" + tag + "</P><P Name=\"Ports\">" + ports +
                       "</P><InstanceData>";
    for (const char* name : {"SubSample", "Order", "K", "KeywordName", "UnitsCode", "isNV", "isRecordable", "isRO",
                             "isUnlisted", "isInteger", "isTuningParam", "OutKeywordName", "OutKeywordUnitsIndex",
                             "isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger"}) {
        text += std::string("<P Name=\"") + name + "\">0</P>";
    }
    return text + "</InstanceData></Block>\n";
}

std::string Info(int sid)
{
    return "<Block BlockType=\"Reference\" Name=\"Info\" SID=\"" + std::to_string(sid) +
           "\"><P Name=\"Tag\">MODELINFO</P><P Name=\"Ports\">[]</P><InstanceData><P Name=\"ModelName\">M</P>"
           "<P Name=\"ModelVersion\">1.0</P><P Name=\"ModelSlotNumber\">5</P><P Name=\"LibVersionNumber\">3.003</P>"
           "<P Name=\"LibRevisionNumber\">0</P></InstanceData></Block>\n";
}

std::string ModelXmlParserLine(int source, const std::vector<int>& destinations, int port = 1)
{
    std::string text = "<Line><P Name=\"Src\">" + std::to_string(source) + "#out:1</P>";
    if (destinations.size() == 1) {
        return text + "<P Name=\"Dst\">" + std::to_string(destinations[0]) + "#in:" + std::to_string(port) +
               "</P></Line>\n";
    }
    for (const int d : destinations) {
        text += "<Branch><P Name=\"Dst\">" + std::to_string(d) + "#in:1</P></Branch>";
    }
    return text + "</Line>\n";
}

class CModelXmlParserTest : public ParsedModelFixture
{
protected:
    EStatus Parse(const std::vector<ModelXmlPart>& parts)
    {
        return CModelXmlParser::ParseParts(parts, ClearedImage(), m_drive.Model(SLOT).get(), TfLoader::PARSER_AXIS_LIMIT);
    }
    EStatus ParseRoot(const std::string& content)
    {
        return Parse({{"root", "/simulink/systems/system_root.xml", "<System>\n" + content + "</System>\n"}});
    }
};

}  // namespace

TEST_F(CModelXmlParserTest, APackageWithoutRootSystemIsRefused)
{
    EXPECT_EQ(Parse({{"7", "/simulink/systems/system_7.xml", "<System>\n" + Gain(1, "[0, 1]") + "</System>\n"}}),
              CmdStatus::MdlParseFailed);
    EXPECT_TRUE(m_log.Contains("MDL: Failed to find subsystem."));
    EXPECT_EQ(ParseRoot(""), 0);
    EXPECT_EQ(Parse({{"root", "r", "<System"}}), CModelXmlParser::STATUS_NOT_XML);
}

TEST_F(CModelXmlParserTest, LeavesOutBlocksWithUnknownTagsAndLoadsTheRest)
{
    ASSERT_EQ(ParseRoot(Gain(1, "[0, 1]") + Gain(2, "[1, 1]", "NOSUCHTAG") + Gain(3, "[1, 1]") + ModelXmlParserLine(1, {3})), 0);
    EXPECT_EQ(Image().BlockCount(), 2);
    EXPECT_EQ(Find("G2"), -1);
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("G3"))).Source(0), Find("G1"));
}

TEST_F(CModelXmlParserTest, CountsConnectionsAboveThePortsAndKeepsTheLastBranch)
{
    ASSERT_EQ(ParseRoot(Gain(1, "[0, 1]") + Gain(2, "[0, 1]") + Gain(3, "[0, 1]") + Gain(4, "[2, 1]") +
                        Gain(5, "[1, 1]") + Gain(6, "[1, 1]") + ModelXmlParserLine(1, {4}, 1) + ModelXmlParserLine(2, {4}, 2) + ModelXmlParserLine(3, {4}, 3) +
                        ModelXmlParserLine(4, {5, 6})),
              0);
    const ModelBlockRecord sum = Record(static_cast<std::size_t>(Find("G4")));
    EXPECT_EQ(sum.InputCount(), 3);
    EXPECT_EQ(sum.OutputCount(), 2);
    EXPECT_EQ(sum.OutputTarget(0), Find("G6"));
    // Every block stands after its sources.
    EXPECT_LT(Find("G1"), Find("G4"));
    EXPECT_LT(Find("G4"), Find("G5"));
}

TEST_F(CModelXmlParserTest, ModelDescribingBlocksEndLastAndFillTheModel)
{
    const std::string list =
        "<Block BlockType=\"Reference\" Name=\"List\" SID=\"2\"><P Name=\"Tag\">MODEL_LIST</P><P Name=\"Ports\">[]</P>"
        "<InstanceData><P Name=\"vekModelList\">2</P></InstanceData></Block>\n";
    ASSERT_EQ(ParseRoot(Info(1) + list + Gain(3, "[0, 1]") + Gain(4, "[1, 1]") + ModelXmlParserLine(3, {4})), 0);
    EXPECT_EQ(Image().BlockCount(), 4);
    EXPECT_TRUE(Record(2).Type() == 92 || Record(2).Type() == 65);
    EXPECT_TRUE(Record(3).Type() == 92 || Record(3).Type() == 65);
    EXPECT_EQ(m_drive.Model(5)->m_default_axis, 2);
    EXPECT_EQ(m_drive.Model(5)->m_name, "M");
    EXPECT_EQ(Image().ModelListEntry(0), 2);
}

TEST_F(CModelXmlParserTest, MergesASubsystemThroughItsPorts)
{
    const std::string root = "<System>\n" + Gain(1, "[0, 1]") +
                             "<Block BlockType=\"SubSystem\" Name=\"Sub\" SID=\"2\"><P Name=\"Ports\">[1, 1]</P>"
                             "<System Ref=\"system_2\"/></Block>\n" +
                             Gain(3, "[1, 1]") +
                             "<Line><P Name=\"Src\">1#out:1</P><P Name=\"Dst\">2#in:1</P></Line>\n"
                             "<Line><P Name=\"Src\">2#out:1</P><P Name=\"Dst\">3#in:1</P></Line>\n</System>\n";
    const std::string sub = "<System>\n<Block BlockType=\"Inport\" SID=\"10\"/>\n" + Gain(11, "[1, 1]") +
                            "<Block BlockType=\"Outport\" SID=\"12\"><P Name=\"Port\">1</P></Block>\n"
                            "<Line><P Name=\"Src\">10#out:1</P><P Name=\"Dst\">11#in:1</P></Line>\n"
                            "<Line><P Name=\"Src\">11#out:1</P><P Name=\"Dst\">12#in:1</P></Line>\n</System>\n";
    ASSERT_EQ(Parse({{"root", "r", root}, {"2", "s", sub}}), 0);
    const std::int32_t inner = Find("Sub:G11");
    ASSERT_GE(inner, 0);
    EXPECT_EQ(Record(static_cast<std::size_t>(inner)).Source(0), Find("G1"));
    EXPECT_EQ(Record(static_cast<std::size_t>(Find("G3"))).Source(0), inner);
    // The Inport without a Port parameter counted as port 1.
    EXPECT_EQ(Find("Sub"), -1);
}

TEST_F(CModelXmlParserTest, RefusesCyclesAndSubsystemsWithoutSystem)
{
    // 4 is fed by the cycle 2 <-> 3 without being part of it.
    EXPECT_EQ(ParseRoot(Gain(1, "[0, 1]") + Gain(2, "[2, 1]") + Gain(3, "[1, 1]") + Gain(4, "[1, 0]") + ModelXmlParserLine(1, {2}) +
                        ModelXmlParserLine(3, {2}, 2) + ModelXmlParserLine(2, {3}) + ModelXmlParserLine(3, {4})),
              CmdStatus::MdlParseFailed);
    EXPECT_TRUE(m_log.Contains("Failed to sort tessaform blocks, possible infinite loop."));
    EXPECT_EQ(ParseRoot("<Block BlockType=\"SubSystem\" Name=\"S\" SID=\"2\"><P Name=\"Ports\">[]</P></Block>\n"),
              CmdStatus::MdlParseFailed);
    EXPECT_EQ(ParseRoot(Gain(1, "[0, 1]") + Gain(2, "[1, 1]") + ModelXmlParserLine(1, {2}, 9)), CmdStatus::MdlParseFailed);
}

TEST_F(CModelXmlParserTest, OutputBlocksTakeTheirAxisFromTheKeywordNameOrFromTheAxisParameter)
{
    const auto output = [](int sid, const std::string& instance) {
        return "<Block BlockType=\"Reference\" Name=\"O" + std::to_string(sid) + "\" SID=\"" + std::to_string(sid) +
               "\"><P Name=\"Tag\">PL.CMD</P><P Name=\"Ports\">[1, 0]</P><InstanceData><P Name=\"SubSample\">0</P>"
               "<P Name=\"Order\">-1</P>" +
               instance + "</InstanceData></Block>\n";
    };
    std::string named;
    for (const char* flag : {"OutKeywordUnitsIndex", "isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger"}) {
        named += std::string("<P Name=\"") + flag + "\">0</P>";
    }
    ASSERT_EQ(ParseRoot(Gain(1, "[0, 1]") + output(2, "<P Name=\"OutKeywordName\">AXIS2.PL.CMD</P>" + named) +
                        output(3, "<P Name=\"vekAxis\">1</P>") + ModelXmlParserLine(1, {2, 3})),
              0);
    const ModelBlockRecord by_name = Record(static_cast<std::size_t>(Find("O2")));
    EXPECT_EQ(ModelImageBytes::ReadI32(by_name.Parameters() + 4), 2);
    EXPECT_EQ(by_name.ExtraBytes(), 40);
    EXPECT_STREQ(reinterpret_cast<const char*>(by_name.Extra()), "AXIS2.PL.CMD");
    const ModelBlockRecord by_axis = Record(static_cast<std::size_t>(Find("O3")));
    EXPECT_EQ(ModelImageBytes::ReadI32(by_axis.Parameters() + 4), 1);
    EXPECT_EQ(by_axis.ExtraBytes(), 0);
}

TEST_F(CModelXmlParserTest, OperatorBlocksNeedTheirWholeOutputKeyword)
{
    const auto block = [](int sid, const std::string& tag, const std::vector<std::string>& names) {
        std::string text = "<Block BlockType=\"Reference\" Name=\"B" + std::to_string(sid) + "\" SID=\"" +
                           std::to_string(sid) + "\"><P Name=\"Tag\">" + tag +
                           "</P><P Name=\"Ports\">[1, 1]</P><InstanceData><P Name=\"SubSample\">0</P>"
                           "<P Name=\"Order\">-1</P><P Name=\"OutKeywordName\">OUT" +
                           std::to_string(sid) + "</P>";
        for (const std::string& name : names) {
            text += "<P Name=\"" + name + "\">1</P>";
        }
        return text + "</InstanceData></Block>\n";
    };
    const std::vector<std::string> flags = {"isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger"};
    std::vector<std::string> with_op = flags;
    with_op.push_back("op");
    ASSERT_EQ(ParseRoot(Gain(1, "[0, 1]") + block(2, "ROL", with_op) + block(3, "COMP", flags) +
                        ModelXmlParserLine(1, {2, 3})),
              0);
    const ModelBlockRecord rol = Record(static_cast<std::size_t>(Find("B2")));
    EXPECT_EQ(ModelImageBytes::ReadI32(rol.Parameters() + 8), 1);
    EXPECT_EQ(rol.ExtraBytes(), 36);
    EXPECT_EQ(ModelImageBytes::ReadU32(rol.Extra() + 32), 0x1Fu);

    // A missing output flag, or a rotate without its operation, leaves the block out.
    const std::vector<std::string> short_flags(flags.begin(), flags.end() - 1);
    ASSERT_EQ(ParseRoot(Gain(1, "[0, 1]") + block(2, "COMP", short_flags) + block(3, "ROL", flags)), 0);
    EXPECT_EQ(Find("B2"), -1);
    EXPECT_EQ(Find("B3"), -1);
    EXPECT_TRUE(m_log.Contains("Block type (18) failed to parse correctly from MDL XML."));
    EXPECT_TRUE(m_log.Contains("Block type (56) failed to parse correctly from MDL XML."));
}

// The observer's parameter bytes hold its matrices, whose size its order
// gives: 8 x (N x (N + 4) + 2) + 40.
TEST_F(CModelXmlParserTest, AnObserverIsSizedByItsOrder)
{
    for (const auto& [order, bytes] : std::vector<std::pair<const char*, std::int32_t>>{{"3", 224}, {"8", 824}}) {
        SCOPED_TRACE(order);
        std::string observer = "<Block BlockType=\"Reference\" Name=\"Obs\" SID=\"2\"><P Name=\"Tag\">OBS</P>"
                               "<P Name=\"Ports\">[0, 1]</P><InstanceData><P Name=\"SubSample\">0</P>"
                               "<P Name=\"Order\">-1</P><P Name=\"ObsOrder\">" +
                               std::string(order) + "</P>";
        for (const char* name : {"ObserverName", "EnableKeyword", "Enable", "BWKeyword", "ObsBandwidth", "isTuningParam"}) {
            observer += std::string("<P Name=\"") + name + "\">0</P>";
        }
        ASSERT_EQ(ParseRoot(observer + "</InstanceData></Block>\n" + Gain(3, "[1, 1]") + ModelXmlParserLine(2, {3})), 0);
        const std::int32_t index = Find("Obs");
        ASSERT_GE(index, 0);
        EXPECT_EQ(static_cast<std::int32_t>(Record(static_cast<std::size_t>(index)).ParameterBytes()), bytes);
    }
}
