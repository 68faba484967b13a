#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "BlockTagCodes.h"
#include "ModelImage.h"
#include "ModelUtils.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "parse_blocks/BlockParameters.h"
#include "parse_blocks/CParseBlock.h"
#include "parse_blocks/CParseBlockFilter.h"

namespace {

using ModelImageBytes::ReadF64;
using ModelImageBytes::ReadI32;
using ModelImageBytes::ReadU32;
using Parameters = std::vector<std::pair<std::string, std::string>>;

std::string P(const std::string& name, const std::string& value)
{
    return "<P Name=\"" + name + "\">" + value + "</P>";
}

// A Reference block of the tag with the instance parameters in this order;
// "SubSample" and "Order" lead unless the parameters give them.
std::string BlockXml(const std::string& tag, const std::string& ports, const Parameters& instance,
                     bool common = true)
{
    std::string xml = "<Block BlockType=\"Reference\" Name=\"Blk\" SID=\"12\">" + P("Ports", ports) +
                      P("Tag", tag) + "<InstanceData>";
    if (common) {
        xml += P("SubSample", "0") + P("Order", "-1");
    }
    for (const auto& [name, value] : instance) {
        xml += P(name, value);
    }
    return xml + "</InstanceData></Block>";
}

// A parsed Block element bound to a reader over a record of its own.
struct BlockXmlReader
{
    tinyxml2::XMLDocument document;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ModelBlockRecord::SIZE, 0xEE);
    Tessaform::CModel model{0, nullptr};
    std::unique_ptr<CParseBlockFilter> block;

    explicit BlockXmlReader(const std::string& xml)
    {
        BlockTagCodes::Fill();
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        block = std::make_unique<CParseBlockFilter>(*document.FirstChildElement("Block"),
                                                    ModelBlockRecord(bytes.data()), &model);
    }
    ModelBlockRecord Record() const { return block->Record(); }
    const std::uint8_t* Parameter(std::size_t offset) const { return Record().Parameters() + offset; }
    const std::uint8_t* Setup(std::size_t offset) const { return Record().Setup() + offset; }
    std::string SetupText(std::size_t offset) const { return reinterpret_cast<const char*>(Setup(offset)); }
};

Parameters OutputKeywordParameters(const std::string& name = "AXIS1.OUT")
{
    return {{"OutKeywordName", name}, {"OutKeywordUnitsIndex", "3"}, {"isOutNV", "1"}, {"isOutRec", "0"},
            {"isOutRO", "1"},         {"isOutUnlisted", "0"},       {"isOutInteger", "0"}, {"Other", "x"}};
}

