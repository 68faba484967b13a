#include "BuiltInModels.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "TfLoader.h"

namespace BuiltInModels {

namespace {

constexpr const char* NAME_PREFIX = "VRX7T";
constexpr const char* MODEL_VERSION = "1.0";
constexpr const char* LIBRARY_REVISION = "0";
constexpr int ACTION_ROWS = 32;

std::string Item(const std::string& indent, const std::string& name, const std::string& value)
{
    return indent + name + "\t\"" + value + "\"\n";
}

std::string ActionBlock(const std::string& name, const char* tag, const char* ports,
                        const std::vector<std::pair<std::string, std::string>>& items)
{
    const std::string in = "\t\t";
    std::string text = "\t    Block {\n";
    text += in + "BlockType\tReference\n";
    text += in + "Name\t\"" + name + "\"\n";
    text += in + "Ports\t" + ports + "\n";
    text += in + "Tag\t\"" + tag + "\"\n";
    text += in + "SubSample \"14\"\n";
    for (const auto& [key, value] : items) {
        text += Item(in, key, value);
    }
    text += "\t    }\n";
    return text;
}

std::string ActionLine(const char* source, const char* destination)
{
    return std::string("\t    Line {\n\t\tSrcBlock\t\"") + source + "\"\n\t\tSrcPort\t\t1\n\t\tDstBlock\t\"" +
           destination + "\"\n\t\tDstPort\t\t1\n\t    }\n";
}

// One P parameter element.
std::string P(const std::string& name, const std::string& value)
{
    return "      <P Name=\"" + name + "\">" + value + "</P>\n";
}

using Params = std::vector<std::pair<std::string, std::string>>;

std::string XmlBlock(int sid, const std::string& name, const std::string& tag, const std::string& ports,
                     const Params& params, bool common = true)
{
    std::string text = "  <Block BlockType=\"Reference\" Name=\"" + name + "\" SID=\"" + std::to_string(sid) + "\">\n";
    text += "    <P Name=\"Tag\">" + tag + "</P>\n";
    text += "    <P Name=\"Ports\">" + ports + "</P>\n";
    text += "    <InstanceData>\n";
    if (common) {
        text += P("SubSample", "0");
        text += P("Order", "-1");
    }
    for (const auto& [key, value] : params) {
        text += P(key, value);
    }
    text += "    </InstanceData>\n  </Block>\n";
    return text;
}

// The flags of one keyword group, each named one cleared; with `nv` the
// first (its non-volatile flag) is set, for the values a user tunes: they are
// saved, listed and loaded with the drive's parameters.
Params Flags(const std::string& stem_nv, const std::string& rec, const std::string& ro, const std::string& unlisted,
             const std::string& integer, const std::string& tuning, bool nv = false)
{
    Params flags;
    for (const std::string& name : {stem_nv, rec, ro, unlisted, integer, tuning}) {
        if (!name.empty()) {
            flags.emplace_back(name, nv && name == stem_nv ? "1" : "0");
        }
    }
    return flags;
}

void Append(Params& to, const Params& from) { to.insert(to.end(), from.begin(), from.end()); }

Params OutGroup()
{
    Params out = {{"OutKeywordName", "0"}, {"OutKeywordUnitsIndex", "0"}};
    Append(out, Flags("isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger", ""));
    return out;
}

std::string LineXml(int source, const std::vector<int>& destinations)
{
    std::string text = "  <Line>\n    <P Name=\"Src\">" + std::to_string(source) + "#out:1</P>\n";
    if (destinations.size() == 1) {
        text += "    <P Name=\"Dst\">" + std::to_string(destinations[0]) + "#in:1</P>\n";
    } else {
        for (const int destination : destinations) {
            text += "    <Branch>\n      <P Name=\"Dst\">" + std::to_string(destination) + "#in:1</P>\n    </Branch>\n";
        }
    }
    return text + "  </Line>\n";
}

}  // namespace

std::string ActionModelText(const std::string& file_name, std::uint8_t slot)
{
    std::string text = "Model {\n  Name\t\t\"" + file_name + "\"\n  Version\t10.2\n";
    text += "  System {\n    Name\t\"" + file_name + "\"\n";
    for (int row = 1; row <= ACTION_ROWS; ++row) {
        char name[32];
        std::snprintf(name, sizeof(name), "Action%02d", row);
        text += "    Block {\n\tBlockType\tSubSystem\n\tName\t\"" + std::string(name) + "\"\n\tPorts\t[]\n";
        text += "\tSystem {\n\t    Name\t\"" + std::string(name) + "\"\n";
        text += ActionBlock("Source", "ACTSOURCE", "[0, 1]", {{"SourceTypeEnum", "0"}, {"SourceId", "0"}});
        text += ActionBlock("Condition", "ACTCONDITION", "[1, 1]", {{"CondTypeEnum", "0"}, {"CondParam", "0"}});
        text += ActionBlock("Task", "ACTTASK", "[1, 0]",
                            {{"TaskTypeEnum", "0"}, {"TaskId", "0"}, {"TaskParam", "0"}});
        text += ActionLine("Source", "Condition");
        text += ActionLine("Condition", "Task");
        text += "\t}\n    }\n";
    }
    text += "    Block {\n\tBlockType\tReference\n\tName\t\"ModelInfo\"\n\tTag\t\"MODELINFO\"\n";
    text += Item("\t", "ModelName", NAME_PREFIX + file_name);
    text += Item("\t", "ModelVersion", MODEL_VERSION);
    text += Item("\t", "ModelSlotNumber", std::to_string(slot));
    text += Item("\t", "LibVersionNumber", TfLoader::TfLibraryVersion);
    text += Item("\t", "LibRevisionNumber", LIBRARY_REVISION);
    text += "    }\n  }\n}\n";
    return text;
}

std::string LoopModelText(std::uint8_t axis)
{
    const std::string a = "AXIS" + std::to_string(axis) + ".";
    const std::string axis_text = std::to_string(axis);
    std::string sub;
    int sid = 10;
    // The chain from the position command to the current command.
    std::vector<int> chain;
    // Every value a user tunes (gains, the interpolation count, the feedback
    // scale's two factors, the compensation table and its input range) is
    // non-volatile, as the filters' are; the signals are not.
    const auto gain = [&](const std::string& keyword, const std::string& k) {
        Params params = {{"K", k}, {"KeywordName", a + keyword}, {"UnitsCode", "0"}};
        Append(params, Flags("isNV", "isRecordable", "isRO", "isUnlisted", "isInteger", "isTuningParam", true));
        Append(params, OutGroup());
        sub += XmlBlock(sid, keyword, "GAIN", "[1, 1]", params);
        chain.push_back(sid++);
    };
    sub += XmlBlock(sid, "PositionCommand", "TCPOS", "[0, 1]", {{"vekAxis", axis_text}});
    chain.push_back(sid++);
    gain("PL.KP", "50");
    gain("PL.KI", "0");
    gain("PL.INTOUTMAX", "10000");
    gain("PL.FILTER.FREQ", "1000");
    gain("VL.KFB", "1");
    gain("VL.KVFF", "1");
    gain("VL.KP", "0.5");
    gain("VL.KI", "1");
    for (int n = 1; n <= 4; ++n) {
        const std::string i = std::to_string(n);
        Params params = {{"BiquadTypeIndex", "0"}, {"isTuningParam", "0"}};
        Append(params, OutGroup());
        Append(params, {{"BiquadTypeKeyword", a + "VL.ARTYPE" + i}, {"UserBiquadType", "0"},
                        {"NumFreqKeyword", a + "VL.ARZF" + i}, {"NumFreqValue", "5000"},
                        {"NumQKeyword", a + "VL.ARZQ" + i}, {"NumQValue", "0.5"},
                        {"DenFreqKeyword", a + "VL.ARPF" + i}, {"DenFreqValue", "5000"},
                        {"DenQKeyword", a + "VL.ARPQ" + i}, {"DenQValue", "0.5"}});
        sub += XmlBlock(sid, "AntiResonance" + i, "BIQ", "[1, 1]", params);
        chain.push_back(sid++);
    }
    {
        // One sample per input value: the velocity command passes without
        // steps in between (the count's keyword takes 1 to 16).
        Params params = {{"InterpolateCount", "1"}, {"InterpolateKeywordName", a + "VL.INTERPOLATORCOUNT"}};
        Append(params, Flags("isNV", "isRec", "isRO", "isUnlisted", "isInteger", "isTuningParam", true));
        Append(params, OutGroup());
        sub += XmlBlock(sid, "Interpolator", "INTERPOLATOR", "[1, 1]", params);
        chain.push_back(sid++);
    }
    {
        Params params = {{"PIN", "1"}, {"POUT", "1"}, {"PIN_KeywordName", a + "PL.KFB.PIN"},
                         {"POUT_KeywordName", a + "PL.KFB.POUT"}};
        // The two factors are 64-bit integers: their keywords say so.
        Append(params, Flags("isNV", "isRecordable", "isRO", "isUnlisted", "", "isTuningParam", true));
        params.emplace_back("isInteger", "1");
        Append(params, OutGroup());
        sub += XmlBlock(sid, "FeedbackScale", "GAIN_S64", "[1, 1]", params);
        chain.push_back(sid++);
    }
    gain("IL.KVFF", "0");
    gain("IL.KACCFF", "0");
    gain("IL.FRICTION", "0");
    gain("IL.CMDACC", "1");
    gain("IL.RATELIMITU", "1");
    {
        const std::string t = a + "IL.COMPTABLE.";
        Params params = {{"DataType", "4"},
                         {"TableOnKeyword", t + "ENABLE"},
                         {"TableOn", "0"},
                         {"TableLength", "2"},
                         {"isTuningParam", "0"},
                         {"InputMinKeyword", t + "MIN"},
                         {"InputMin", "0"},
                         {"InputMaxKeyword", t + "MAX"},
                         {"InputMax", "4294967296"},
                         {"ModuloOnKeyword", t + "MODULO"},
                         {"ModuloOn", "1"},
                         {"ModuloKeyword", t + "MODULOVALUE"},
                         {"ModuloValue", "4294967296"},
                         {"OutKeywordName", t + "OUTPUT"},
                         {"OutKeywordUnitsIndex", "0"},
                         {"InputKeywordName", t + "INPUT"},
                         {"TableKeyword", t + "DATA"},
                         {"TableUnitsIndex", "0"}};
        // The table, its input, output and range hold 64-bit integers.
        Append(params, Flags("isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "", ""));
        Append(params, Flags("", "isInRec", "isInRO", "isInUnlisted", "", ""));
        Append(params, Flags("isTableNV", "isTableRec", "isTableRO", "isTableUnlisted", "", "", true));
        Append(params, {{"isOutInteger", "1"}, {"isInInteger", "1"}, {"isTableInteger", "1"}});
        sub += XmlBlock(sid, "CompensationTable", "LOOKUP_INT", "[1, 1]", params);
        chain.push_back(sid++);
    }
    sub += XmlBlock(sid, "TorqueOutput", "OUTPUT", "[1, 0]", {{"vekAxis", axis_text}});
    chain.push_back(sid++);
    // The observer and the other axis signals the loops read.
    sub += XmlBlock(sid++, "Observer", "OBS", "[0, 1]",
                    {{"ObsOrder", "3"}, {"ObserverName", a + "OBS.KO"}, {"EnableKeyword", a + "OBS.ENABLE"},
                     {"Enable", "0"}, {"BWKeyword", a + "OBS.BW"}, {"ObsBandwidth", "100"},
                     {"isTuningParam", "0"}});
    const char* inputs[][2] = {{"PositionFeedback", "POSFB"},       {"VelocityCommand", "TCVEL"},
                               {"BodeTorque", "BODE_TORQUE"},        {"BodeVelocity", "BODE_VELOCITY"},
                               {"PositionTfOffset", "PL.TFFF_S64"},  {"FeedbackTfOffset", "PL_FB_TFOFFSET_S64"},
                               {"VelocityTfOffset", "VL_FB_TFOFFSET"}, {"CurrentTf", "IL.TFFF"}};
    for (const auto& input : inputs) {
        sub += XmlBlock(sid++, input[0], input[1], "[0, 1]", {{"vekAxis", axis_text}});
    }
    // One block for each loop signal, fed from the chain.
    const char* outputs[] = {"PL.CMD", "PL.LOOPFB", "PL.ERR", "PLINTOUT", "VL.CMD", "VL.FB", "VL.ERR", "MTVCMD",
                             "IL.FF", "VL.OPENLOOPFBINTERNAL", "VL.PIOUTINTERNAL", "IL.PREBODEEXCITATION", "VL.FF",
                             "PL.PIOUTINTERNAL", "PL.CMD_OFFSET_S64"};
    std::vector<std::vector<int>> destinations(chain.size());
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        destinations[k].push_back(chain[k + 1]);
    }
    std::size_t feeder = 0;
    for (const char* output : outputs) {
        std::string name = std::string("Signal ") + output;
        sub += XmlBlock(sid, name, output, "[1, 0]", {{"vekAxis", axis_text}});
        destinations[feeder].push_back(sid++);
        feeder = (feeder + 1) % (chain.size() - 1);
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!destinations[k].empty()) {
            sub += LineXml(chain[k], destinations[k]);
        }
    }

    const std::string name = "ModelLoopsFactory" + axis_text;
    std::string text = "# " + std::string(NAME_PREFIX) + " block model package\nModel {\n  Version 10.4\n";
    text += "__MWOPC_PACKAGE_BEGIN__ " + std::string(NAME_PREFIX) + "\n";
    text += "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n";
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<System>\n";
    text += XmlBlock(1, "ModelInfo", "MODELINFO", "[]",
                     {{"ModelName", NAME_PREFIX + name}, {"ModelVersion", MODEL_VERSION},
                      {"ModelSlotNumber", axis_text}, {"LibVersionNumber", TfLoader::TfLibraryVersion},
                      {"LibRevisionNumber", LIBRARY_REVISION}},
                     false);
    text += XmlBlock(2, "ModelList", "MODEL_LIST", "[]", {{"vekModelList", axis_text}}, false);
    text += "  <Block BlockType=\"SubSystem\" Name=\"Loops\" SID=\"3\">\n    <P Name=\"Ports\">[]</P>\n"
            "    <System Ref=\"system_3\"/>\n  </Block>\n</System>\n";
    text += "__MWOPC_PART_BEGIN__ /simulink/systems/system_3.xml\n";
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<System>\n" + sub + "</System>\n";
    text += "__MWOPC_PACKAGE_END__\n";
    return text;
}

}  // namespace BuiltInModels
