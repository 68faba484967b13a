// Feeds every file of the corpus folders (or single files) given on the
// command line once to the fuzz target, in name order, the way libFuzzer's
// "-runs=0" replays a corpus. Lets a build without libFuzzer replay the
// corpora as ordinary tests: a crash, a sanitizer report or a hang shows as a
// failing test. "-repeat=N" feeds the whole set N times; the inputs are read
// before the first run, and the rate of runs is printed at the end.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    // Absolute paths first: a target may change the working directory.
    std::vector<std::filesystem::path> paths;
    long repeat = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("-repeat=", 0) == 0) {
            repeat = std::max(1L, std::strtol(argument.c_str() + 8, nullptr, 10));
            continue;
        }
        paths.push_back(std::filesystem::absolute(argument));
    }
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : paths) {
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> inputs;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto start = std::chrono::steady_clock::now();
    for (long round = 0; round < repeat; ++round) {
        for (const std::vector<std::uint8_t>& bytes : inputs) {
            // A copy of its own, exactly as long, so a read beyond the input is caught.
            std::vector<std::uint8_t> input(bytes);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double runs = static_cast<double>(inputs.size()) * static_cast<double>(repeat);
    std::printf("replayed %zu inputs %ld times: %.0f runs/s\n", files.size(), repeat, seconds > 0 ? runs / seconds : 0.0);
    return 0;
}
