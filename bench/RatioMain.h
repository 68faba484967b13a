// The main of the benchmark programs: runs the benchmarks as BENCHMARK_MAIN
// does, with the same console table, then prints the headline ratio of every
// run as the last lines of the output, one a run:
//   ratio <run name> <counter> <value>
// so that a script can read them (grep '^ratio ').
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace RatioMain {

// The benchmark function and the counter that holds its ratio.
struct SHeadline
{
    const char* benchmark;
    const char* counter;
};

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    CRatioReporter(OutputOptions options, std::initializer_list<SHeadline> headlines)
        : benchmark::ConsoleReporter(options), m_headlines(headlines)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const SHeadline& headline : m_headlines) {
                if (run.run_name.function_name != headline.benchmark) {
                    continue;
                }
                const auto counter = run.counters.find(headline.counter);
                if (counter != run.counters.end()) {
                    char value[32];
                    std::snprintf(value, sizeof value, "%.4g", static_cast<double>(counter->second.value));
                    m_lines.push_back("ratio " + run.benchmark_name() + " " + headline.counter + " " + value);
                }
            }
        }
    }

    void PrintRatios()
    {
        std::ostream& out = GetOutputStream();
        for (const std::string& line : m_lines) {
            out << line << '\n';
        }
        out.flush();
    }

private:
    std::vector<SHeadline> m_headlines;
    std::vector<std::string> m_lines;
};

inline int Run(int argc, char** argv, std::initializer_list<SHeadline> headlines)
{
    // The console options BENCHMARK_MAIN takes: colour on a terminal only,
    // the tabular form when asked for.
    int options = ::isatty(::fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_Color : 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--benchmark_counters_tabular=true") {
            options |= benchmark::ConsoleReporter::OO_Tabular;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CRatioReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options), headlines);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace RatioMain

// Replaces BENCHMARK_MAIN(): the arguments are the headlines,
// {"BM_Function", "counter"}, one for each benchmark function with a ratio.
#define VRX_RATIO_MAIN(...)                                     \
    int main(int argc, char** argv)                             \
    {                                                           \
        return RatioMain::Run(argc, argv, {__VA_ARGS__});       \
    }