Parameters Join(Parameters a, const Parameters& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(CParseBlockTest, HeaderReadsNameSidTagPortsAndTheCommonParameters)
{
    BlockXmlReader reader(BlockXml("GAIN", "[1, 1]", {}));
    ASSERT_EQ(reader.block->ReadHeader(true, true), 0);
    const ModelBlockRecord record = reader.Record();
    EXPECT_STREQ(record.Name(), "Blk");
    EXPECT_EQ(record.Sid(), 12);
    EXPECT_EQ(record.Type(), 32);
    EXPECT_EQ(record.InputCount(), 1);
    EXPECT_EQ(record.OutputCount(), 1);
    EXPECT_EQ(record.ListSelector(), 1);
    EXPECT_EQ(record.Parent(), -1);
    EXPECT_STREQ(reader.block->Element().Name(), "InstanceData");
    EXPECT_EQ(reader.Parameter(0)[0], 0);
    EXPECT_EQ(reader.Setup(0)[279], 0);
    EXPECT_EQ(reader.Setup(0)[288], 0xEE);  // the reserved word at 744 keeps its bytes
}

TEST(CParseBlockTest, HeaderChecksSubSampleOrderAndPorts)
{
    struct Case
    {
        std::string ports;
        std::string sub_sample;
        std::string order;
        EStatus status;
        std::int32_t inputs;
        std::int32_t outputs;
        std::uint8_t order_flag;
    };
    const Case cases[] = {
        {"[1, 1]", "14", "-1", 0, 1, 1, 1},
        {"[2]", "0", "0", 0, 2, 0, 0},
        {"[]", "15", "[]", 0, 0, 0, 1},
        {"[ 3 ,2]", "5", "7", 0, 3, 2, 1},
        {"[1, 1]", "3", "-1", 372, 1, 1, 1},
        {"[1, 1]", "0", "x", 3, 1, 1, 1},
        {"[9]", "0", "-1", 372, 0, 1, 1},
        {"[a]", "0", "-1", 3, 0, 1, 1},
        // An element without text reads as the empty text.
        {"[1, 1]", "", "-1", 3, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports + " " + c.sub_sample + " " + c.order);
        ScopedLogCapture log;
        BlockXmlReader reader(BlockXml("GAIN", c.ports, {{"SubSample", c.sub_sample}, {"order", c.order}}, false));
        EXPECT_EQ(reader.block->ReadHeader(true, true), c.status);
        EXPECT_EQ(reader.Record().InputCount(), c.inputs);
        EXPECT_EQ(reader.Record().OutputCount(), c.outputs);
        EXPECT_EQ(reader.Record().ListSelector(), c.order_flag);
        EXPECT_EQ(log.Contains("MDL: Failed to parse 'invalid sample mask'"), c.sub_sample == "3");
    }
}

TEST(CParseBlockTest, HeaderFailures)
{
    ScopedLogCapture log;
    {
        BlockXmlReader reader("<Block Name=\"B\" SID=\"1\">" + P("Tag", "GAIN") + P("Ports", "[1, 1]") + "</Block>");
        EXPECT_EQ(reader.block->ReadHeader(true, true), 372);
        EXPECT_TRUE(log.Contains("MDL: Failed to parse 'instance data' element."));
    }
    {
        BlockXmlReader reader(BlockXml("NO_SUCH_TAG", "[1, 1]", {}));
        EXPECT_EQ(reader.block->ReadHeader(true, true), 372);
        EXPECT_TRUE(log.Contains("MDL: Failed to parse block type: NO_SUCH_TAG"));
    }
    {
        BlockXmlReader reader("<Block Name=\"B\">" + P("Tag", "GAIN") + P("Ports", "[1, 1]") + "<InstanceData/></Block>");
        EXPECT_EQ(reader.block->ReadHeader(true, true), 372);
        EXPECT_TRUE(log.Contains("MDL: Failed to parse attribute."));
    }
    {
        // A missing parameter fails without a line of its own.
        BlockXmlReader reader(BlockXml("GAIN", "[1, 1]", {}, false));
        EXPECT_EQ(reader.block->ReadHeader(true, false), 372);
        BlockXmlReader model_info(BlockXml("MODELINFO", "[]", {}, false));
        EXPECT_EQ(model_info.block->ReadHeader(false, false), 0);
    }
}

TEST(CParseBlockTest, OutputKeywordNamesAndFlags)
{
    struct Case
    {
        Parameters parameters;
        EStatus status;
        std::string name;
        std::uint32_t flags;
    };
    const std::string forty(40, 'N');
    const Case cases[] = {
        {OutputKeywordParameters(), 0, "AXIS1.OUT", 0x03},
        {Join({{"OutKeywordName", "FIRST"}}, OutputKeywordParameters("SECOND")), 0, "FIRST", 0x03},
        {OutputKeywordParameters("0"), 0, "", 0x03},
        {OutputKeywordParameters(forty), 0, forty.substr(0, 31), 0x03},
        {{{"OutKeywordName", "K"}, {"OutKeywordUnitsIndex", "3"}, {"isOutNV", "2"}, {"isOutRec", "1"},
          {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "1"}, {"Other", "x"}},
         0, "K", 0x18},
        {{{"OutKeywordName", "K"}, {"OutKeywordUnitsIndex", "3"}, {"isOutNV", "abc"}, {"isOutRec", "0"},
          {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "0"}, {"Other", "x"}},
         372, "K", 0},
        // The empty-named tuning flag needs an element that matches nothing ahead.
        {{{"OutKeywordName", "K"}, {"OutKeywordUnitsIndex", "3"}, {"isOutNV", "0"}, {"isOutRec", "0"},
          {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "0"}},
         372, "K", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        // Without "SubSample" and "Order", which would satisfy the empty name.
        BlockXmlReader reader(BlockXml("SWITCH", "[2, 1]", c.parameters, false));
        ASSERT_EQ(reader.block->ReadHeader(false, false), 0);
        EXPECT_EQ(reader.block->ReadOutputKeyword(reader.Record().Setup()), c.status);
        EXPECT_EQ(reader.SetupText(0), c.name);
        EXPECT_EQ(ReadU32(reader.Setup(36)), c.flags);
        EXPECT_EQ(log.Contains("MDL: std::exeception: not a number"), c.status == 372 && c.flags == 0 &&
                                                                            c.parameters[2].second == "abc");
    }
}

TEST(CParseBlockTest, GainTableLengthIsTruncatedOrRaisedWithALogLine)
{
    const auto gain_table = [](const std::string& length) {
        return Parameters{{"TableLength", length},
                          {"ThresholdUnitsIndex", "5"},
                          {"TransitionModeIndex", "1"},
                          {"TransitionModeKeyword", "AXIS1.MODE"},
                          {"TransitionTime", "0.25"},
                          {"TransitionTimeKeyword", "AXIS1.TIME"},
                          {"OutKeywordName", "AXIS1.GT"},
                          {"isOutNV", "0"},
                          {"isOutRec", "1"},
                          {"isOutRO", "0"},
                          {"isOutUnlisted", "0"},
                          {"isOutInteger", "0"},
                          {"TableKeyword", "AXIS1.TABLE"},
                          {"TableUnitsIndex", "7"},
                          {"isTableNV", "1"},
                          {"isTableRec", "0"},
                          {"isTableRO", "0"},
                          {"isTableUnlisted", "0"},
                          {"isTableInteger", "0"},
                          {"Extra", "1"}};
    };
    struct Case
    {
        const char* length;
        std::int32_t stored;
        const char* line;
    };
    const Case cases[] = {{"70000", 65535, "Trucating gain table from '70000' to '65535'"},
                          {"1", 2, "Adjusting gain table minimum from '1' to '2'"},
                          {"100", 100, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ScopedLogCapture log;
        BlockXmlReader reader(BlockXml("GAINTABLE", "[2, 1]", gain_table(c.length)));
        ASSERT_EQ(reader.block->ReadGainTable(), 0);
        EXPECT_EQ(ReadI32(reader.Parameter(28)), c.stored);
        if (c.line != nullptr) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        // Two zero-filled tables of the model, referred to by handle.
        const std::uint32_t first = ReadU32(reader.Parameter(40));
        const std::uint32_t second = ReadU32(reader.Parameter(44));
        ASSERT_NE(reader.model.GetTable(first), nullptr);
        ASSERT_NE(reader.model.GetTable(second), nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(reader.model.GetTable(first)->size(), 8u * static_cast<std::size_t>(c.stored));
        EXPECT_EQ(reader.Setup(32)[0], 7);
        EXPECT_EQ(reader.Setup(33)[0], 5);
        EXPECT_EQ(ReadU32(reader.Setup(36)), 0x1u);
        EXPECT_EQ(reader.SetupText(104), "AXIS1.GT");
        EXPECT_EQ(ReadU32(reader.Setup(136)), 0x10u);
        EXPECT_EQ(ReadF64(reader.Parameter(16)), 0.25);
        EXPECT_EQ(reader.Record().ParameterBytes(), 56u);
        EXPECT_EQ(reader.Record().ExtraBytes(), 140);
        EXPECT_EQ(reader.Record().StateBytes(), 16u);
    }
}

TEST(CParseBlockTest, DelayKeepsItsDelayBelowTheMaximumAsAByte)
{
    const auto delay = [](const std::string& value) {
        return Join({{"MaxDelay", "10"}, {"Delay", value}},
                    Join(OutputKeywordParameters(), {{"KeywordName", "AXIS1.DELAY"},
                                           {"isNV", "1"},
                                           {"isRecordable", "0"},
                                           {"isRO", "0"},
                                           {"isUnlisted", "0"},
                                           {"isInteger", "1"},
                                           {"isTuningParam", "0"}}));
    };
    for (const auto& [given, kept] : {std::pair{"12", 9}, std::pair{"10", 10}, std::pair{"3", 3}}) {
        SCOPED_TRACE(given);
        BlockXmlReader reader(BlockXml("DELAY", "[1, 1]", delay(given)));
        ASSERT_EQ(reader.block->ReadDelay(), 0);
        EXPECT_EQ(ReadI32(reader.Parameter(4)), kept);
        EXPECT_EQ(reader.Record().StateBytes(), 104u);
        EXPECT_EQ(reader.SetupText(0), "AXIS1.DELAY");
        EXPECT_EQ(ReadU32(reader.Setup(32)), 0x9u);
        EXPECT_EQ(reader.SetupText(36), "AXIS1.OUT");
        EXPECT_EQ(reader.Setup(68)[0], 3);
        EXPECT_EQ(ReadU32(reader.Setup(72)), 0x3u);
    }
    // The lowest maximum wraps in 32 bits, as on the drive, without overflowing.
    Parameters lowest = delay("5");
    lowest[0].second = "-2147483648";
    BlockXmlReader reader(BlockXml("DELAY", "[1, 1]", lowest));
    ASSERT_EQ(reader.block->ReadDelay(), 0);
    EXPECT_EQ(reader.Parameter(4)[0], 0xFF);
    EXPECT_EQ(reader.Record().StateBytes(), 24u);
}

TEST(CParseBlockTest, BiquadReadsTheAttributesOfItsType)
{
    const Parameters common = {{"BiquadTypeIndex", "0"}, {"isTuningParam", "1"}, {"OutKeywordName", "AXIS1.BQ"},
                               {"OutKeywordUnitsIndex", "2"}, {"isOutNV", "0"}, {"isOutRec", "0"},
                               {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "0"}};
    BlockXmlReader reader(BlockXml("BIQ", "[1, 1]",
                           Join(common, {{"BiquadTypeKeyword", "K0"},
                                         {"UserBiquadType", "4"},
                                         {"NumFreqKeyword", "K1"},
                                         {"NumFreqValue", "5000"},
                                         {"NumQKeyword", "K2"},
                                         {"NumQValue", "0.70710678"},
                                         {"DenFreqKeyword", "K3"},
                                         {"DenFreqValue", "675"},
                                         {"DenQKeyword", "K4"},
                                         {"DenQValue", "0.70710678"}})));
    ASSERT_EQ(reader.block->ReadBiquad(), 0);
    EXPECT_EQ(ReadF64(reader.Setup(120)), 5000.0);
    EXPECT_EQ(ReadF64(reader.Setup(160)), 0.70710678);
    EXPECT_EQ(ReadF64(reader.Setup(200)), 675.0);
    EXPECT_EQ(ReadF64(reader.Setup(240)), 0.70710678);
    EXPECT_EQ(reader.SetupText(81), "K1");
    EXPECT_EQ(reader.SetupText(128), "K2");
    EXPECT_EQ(reader.SetupText(168), "K3");
    EXPECT_EQ(reader.SetupText(208), "K4");
    EXPECT_EQ(reader.Setup(80)[0], 4);
    EXPECT_EQ(ReadF64(reader.Parameter(32)), 1.0);
    EXPECT_EQ(ReadU32(reader.Setup(0)), 0x20u);
    EXPECT_EQ(reader.Record().ParameterBytes(), 104u);

    Parameters seven = common;
    seven[0].second = "7";
    BlockXmlReader other(BlockXml("BIQ", "[1, 1]", seven));
    EXPECT_EQ(other.block->ReadBiquad(), 0);
    Parameters lag = common;
    lag[0].second = "1";
    BlockXmlReader missing(BlockXml("BIQ", "[1, 1]", Join(lag, {{"LagTimeKeyword", "L"}})));
    EXPECT_EQ(missing.block->ReadBiquad(), 372);
}

TEST(CParseBlockTest, SumReadsOneGainPerInput)
{
    BlockXmlReader sum(BlockXml("SUM", "[2, 1]", Join({{"k1", "1.5"}, {"k2", "-1"}, {"k3", "x"}}, OutputKeywordParameters())));
    ASSERT_EQ(sum.block->ReadGains(), 0);
    EXPECT_EQ(ReadI32(sum.Parameter(32)), 2);
    EXPECT_EQ(ReadF64(sum.Parameter(40)), 1.5);
    EXPECT_EQ(ReadF64(sum.Parameter(48)), -1.0);
    EXPECT_EQ(ReadF64(sum.Parameter(56)), 0.0);
    EXPECT_EQ(sum.SetupText(0), "AXIS1.OUT");

    BlockXmlReader sum64(BlockXml("SUM_S64", "[2, 1]", Join({{"k1", "-9223372036854775808"}, {"k2", "3"}}, OutputKeywordParameters())));
    ASSERT_EQ(sum64.block->ReadIntegerGains(), 0);
    EXPECT_EQ(ModelImageBytes::ReadI64(sum64.Parameter(40)), INT64_MIN);
    BlockXmlReader too_big(BlockXml("SUM_S64", "[1, 1]", Join({{"k1", "9223372036854775808"}}, OutputKeywordParameters())));
    EXPECT_EQ(too_big.block->ReadIntegerGains(), 3);
}

TEST(CParseBlockTest, IntegerParametersAndOperators)
{
    BlockXmlReader axis(BlockXml("POSFB", "[1, 1]", {{"vekAxis", "2"}}));
    ASSERT_EQ(axis.block->ReadIntegerParameter("vekAxis"), 0);
    EXPECT_EQ(ReadI32(axis.Parameter(4)), 2);
    EXPECT_EQ(axis.Record().ParameterBytes(), 16u);
    BlockXmlReader wide(BlockXml("POSFB", "[1, 1]", {{"vekAxis", "2147483648"}}));
    EXPECT_EQ(wide.block->ReadIntegerParameter("vekAxis"), 3);

    BlockXmlReader rol(BlockXml("ROL", "[2, 1]", {{"op", "3"}, {"OutKeywordName", "R"}, {"isOutNV", "1"}, {"isOutRec", "0"},
                                          {"isOutRO", "0"}, {"isOutUnlisted", "0"}, {"isOutInteger", "1"}}));
    ASSERT_EQ(rol.block->ReadOperator(true), 0);
    EXPECT_EQ(ReadI32(rol.Parameter(8)), 3);
    EXPECT_EQ(rol.SetupText(0), "R");
    EXPECT_EQ(ReadU32(rol.Setup(32)), 0x9u);
    EXPECT_EQ(rol.Record().ExtraBytes(), 36);
}

namespace {

Parameters Lookup(const std::string& length, bool modulo_first)
{
    Parameters parameters = {{"TableOnKeyword", "T"},     {"TableLength", length},  {"isTuningParam", "1"},
                             {"InputMinKeyword", "MIN"},  {"InputMin", "-2"},       {"InputMaxKeyword", "MAX"},
                             {"InputMax", "2"},           {"ModuloOnKeyword", "M"}, {"ModuloKeyword", "MV"},
                             {"ModuloValue", "360"},      {"InputKeywordName", "IN"}, {"isInRec", "1"},
                             {"isInRO", "0"},             {"isInUnlisted", "0"},    {"isInInteger", "0"},
                             {"TableKeyword", "TABLE"},   {"TableUnitsIndex", "4"}, {"isTableNV", "1"},
                             {"isTableRec", "0"},         {"isTableRO", "0"},       {"isTableUnlisted", "0"},
                             {"isTableInteger", "0"},     {"A", "1"},               {"B", "1"},
                             {"C", "1"}};
    const Parameters on = {{"TableOn", "1"}};
    const Parameters modulo = {{"ModuloOn", "1"}};
    parameters = Join(modulo_first ? Join(modulo, on) : Join(on, modulo), parameters);
    return Join(parameters, OutputKeywordParameters());
}

}  // namespace

// Each kind read in the XML form gets the three sizes of its row of the
// block parameters, those of the text form; DELAY's state grows with its
// maximum delay.
TEST(CParseBlockTest, EveryKindGetsTheSizesOfItsRow)
{
    Parameters every = {{"MaxDelay", "10"}, {"TableLength", "4"}, {"BiquadTypeIndex", "4"}, {"DataType", "3"}};
    for (const char* name :
         {"Delay", "vekAxis", "EncoderNumber", "AxisNumber", "op", "Kp", "Ki", "Kd", "Ksm", "Imax", "k1", "k2",
          "KpKeywordName", "isKpNV", "isKpRec", "KiKeywordName", "isKiNV", "isKiRec", "KdKeywordName", "isKdNV",
          "isKdRec", "KsmKeywordName", "isKsmNV", "isKsmRec", "ImaxKeywordName", "isImaxNV", "isImaxRec",
          "OutKeywordName", "OutKeywordUnitsIndex", "isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger",
          "KeywordName", "isNV", "isRecordable", "isRO", "isUnlisted", "isInteger", "isTuningParam", "TableOnKeyword",
          "TableOn", "InputMinKeyword", "InputMin", "InputMaxKeyword", "InputMax", "ModuloOnKeyword", "ModuloOn",
          "ModuloKeyword", "ModuloValue", "InputKeywordName", "isInRec", "isInRO", "isInUnlisted", "isInInteger",
          "TableKeyword", "TableUnitsIndex", "isTableNV", "isTableRec", "isTableRO", "isTableUnlisted",
          "isTableInteger", "ThresholdUnitsIndex", "TransitionModeIndex", "TransitionModeKeyword", "TransitionTime",
          "TransitionTimeKeyword", "ObsOrder", "ObserverName", "EnableKeyword", "Enable", "BWKeyword",
          "ObsBandwidth"}) {
        every.emplace_back(name, "0");
    }
    for (const char* tag : {"BIQ", "DELAY", "PID_R", "SUM", "SUM_S64", "POSFB", "POSFB_S64", "FEEDBACK", "FEEDBACK_S64",
                            "CURRENT_COMMAND", "ROL", "COMP", "LOOKUP", "LOOKUP_INT", "GAINTABLE", "OBS", "TCPOS"}) {
        SCOPED_TRACE(tag);
        BlockXmlReader reader(BlockXml(tag, "[2, 1]", every));
        std::int16_t code = -1;
        ASSERT_TRUE(FindBlockTypeCode(tag, code));
        ASSERT_EQ(BlockParameters::ReadXmlBlock(*reader.document.FirstChildElement("Block"), reader.Record(), code,
                                                &reader.model, 10),
                  0);
        const BlockParameters::TagRow* row = BlockParameters::FindRow(code);
        ASSERT_NE(row, nullptr);
        const ModelBlockRecord record = reader.Record();
        EXPECT_EQ(static_cast<std::int32_t>(record.ParameterBytes()),
                  code == 50 ? 8 * 2 + 40 : row->parameterBytes);  // OBS of order 0
        EXPECT_EQ(record.ExtraBytes(), row->extraBytes);
        EXPECT_EQ(static_cast<std::int32_t>(record.StateBytes()), code == 23 ? 8 * 10 + 24 : row->stateBytes);
    }
}

TEST(CParseBlockTest, LookupTablesGetTheirTablesAndKeepBothSwitchBytes)
{
    for (const bool modulo_first : {true, false}) {
        SCOPED_TRACE(modulo_first);
        BlockXmlReader reader(BlockXml("LOOKUP", "[1, 1]", Lookup("0", modulo_first)));
        ASSERT_EQ(reader.block->ReadLookupTable(), 0);
        EXPECT_EQ(reader.Parameter(16)[0], 1);
        EXPECT_EQ(reader.Parameter(17)[0], 1);
        // Length 0 is raised to 2: a table of two values.
        EXPECT_EQ(ReadI32(reader.Parameter(20)), 2);
        const std::vector<std::uint8_t>* table = reader.model.GetTable(ReadU32(reader.Parameter(64)));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->size(), 16u);
        EXPECT_EQ(ReadF64(reader.Parameter(32)), -2.0);
        EXPECT_EQ(reader.SetupText(204), "IN");
        EXPECT_EQ(ReadU32(reader.Setup(236)), 0x10u);
        EXPECT_EQ(reader.SetupText(36), "TABLE");
        EXPECT_EQ(ReadU32(reader.Setup(72)), 0x21u);  // NV and the tuning flag merged in
        EXPECT_EQ(reader.SetupText(240), "AXIS1.OUT");
    }
    BlockXmlReader integer(BlockXml("LOOKUP_INT", "[1, 1]", Join({{"DataType", "3"}}, Lookup("2", false))));
    ASSERT_EQ(integer.block->ReadIntegerLookupTable(), 0);
    EXPECT_EQ(ModelImageBytes::ReadI64(integer.Parameter(32)), -2);
    const std::vector<std::uint8_t>* table = integer.model.GetTable(ReadU32(integer.Parameter(64)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 8u);
}

// Both lookup readers keep the length within 2 to 65535 without a log line
// and size the table by the kept length.
TEST(CParseBlockTest, LookupTableLengthIsLimitedWithoutALogLine)
{
    struct Case
    {
        const char* length;
        std::int32_t stored;
    };
    const Case cases[] = {{"-5", 2}, {"1", 2}, {"2", 2}, {"300", 300}, {"65535", 65535}, {"70000", 65535}};
    for (const bool integer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(integer ? "LOOKUP_INT " : "LOOKUP ") + c.length);
            ScopedLogCapture log;
            const Parameters params = integer ? Join({{"DataType", "3"}}, Lookup(c.length, false))
                                              : Lookup(c.length, false);
            BlockXmlReader reader(BlockXml(integer ? "LOOKUP_INT" : "LOOKUP", "[1, 1]", params));
            ASSERT_EQ(integer ? reader.block->ReadIntegerLookupTable() : reader.block->ReadLookupTable(), 0);
            EXPECT_EQ(ReadI32(reader.Parameter(20)), c.stored);
            const std::vector<std::uint8_t>* table = reader.model.GetTable(ReadU32(reader.Parameter(64)));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->size(), (integer ? 4u : 8u) * static_cast<std::size_t>(c.stored));
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});
        }
    }
}

