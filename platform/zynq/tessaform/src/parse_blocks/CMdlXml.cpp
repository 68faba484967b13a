#include "CMdlXml.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "IFile.h"
#include "Log.h"
#include "Utilities.h"

namespace {

constexpr const char* MDL_XML_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/CMdlXml";

// The markers of the package format.
constexpr std::string_view VERSION_MARK = "Version";
constexpr std::string_view PACKAGE_BEGIN = "__MWOPC_PACKAGE_BEGIN__";
constexpr std::string_view PACKAGE_END = "__MWOPC_PACKAGE_END__";
constexpr std::string_view PART_BEGIN = "__MWOPC_PART_BEGIN__";
constexpr std::string_view SYSTEM_PART = "/simulink/systems/system_";
constexpr std::size_t XML_SUFFIX = 4;

enum class EState
{
    Header,
    BeforePackage,
    Package
};

struct OpenPart
{
    std::string name;
    std::string text;
};

// Keeps the part when it describes a system; the part is empty afterwards.
void ClosePart(OpenPart& part, std::vector<ModelXmlPart>& parts)
{
    const std::size_t found = part.name.find(SYSTEM_PART);
    if (found != std::string::npos) {
        std::string id = part.name.substr(found + SYSTEM_PART.size());
        if (id.size() >= XML_SUFFIX) {
            id.resize(id.size() - XML_SUFFIX);
        }
        parts.push_back(ModelXmlPart{std::move(id), std::move(part.name), std::move(part.text)});
    }
    part.name.clear();
    part.text.clear();
}

}  // namespace

EStatus CMdlXml::ParseModelToXmls(IFile& file, std::vector<ModelXmlPart>& parts, std::string& version)
{
    auto chunk = std::make_unique<char[]>(READ_CHUNK);
    auto line_buffer = std::make_unique<char[]>(LINE_SIZE);
    const std::unique_ptr<IFile::FgetsContext> context(
        file.NewFgetsContext(chunk.get(), READ_CHUNK, line_buffer.get(), LINE_SIZE));
    if (!context) {
        VRX_LOG(MDL_XML_SOURCE_PATH, Log::Thread, Log::Error, "MDL: Cannot read model package.");
        return CmdStatus::MdlParseFailed;
    }
    version.clear();
    EState state = EState::Header;
    OpenPart part;
    std::uint64_t consumed = 0;
    while (const char* text = file.Fgets(*context)) {
        const std::string_view line(text, std::strlen(text));
        consumed += line.size();
        switch (state) {
        case EState::Header:
            if (const std::size_t found = line.find(VERSION_MARK); found != std::string_view::npos) {
                version.assign(line.substr(found + VERSION_MARK.size()));
                RemoveWhitespace(version);
                state = EState::BeforePackage;
            }
            break;
        case EState::BeforePackage:
            if (line.find(PACKAGE_BEGIN) != std::string_view::npos) {
                state = EState::Package;
            }
            break;
        case EState::Package:
            if (line.find(PACKAGE_END) != std::string_view::npos) {
                ClosePart(part, parts);
            } else if (const std::size_t found = line.find(PART_BEGIN); found != std::string_view::npos) {
                if (!part.text.empty()) {
                    ClosePart(part, parts);
                }
                part.name.assign(line.substr(found + PART_BEGIN.size()));
                RemoveWhitespace(part.name);
                part.text.clear();
            } else {
                part.text.append(line);
            }
            break;
        }
    }
    // The line reader stops early on a read failure, an overlong line or a
    // text byte 0; a package cut short there would lose its open part.
    std::uint32_t size = 0;
    if (file.GetSize(size) != STATUS_SUCCESS || consumed != size) {
        VRX_LOG(MDL_XML_SOURCE_PATH, Log::Thread, Log::Error, "MDL: Failed to read model package at byte %llu.",
                static_cast<unsigned long long>(consumed));
        return CmdStatus::MdlParseFailed;
    }
    return STATUS_SUCCESS;
}
