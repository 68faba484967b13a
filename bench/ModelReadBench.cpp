// Reading a 512-block model package: splitting the OPC text package, parsing
// its system parts and reading every block's header and type parameters,
// against tinyxml2 parsing the same parts alone. The last benchmark reports
// the ratio of the two in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "../testsupport/MemoryFile.h"
#include "BlockTagCodes.h"
#include "ModelImage.h"
#include "RatioMain.h"
#include "Tessaform/CModel.h"
#include "parse_blocks/CMdlXml.h"
#include "parse_blocks/CParseBlockFilter.h"

namespace {

constexpr int BLOCKS = 512;

std::string P(const std::string& name, const std::string& value)
{
    return "      <P Name=\"" + name + "\">" + value + "</P>\n";
}

std::string OutputKeyword(int i)
{
    return P("OutKeywordName", "AXIS1.OUT" + std::to_string(i)) + P("OutKeywordUnitsIndex", "0") +
           P("isOutNV", "0") + P("isOutRec", "1") + P("isOutRO", "1") + P("isOutUnlisted", "0") +
           P("isOutInteger", "0");
}

// Block i of the generated model, one of five kinds in turn.
std::string BlockText(int i)
{
    static const char* const TAGS[] = {"SUM", "BIQ", "DELAY", "ROL", "TCPOS"};
    const std::string tag = TAGS[i % 5];
    std::string instance = P("SubSample", "0") + P("Order", "-1");
    std::string ports = "[1, 1]";
    if (tag == "SUM") {
        ports = "[2, 1]";
        instance += P("k1", "1.0") + P("k2", "-1.0") + OutputKeyword(i);
    } else if (tag == "BIQ") {
        instance += P("BiquadTypeIndex", "0") + P("isTuningParam", "1") + OutputKeyword(i) +
                    P("BiquadTypeKeyword", "AXIS1.BQT" + std::to_string(i)) + P("UserBiquadType", "1") +
                    P("NumFreqKeyword", "AXIS1.NF") + P("NumFreqValue", "5000") + P("NumQKeyword", "AXIS1.NQ") +
                    P("NumQValue", "0.70710678") + P("DenFreqKeyword", "AXIS1.DF") + P("DenFreqValue", "675") +
                    P("DenQKeyword", "AXIS1.DQ") + P("DenQValue", "0.70710678");
    } else if (tag == "DELAY") {
        instance += P("MaxDelay", "10") + P("Delay", "3") + OutputKeyword(i) + P("KeywordName", "AXIS1.D") +
                    P("isNV", "0") + P("isRecordable", "0") + P("isRO", "0") + P("isUnlisted", "0") +
                    P("isInteger", "1") + P("isTuningParam", "0");
    } else if (tag == "ROL") {
        ports = "[2, 1]";
        instance += P("op", "2") + OutputKeyword(i);
    } else {
        instance += P("vekAxis", "1");
    }
    return "  <Block BlockType=\"Reference\" Name=\"" + tag + std::to_string(i) + "\" SID=\"" +
           std::to_string(i + 10) + "\">\n" + P("Ports", ports) + P("Tag", tag) + "    <InstanceData>\n" +
           instance + "    </InstanceData>\n  </Block>\n";
}

std::string PackageText()
{
    std::string text = "# Generated OPC Text Package\nModel {\n  Version  10.4\n}\n__MWOPC_PACKAGE_BEGIN__ R2021b\n"
                       "__MWOPC_PART_BEGIN__ /[Content_Types].xml\n<?xml version=\"1.0\"?>\n<Types/>\n"
                       "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n"
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<System>\n";
    for (int i = 0; i < BLOCKS; ++i) {
        text += BlockText(i);
    }
    for (int i = 0; i + 1 < BLOCKS; i += 2) {
        text += "  <Line>\n" + P("Src", std::to_string(i + 10) + "#out:1") +
                P("Dst", std::to_string(i + 11) + "#in:1") + "  </Line>\n";
    }
    return text + "</System>\n\n__MWOPC_PACKAGE_END__\n";
}

struct Fixture
{
    std::string text = PackageText();
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(ModelImage::WORK_AREA_END, 0);
    Fixture() { BlockTagCodes::Fill(); }
};

EStatus ReadBlock(CParseBlockFilter& reader, const char* tag)
{
    if (std::strcmp(tag, "SUM") == 0) {
        return reader.ReadGains();
    }
    if (std::strcmp(tag, "BIQ") == 0) {
        return reader.ReadBiquad();
    }
    if (std::strcmp(tag, "DELAY") == 0) {
        return reader.ReadDelay();
    }
    if (std::strcmp(tag, "ROL") == 0) {
        return reader.ReadOperator(true);
    }
    return reader.ReadIntegerParameter("vekAxis");
}

// Reads the package into the image; the number of blocks read.
int ReadModel(Fixture& f)
{
    MemoryFile file(f.text);
    file.Open(IFile::ModeRead, false);
    std::vector<ModelXmlPart> parts;
    std::string version;
    if (CMdlXml::ParseModelToXmls(file, parts, version) != STATUS_SUCCESS) {
        return -1;
    }
    Tessaform::CModel model(1, nullptr);
    const ModelImage image(f.buffer.data(), f.buffer.size());
    int blocks = 0;
    for (const ModelXmlPart& part : parts) {
        tinyxml2::XMLDocument document;
        if (document.Parse(part.text.c_str(), part.text.size()) != tinyxml2::XML_SUCCESS) {
            return -1;
        }
        const tinyxml2::XMLElement* system = document.FirstChildElement("System");
        for (const tinyxml2::XMLElement* block = system->FirstChildElement("Block"); block != nullptr;
             block = block->NextSiblingElement("Block")) {
            const char* tag = "";
            for (const tinyxml2::XMLElement* p = block->FirstChildElement("P"); p != nullptr;
                 p = p->NextSiblingElement("P")) {
                if (std::strcmp(p->Attribute("Name"), "Tag") == 0) {
                    tag = p->GetText();
                }
            }
            CParseBlockFilter reader(*block, image.Record(static_cast<std::size_t>(blocks)), &model);
            if (ReadBlock(reader, tag) != STATUS_SUCCESS) {
                return -1;
            }
            ++blocks;
        }
        std::vector<LineEndPoint> destinations;
        for (const tinyxml2::XMLElement* line = system->FirstChildElement("Line"); line != nullptr;
             line = line->NextSiblingElement("Line")) {
            LineEndPoint source;
            if (CParseBlock::ReadLine(*line, source, destinations) != STATUS_SUCCESS) {
                return -1;
            }
        }
    }
    return blocks;
}

double g_read_ns = 0;
double g_read_runs = 0;
double g_xml_ns = 0;
double g_xml_runs = 0;

void BM_ReadModelPackage(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int blocks = ReadModel(f);
        g_read_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        g_read_runs += 1;
        if (blocks != BLOCKS) {
            state.SkipWithError("the generated package did not read");
            break;
        }
        benchmark::DoNotOptimize(f.buffer.data());
    }
}
BENCHMARK(BM_ReadModelPackage);

void BM_Tinyxml2PartsAlone(benchmark::State& state)
{
    Fixture f;
    MemoryFile file(f.text);
    file.Open(IFile::ModeRead, false);
    std::vector<ModelXmlPart> parts;
    std::string version;
    CMdlXml::ParseModelToXmls(file, parts, version);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const ModelXmlPart& part : parts) {
            tinyxml2::XMLDocument document;
            benchmark::DoNotOptimize(document.Parse(part.text.c_str(), part.text.size()));
        }
        g_xml_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        g_xml_runs += 1;
    }
}
BENCHMARK(BM_Tinyxml2PartsAlone);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_read_ns);
    }
    const double read = g_read_runs > 0 ? g_read_ns / g_read_runs : 0.0;
    const double xml = g_xml_runs > 0 ? g_xml_ns / g_xml_runs : 0.0;
    state.counters["read_over_tinyxml2"] = xml > 0 ? read / xml : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "read_over_tinyxml2"})