TEST(CParseBlockTest, ModelInfoFillsTheModelInformation)
{
    BlockXmlReader reader(BlockXml("MODELINFO", "[]",
                           {{"ModelName", "Loops"},
                            {"ModelVersion", "1.2"},
                            {"ModelSlotNumber", "300"},
                            {"LibVersionNumber", "3.003"},
                            {"LibRevisionNumber", "r7"}},
                           false));
    Tessaform::CModel info(3, nullptr);
    ASSERT_EQ(reader.block->ReadModelInfo(info), 0);
    EXPECT_EQ(info.m_name, "Loops");
    EXPECT_EQ(info.m_version, "1.2");
    EXPECT_EQ(info.m_slot_number, 44);
    EXPECT_EQ(info.m_lib_version, "3.003");
    EXPECT_EQ(info.m_lib_revision, "r7");
}

TEST(CParseBlockTest, LinesYieldTheirSourceAndEveryDestination)
{
    tinyxml2::XMLDocument document;
    document.Parse(("<Line>" + P("Src", "12#out:1") + "<Branch>" + P("Dst", "13#in:1") + "</Branch><Branch>" +
                    "<Branch>" + P("Dst", "14#in:2") + "</Branch><Branch>" + P("Dst", "15#in:1") + "</Branch>" +
                    P("Dst", "99#in:1") + "</Branch></Line>" + "<Line>" + P("Src", "1#out:2") + P("Dst", "2#in:3") +
                    "</Line><Line>" + P("Src", "1#out:2") + "<Branch>" + P("Points", "[]") + "</Branch></Line>")
                       .c_str());
    const tinyxml2::XMLElement* line = document.FirstChildElement("Line");
    LineEndPoint source;
    std::vector<LineEndPoint> destinations;
    ASSERT_EQ(CParseBlock::ReadLine(*line, source, destinations), 0);
    EXPECT_EQ(source.block, 12);
    EXPECT_EQ(source.port, 1);
    ASSERT_EQ(destinations.size(), 3u);
    EXPECT_EQ(destinations[0].block, 13);
    EXPECT_EQ(destinations[1].block, 14);
    EXPECT_EQ(destinations[1].port, 2);
    EXPECT_EQ(destinations[2].block, 15);

    destinations.clear();
    line = line->NextSiblingElement("Line");
    ASSERT_EQ(CParseBlock::ReadLine(*line, source, destinations), 0);
    EXPECT_EQ(source.port, 2);
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0].port, 3);

    line = line->NextSiblingElement("Line");
    EXPECT_EQ(CParseBlock::ReadLine(*line, source, destinations), 372);
}

