// Writes the seed corpora of the fuzz targets and the keyword dictionary from
// what the program itself produces: the offline protocol's command names and
// settings, the model list, a drive's keyword list and DRV.NVLIST listing, its
// saved parameter files and flash contents, generated description images and
// signed packages made by the tests' packer.
//
// Usage: vrx_fuzz_seeds <fuzz folder>   (writes <folder>/corpus/<target>/ and
// <folder>/keyword_line.dict; existing seed-* files are replaced).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuildModelStringList.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFlashDirectory.h"
#include "CFlashDirectoryEntry.h"
#include "CFlashDriver.h"
#include "CFlashLogManager.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CollectingReply.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "DescribedDrive.h"
#include "FuzzDrive.h"
#include "OfflineCommands.h"
#include "SignedPackage.h"
#include "SimulatedFlash.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

fs::path g_corpus;

void WriteSeed(const std::string& target, int number, const void* data, std::size_t size)
{
    const fs::path dir = g_corpus / target;
    fs::create_directories(dir);
    char name[32];
    std::snprintf(name, sizeof(name), "seed-%03d", number);
    std::ofstream(dir / name, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteSeed(const std::string& target, int number, const std::string& text)
{
    WriteSeed(target, number, text.data(), text.size());
}

void ClearSeeds(const std::string& target)
{
    const fs::path dir = g_corpus / target;
    if (!fs::exists(dir)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("seed-", 0) == 0) {
            fs::remove(entry.path());
        }
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line != "-->") {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string Ask(const std::string& line)
{
    CollectingReply reply(4096);
    FuzzDrive::ExecuteLine(line, reply);
    return reply.Text();
}

void OfflineSeeds()
{
    const OfflineCommandTable table = BuildOfflineCommandTable();
    offline::COffline offline_object;
    int number = 0;
    for (const OfflineCommandEntry& entry : table) {
        std::string name = entry.name;
        if (name == "start") {
            continue;
        }
        std::replace(name.begin(), name.end(), '#', '1');
        std::ostringstream value;
        DispatchOfflineCommand(table, name, offline_object, value);
        std::string text = name + "\n";
        const std::vector<std::string> reply = Lines(value.str());
        if ((entry.write != nullptr || entry.indexed_write != nullptr) && !reply.empty()) {
            text += name + "=" + reply.front() + "\n" + name + "\n";
        }
        WriteSeed("offline_line", number++, text);
    }
}

void ModelSeeds()
{
    int number = 0;
    for (const std::string& model : BuildModelStringList()) {
        WriteSeed("model_string", number++, model);
    }
}

void HexImageSeeds()
{
    int number = 0;
    for (const std::string& model : BuildModelStringList()) {
        if (number >= 12) {
            break;
        }
        MemoryPowerBoardFiles files;
        auto core = std::make_unique<CDriveCore>();
        try {
            DescribeDrive(*core, files, model.c_str());
        } catch (const std::exception&) {
            continue;
        }
        for (const auto& [name, data] : files.files) {
            std::string text;
            char hex[4];
            for (std::size_t i = 0; i < std::min<std::size_t>(data.size(), 1024); ++i) {
                std::snprintf(hex, sizeof(hex), i == 0 ? "%02X" : " %02X", data[i]);
                text += hex;
            }
            WriteSeed("hex_image", number++, text);
            break;
        }
    }
}

std::vector<std::pair<std::string, Bytes>> DriveFiles(CFlashDriver& flash, std::vector<std::string>* versions)
{
    std::vector<std::pair<std::string, Bytes>> files;
    CFlashDirectory directory(flash);
    if (!directory.Load()) {
        return files;
    }
    for (int entry = 0; entry < CFlashDirectory::ENTRY_COUNT; ++entry) {
        const CFlashDirectoryEntry* loaded = directory.GetEntry(entry);
        if (loaded == nullptr || loaded->GetState() != CFlashDirectoryEntry::Valid) {
            continue;
        }
        Bytes data = SimulatedFlash::ReadFileFrom(flash, loaded->GetName());
        if (data.empty() || data.size() > 16384) {
            continue;
        }
        files.emplace_back(loaded->GetName(), data);
        if (versions != nullptr) {
            versions->push_back(loaded->GetVersion());
        }
    }
    return files;
}

void DriveSeeds()
{
    CDriveCore& core = FuzzDrive::Get();
    CFlashDriver& flash = *core.GetHwInterface().GetFlashDriver();

    // Every registered keyword name for the dictionary ("#" as instance 1).
    std::set<std::string> words;
    CCommandList& list = core.GetCommandList();
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        for (CCommand* command : list.GetInstances(static_cast<std::uint16_t>(id))) {
            std::string word = command != nullptr ? command->GetNameString() : std::string();
            std::replace(word.begin(), word.end(), '#', '1');
            if (!word.empty() && word.find_first_of("\"\\") == std::string::npos) {
                words.insert(word);
            }
        }
    }
    std::ofstream dict(g_corpus.parent_path() / "keyword_line.dict");
    for (const std::string& word : words) {
        dict << '"' << word << "\"\n";
    }

    (void)Ask("DRV.NAME fuzz-seed");
    (void)Ask("USER.INT1 1234");
    (void)Ask("DRV.NVSAVE");
    const std::string listing = Ask("DRV.NVLIST");
    const std::vector<std::string> lines = Lines(listing);
    std::vector<std::string> header;
    std::vector<std::string> body;
    for (const std::string& line : lines) {
        (line.rfind("#", 0) == 0 ? header : body).push_back(line);
    }

    // Keyword lines: reads and writes as the listing gives them.
    int number = 0;
    for (std::size_t i = 0; i < body.size() && number < 40; i += std::max<std::size_t>(1, body.size() / 40)) {
        const std::string name = body[i].substr(0, body[i].find(' '));
        // The role byte first: every fourth seed as an administrator of the highest level.
        const char role = number % 4 == 3 ? '\x07' : '\x00';
        WriteSeed("keyword_line", number++, role + body[i] + "\n" + name + "\n");
    }
    for (const char* line : {"DRV.LIST", "DRV.NVLIST", "DRV.INFO", "HELP DRV.NAME", "AXIS1.IL.KP 2", "AXIS2.IL.KP"}) {
        WriteSeed("keyword_line", number++, std::string(1, '\x00') + line + "\n");
    }

    // Telnet streams: listing lines with CR LF, cut into chunks of several sizes.
    std::string stream;
    for (std::size_t i = 0; i < body.size() && i < 12; ++i) {
        stream += body[i] + "\r\n";
    }
    number = 0;
    for (const std::uint8_t chunk : {0, 1, 2, 4, 16, 255}) {
        std::string seed;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t count = std::min<std::size_t>(chunk * 16U + 1U, stream.size() - at);
            seed += static_cast<char>(chunk);
            seed += stream.substr(at, count);
            at += count;
        }
        WriteSeed("telnet_stream", number++, seed);
    }

    // Text parameter files: the listing's header with slices of its lines.
    std::string head;
    for (const std::string& line : header) {
        head += line + "\r\n";
    }
    number = 0;
    const std::size_t slice = std::max<std::size_t>(1, body.size() / 12);
    for (std::size_t at = 0; at < body.size() && number < 12; at += slice) {
        std::string text = head;
        for (std::size_t i = at; i < std::min(body.size(), at + 20); ++i) {
            text += body[i] + "\r\n";
        }
        WriteSeed("text_param", number++, text);
    }

    // Binary parameter files: the saved NV files and the description files,
    // behind the byte that chooses 16-bit (0) or 32-bit (1) record lengths.
    std::vector<std::string> versions;
    const auto files = DriveFiles(flash, &versions);
    number = 0;
    for (const auto& [name, data] : files) {
        Bytes seed{static_cast<std::uint8_t>(name == "ParamCtrlUserLarge" ? 1 : 0)};
        seed.insert(seed.end(), data.begin(), data.end());
        if (data.size() >= 7 && data[0] == 1 && data[1] == 0 && number < 30) {
            WriteSeed("param_file", number++, seed.data(), seed.size());
        }
    }

    // Package images: the drive's small files as members.
    number = 0;
    for (std::size_t first = 0; first < files.size() && number < 10; first += 2) {
        Bytes image;
        for (std::size_t i = first; i < std::min(files.size(), first + 3); ++i) {
            for (const std::string& field : {"#IT:" + files[i].first, "#VER:" + versions[i],
                                             "#SIZE:" + std::to_string(files[i].second.size())}) {
                Bytes bytes(128, 0);
                std::memcpy(bytes.data(), field.data(), std::min<std::size_t>(field.size(), 127));
                image.insert(image.end(), bytes.begin(), bytes.end());
            }
            image.insert(image.end(), files[i].second.begin(), files[i].second.end());
        }
        WriteSeed("package_directory", number++, image.data(), image.size());
    }

    // Flash images: the same files on a fresh flash with a flash log, as
    // patches of every non-erased run of bytes.
    SimulatedFlash fresh;
    for (std::size_t i = 0; i < files.size(); ++i) {
        (void)fresh.WriteFile(files[i].first.c_str(), files[i].second, versions[i].c_str());
    }
    {
        CFlashLogManager log(fresh.Driver());
        log.Open();
        for (const char* text : {"first entry", "second entry", "a longer third entry of the log"}) {
            (void)log.LogMessage(text);
        }
    }
    const std::uint8_t* memory = fresh.Memory();
    const std::uint32_t device_size = fresh.Driver().GetSize();
    const std::uint32_t directory = device_size - CFlashDirectory::DIRECTORY_BYTES;
    auto patches_of = [&](std::uint32_t from, std::uint32_t to, std::uint32_t tag, Bytes& out) {
        std::uint32_t at = from;
        while (at < to) {
            while (at < to && memory[at] == 0xFF) {
                ++at;
            }
            std::uint32_t end = at;
            while (end < to && end - at < 0xFFFF && (memory[end] != 0xFF || (end + 1 < to && memory[end + 1] != 0xFF))) {
                ++end;
            }
            if (end > at) {
                const std::uint32_t address = tag != 0 ? (tag | (at - directory)) : at;
                const std::uint16_t length = static_cast<std::uint16_t>(end - at);
                out.insert(out.end(), {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 24),
                                       static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)});
                out.insert(out.end(), memory + at, memory + end);
            }
            at = end;
        }
    };
    number = 0;
    for (int entry = 0; entry < CFlashDirectory::ENTRY_COUNT; ++entry) {
        const std::uint32_t start = directory + static_cast<std::uint32_t>(entry) * CFlashDirectoryEntry::ENTRY_SIZE;
        if (std::all_of(memory + start, memory + start + CFlashDirectoryEntry::ENTRY_SIZE,
                        [](std::uint8_t b) { return b == 0xFF; })) {
            continue;
        }
        Bytes seed{0};
        patches_of(start, start + CFlashDirectoryEntry::ENTRY_SIZE, 0x80000000U, seed);
        // The entry's first sectors of data.
        for (std::uint32_t s = 0; s < 4; ++s) {
            const std::uint16_t sector =
                static_cast<std::uint16_t>(memory[start + CFlashDirectoryEntry::OFF_SECTORS + 2 * s] |
                                           memory[start + CFlashDirectoryEntry::OFF_SECTORS + 2 * s + 1] << 8);
            if (sector == 0xFFFF || std::uint32_t{sector} * 0x10000U >= directory) {
                break;
            }
            patches_of(sector * 0x10000U, sector * 0x10000U + 0x10000U, 0, seed);
        }
        if (seed.size() < 65536) {
            WriteSeed("flash_image", number++, seed.data(), seed.size());
        }
    }
    Bytes whole{0};
    patches_of(directory, device_size, 0x80000000U, whole);
    WriteSeed("flash_image", number++, whole.data(), whole.size());
}

