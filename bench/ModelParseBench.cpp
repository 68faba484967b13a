// Parsing model packages into model images: the built-in loop model, and a
// generated 500-block package whose blocks each take eight inputs from
// earlier blocks (the ordering must not blow up). Each is set against
// tinyxml2 parsing the same system parts alone, in the same run; the ratio
// benchmarks report parser time over tinyxml2 time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "../testsupport/MemoryFile.h"
#include "BlockTagCodes.h"
#include "BuiltInModels.h"
#include "ModelImage.h"
#include "RatioMain.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "parse_blocks/CMdlXml.h"
#include "parse_blocks/CModelXmlParser.h"

namespace {

constexpr int GENERATED_BLOCKS = 500;
constexpr int INPUTS = 8;

std::string P(const std::string& name, const std::string& value)
{
    return "      <P Name=\"" + name + "\">" + value + "</P>\n";
}

// Eight source blocks, then SUM blocks each fed by the eight blocks before it.
std::string GeneratedPackage()
{
    std::string system = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<System>\n";
    for (int i = 0; i < GENERATED_BLOCKS; ++i) {
        const int sid = i + 1;
        const bool source = i < INPUTS;
        system += "  <Block BlockType=\"Reference\" Name=\"B" + std::to_string(sid) + "\" SID=\"" +
                  std::to_string(sid) + "\">\n" + P("Tag", source ? "TCPOS" : "SUM") +
                  P("Ports", source ? "[0, 1]" : "[8, 1]") + "    <InstanceData>\n" + P("SubSample", "0") +
                  P("Order", "-1");
        if (source) {
            system += P("vekAxis", "1");
        } else {
            for (int k = 1; k <= INPUTS; ++k) {
                system += P("k" + std::to_string(k), "1");
            }
            for (const char* name : {"OutKeywordName", "OutKeywordUnitsIndex", "isOutNV", "isOutRec", "isOutRO",
                                     "isOutUnlisted", "isOutInteger"}) {
                system += P(name, "0");
            }
        }
        system += "    </InstanceData>\n  </Block>\n";
    }
    for (int i = INPUTS; i < GENERATED_BLOCKS; ++i) {
        for (int k = 1; k <= INPUTS; ++k) {
            system += "  <Line>\n" + P("Src", std::to_string(i + 1 - k) + "#out:1") +
                      P("Dst", std::to_string(i + 1) + "#in:" + std::to_string(k)) + "  </Line>\n";
        }
    }
    system += "</System>\n";
    return "# Generated package\nModel {\n  Version 10.4\n__MWOPC_PACKAGE_BEGIN__ bench\n"
           "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n" +
           system + "__MWOPC_PACKAGE_END__\n";
}

// Mean nanoseconds of one run of each benchmark, for the ratios.
double g_loop_parse_ns = 0;
double g_loop_xml_ns = 0;
double g_generated_parse_ns = 0;
double g_generated_xml_ns = 0;

double MeanNs(std::chrono::steady_clock::duration total, const benchmark::State& state)
{
    const auto runs = static_cast<double>(state.iterations());
    return runs > 0 ? std::chrono::duration<double, std::nano>(total).count() / runs : 0.0;
}

void Parse(benchmark::State& state, const std::string& text, double& mean_ns)
{
    BlockTagCodes::Fill();
    std::vector<std::uint8_t> buffer(TfLoader::TEXT_MODEL_BYTES);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MemoryFile file(text);
        file.Open(IFile::ModeRead, false);
        Tessaform::CModel model(1, nullptr);
        const EStatus status = CModelXmlParser::ParseModel(file, ModelImage(buffer.data(), buffer.size()), &model,
                                                           TfLoader::PARSER_AXIS_LIMIT);
        total += std::chrono::steady_clock::now() - start;
        if (status != STATUS_SUCCESS) {
            state.SkipWithError("the package did not parse");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    mean_ns = MeanNs(total, state);
}

void XmlAlone(benchmark::State& state, const std::string& text, double& mean_ns)
{
    MemoryFile file(text);
    file.Open(IFile::ModeRead, false);
    std::vector<ModelXmlPart> parts;
    std::string version;
    (void)CMdlXml::ParseModelToXmls(file, parts, version);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const ModelXmlPart& part : parts) {
            tinyxml2::XMLDocument document;
            benchmark::DoNotOptimize(document.Parse(part.text.c_str(), part.text.size()));
        }
        total += std::chrono::steady_clock::now() - start;
    }
    mean_ns = MeanNs(total, state);
}

const std::string& LoopText()
{
    static const std::string text = BuiltInModels::LoopModelText(1);
    return text;
}
const std::string& GeneratedText()
{
    static const std::string text = GeneratedPackage();
    return text;
}

void BM_ParseLoopPackage(benchmark::State& state) { Parse(state, LoopText(), g_loop_parse_ns); }
BENCHMARK(BM_ParseLoopPackage);
void BM_Tinyxml2LoopParts(benchmark::State& state) { XmlAlone(state, LoopText(), g_loop_xml_ns); }
BENCHMARK(BM_Tinyxml2LoopParts);
void BM_ParseGenerated500(benchmark::State& state) { Parse(state, GeneratedText(), g_generated_parse_ns); }
BENCHMARK(BM_ParseGenerated500)->Unit(benchmark::kMillisecond);
void BM_Tinyxml2Generated500(benchmark::State& state) { XmlAlone(state, GeneratedText(), g_generated_xml_ns); }
BENCHMARK(BM_Tinyxml2Generated500)->Unit(benchmark::kMillisecond);

void BM_Ratios(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_loop_parse_ns);
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    state.counters["loop_over_tinyxml2"] = ratio(g_loop_parse_ns, g_loop_xml_ns);
    state.counters["generated500_over_tinyxml2"] = ratio(g_generated_parse_ns, g_generated_xml_ns);
}
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratios", "generated500_over_tinyxml2"}, {"BM_Ratios", "loop_over_tinyxml2"})