// An output keyword name selects its axis by "AXIS", one digit up to the
// limit and a period; any other form selects none.
TEST(CParseBlockTest, AxisNumberFromAKeywordName)
{
    struct SCase
    {
        const char* name;
        std::uint16_t limit;
        bool found;
        std::int32_t axis;
        bool too_high;
    };
    const SCase cases[] = {
        {"AXIS1.IL.COMPTABLE.OUTPUT", 10, true, 1, false},
        {"axis2.X", 10, true, 2, false},
        {"AXIS0.X", 10, true, 0, false},
        {"AXIS2.X", 1, false, -1, true},
        {"AXIS12.X", 10, false, -1, false},
        {"ABCD1.X", 10, false, -1, false},
        {"AXIS.X", 10, false, -1, false},
        {"AXISx.Y", 10, false, -1, false},
        {"AXIS1.", 10, true, 1, false},
        {"AXIS1", 10, false, -1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t axis = -1;
        bool too_high = !c.too_high;
        EXPECT_EQ(BlockParameters::AxisFromKeywordName(c.name, c.limit, axis, too_high), c.found);
        EXPECT_EQ(axis, c.axis);
        EXPECT_EQ(too_high, c.too_high);
    }
}

TEST(CParseBlockTest, ValueConversionsByParseType)
{
    BlockTagCodes::Fill();
    std::uint8_t place[8] = {};
    const auto parse = [&](std::uint8_t type, const char* text) {
        std::fill(std::begin(place), std::end(place), 0);
        return CParseBlock::ParseAttributeValue({"x", type, place, 4}, text);
    };
    EXPECT_EQ(parse(ParseType::I32, " -2147483648"), 0);
    EXPECT_EQ(ReadI32(place), INT32_MIN);
    EXPECT_EQ(parse(ParseType::I32, "2147483648"), 3);
    EXPECT_EQ(parse(ParseType::I32, "12abc"), 0);
    EXPECT_EQ(ReadI32(place), 12);
    EXPECT_EQ(parse(ParseType::I32, ""), 3);
    EXPECT_EQ(parse(ParseType::F64, "1e999"), 3);
    EXPECT_EQ(parse(ParseType::TEXT, "abcdef"), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(place), "abc");
    EXPECT_EQ(parse(ParseType::SYSTEM, " system_24 "), 0);
    EXPECT_EQ(ReadI32(place), 24);
    ScopedLogCapture log;
    EXPECT_EQ(parse(ParseType::SYSTEM, "system_x"), 372);
    EXPECT_TRUE(log.Contains("MDL: Failed to parse subsystem sid for block"));
    EXPECT_EQ(parse(ParseType::FLAG_NV, "4294967296"), 372);
    EXPECT_TRUE(log.Contains("MDL: std::exeception: out of range"));
    EXPECT_EQ(parse(ParseType::INTERNAL, "x"), 0);
    EXPECT_TRUE(log.Contains("Internal Block Type is parsed at higher layer."));
    EXPECT_EQ(parse(17, "x"), 372);
    EXPECT_TRUE(log.Contains("MDL: Unknown parse type: 17"));
}