void PackageSeeds()
{
    using namespace PackageTest;
    ScopedWorkingDirectory work;
    int number = 0;
    const std::vector<std::vector<Image>> sets{
        {{"FwPackageA", "M_02-13-00-000", Pattern(300, 1)}, {"FsblCtrlOperational", "1.0", Pattern(40, 2)}},
        {{"FsblCtrlOperational", "1.0", Pattern(64, 3)}},
        {{"ParamCtrlUser", "2", Pattern(20, 4)}},
    };
    for (const auto& images : sets) {
        WriteSeed("signed_package", number++, BuildPackage({"#MODEL:x", "#FILEVER:1"}, images));
        WriteSeed("signed_package", number++, BuildPackage({}, images, false));
    }
    Image unsized{"FsblCtrlOperational", "1.0", Pattern(48, 5)};
    unsized.with_size = false;
    WriteSeed("signed_package", number++, BuildPackage({}, {unsized}));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    g_corpus = fs::absolute(argv[1]) / "corpus";
    for (const char* target : {"offline_line", "telnet_stream", "keyword_line", "model_string", "hex_image",
                               "param_file", "text_param", "signed_package", "flash_image", "package_directory"}) {
        ClearSeeds(target);
    }
    PackageSeeds();
    OfflineSeeds();
    ModelSeeds();
    HexImageSeeds();
    DriveSeeds();
    std::printf("seeds written to %s\n", g_corpus.string().c_str());
    return 0;
}
