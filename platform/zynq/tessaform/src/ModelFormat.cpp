#include "ModelFormat.h"

#include <algorithm>
#include <charconv>
// GCC 12 warns falsely about std::function state inside <regex>'s compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "IFile.h"

namespace {

// The bytes of the file looked at for detection; three lines of a text model
// are far shorter.
constexpr std::uint32_t HEAD_BYTES = 4096;

// Built once; matched against a whole "Version" line.
const std::regex& VersionExpression()
{
    static const std::regex expression(R"(\s*Version\s*(\d+).(\d+)\s*)");
    return expression;
}

bool ReadNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

ModelFormatInfo DetectModelFormat(std::string_view head)
{
    ModelFormatInfo info;
    std::size_t start = 0;
    for (int line_number = 0; line_number < 3 && start < head.size(); ++line_number) {
        std::size_t end = head.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = head.size();
        }
        // A line as read keeps its line end, which the expression's trailing
        // blanks absorb.
        const std::string line(head.substr(start, last ? end - start : end - start + 1));
        start = end + 1;
        if (line.rfind("Model", 0) == 0) {
            info.textModel = true;
            continue;
        }
        if (line.find("Version") == std::string::npos) {
            continue;
        }
        std::smatch match;
        if (!std::regex_match(line, match, VersionExpression())) {
            info.classicText = true;
            continue;
        }
        int major = 0;
        int minor = 0;
        if (!ReadNumber(match[1].str(), major) || !ReadNumber(match[2].str(), minor)) {
            break;
        }
        info.classicText = major < 10 || minor < 4;
    }
    return info;
}

EStatus DetectModelFormat(IFile& file, ModelFormatInfo& info)
{
    std::uint32_t size = 0;
    EStatus status = file.GetSize(size);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::vector<char> head(std::min(size, HEAD_BYTES));
    if (!head.empty()) {
        status = file.Read(0, head.data(), static_cast<std::uint32_t>(head.size()));
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    info = DetectModelFormat(std::string_view(head.data(), head.size()));
    return STATUS_SUCCESS;
}
