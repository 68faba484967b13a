#include "ModelFormat.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "IFile.h"
#include "ModelUtils.h"

namespace {

using ModelUtils::DigitRun;
using ModelUtils::WhiteSpaceRun;

// The bytes of the file looked at for detection; three lines of a text model
// are far shorter.
constexpr std::uint32_t HEAD_BYTES = 4096;

// Matches a whole "Version" line: white space, "Version", white space, a
// first number, any one character but a line end, a second number, white
// space. The separator may itself be a digit: the first number is then the
// longest run of digits that still leaves a match ("Version 104" is 1 and 4).
bool MatchVersionLine(std::string_view line, std::string_view& first, std::string_view& second)
{
    constexpr std::string_view keyword = "Version";
    line.remove_prefix(WhiteSpaceRun(line));
    if (!line.starts_with(keyword)) {
        return false;
    }
    line.remove_prefix(keyword.size());
    line.remove_prefix(WhiteSpaceRun(line));
    for (std::size_t length = DigitRun(line); length > 0; --length) {
        if (length + 1 >= line.size() || line[length] == '\n' || line[length] == '\r') {
            continue;
        }
        const std::string_view rest = line.substr(length + 1);
        const std::size_t digits = DigitRun(rest);
        if (digits > 0 && WhiteSpaceRun(rest.substr(digits)) == rest.size() - digits) {
            first = line.substr(0, length);
            second = rest.substr(0, digits);
            return true;
        }
    }
    return false;
}

bool ModelFormatReadNumber(std::string_view text, int& value)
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
        // A line as read keeps its line end, which the trailing white space
        // of the match absorbs.
        const std::string_view line(head.substr(start, last ? end - start : end - start + 1));
        start = end + 1;
        if (line.rfind("Model", 0) == 0) {
            info.textModel = true;
            continue;
        }
        if (line.find("Version") == std::string::npos) {
            continue;
        }
        std::string_view first;
        std::string_view second;
        if (!MatchVersionLine(line, first, second)) {
            info.classicText = true;
            continue;
        }
        int major = 0;
        int minor = 0;
        if (!ModelFormatReadNumber(first, major) || !ModelFormatReadNumber(second, minor)) {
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
