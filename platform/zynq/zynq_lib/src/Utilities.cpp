#include "Utilities.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "AssertException.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"

namespace {

constexpr const char* kUtilitiesSourcePath = "platform/zynq/zynq_lib/src/Utilities";

// A further attribute bit that lets the parsers take a leading '-'.
constexpr std::uint64_t kAttMinusAllowed = 0x40;


constexpr std::uint64_t kUInt64Max = std::numeric_limits<std::uint64_t>::max();

std::string_view UpToNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

bool Utilities_IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "0x" and 1 to 16 digits: read from the last digit backwards; an invalid
// character stops with the digits read so far in the value.
bool IsHexText(std::string_view text)
{
    return text.size() >= 3 && text.size() <= 18 && text[0] == '0' && text[1] == 'x';
}

std::uint8_t ReadHexBackwards(std::string_view digits, std::uint64_t& value)
{
    unsigned shift = 0;
    for (std::size_t i = digits.size(); i-- > 0; shift += 4) {
        const int digit = HexDigitValue(digits[i]);
        if (digit < 0) {
            return PARSE_INVALID;
        }
        value |= static_cast<std::uint64_t>(digit) << shift;
    }
    return PARSE_INTEGER;
}

// Digits and at most one point; returns the position of the point or npos,
// false for any other character.
bool ScanDecimal(std::string_view text, std::size_t& point)
{
    point = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Utilities_IsDigit(text[i])) {
            continue;
        }
        if (text[i] == '.' && point == std::string_view::npos) {
            point = i;
            continue;
        }
        return false;
    }
    return true;
}

// A text of the limit's length that compares above it (or, with or_equal, is
// not below it).
bool BeyondLimit(std::string_view text, std::string_view limit, bool or_equal)
{
    if (text.size() != limit.size()) {
        return false;
    }
    const int order = text.compare(limit);
    return or_equal ? order >= 0 : order > 0;
}

bool AccumulateDecimal(std::string_view digits, std::uint64_t& value)
{
    value = 0;
    for (char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kUInt64Max - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

// Integer part × 1000 plus the first three decimals. False when it does not
// fit into 64 bits (the length checks alone let such texts through when the
// point is further left than in the limit text).
bool ToThousandths(std::string_view text, std::size_t point, std::uint64_t& value, bool& cut)
{
    std::uint64_t integer = 0;
    if (!AccumulateDecimal(text.substr(0, point), integer)) {
        return false;
    }
    const std::string_view decimals = text.substr(point + 1);
    std::uint64_t fraction = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        fraction = fraction * 10 + (i < decimals.size() ? static_cast<std::uint64_t>(decimals[i] - '0') : 0);
    }
    cut = decimals.size() > 3;
    if (integer > (kUInt64Max - fraction) / 1000) {
        return false;
    }
    value = integer * 1000 + fraction;
    return true;
}

// Mirrors the 32-bit conversion of a double to int: values out of range and
// NaN give the "integer indefinite" 0x80000000.
std::int32_t TruncateToInt32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(x);
}

std::int32_t SignedMantissa(double x, double magnitude)
{
    const std::int32_t mantissa = TruncateToInt32(magnitude);
    if (x < 0) {
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(mantissa));
    }
    return mantissa;
}

// strtoul of a 32-bit unsigned long: the magnitude must fit into 32 bits and
// a leading '-' negates modulo 2^32. Returns false on overflow (value then
// 0xFFFFFFFF) and gives the end of the number.
bool StrToUInt32(const char* text, int base, std::uint32_t& value, const char*& end)
{
    errno = 0;
    char* stop = nullptr;
    const unsigned long long converted = std::strtoull(text, &stop, base);
    const bool range_error = errno == ERANGE;
    end = stop;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const bool negative = *p == '-';
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(converted) : converted;
    if (range_error || magnitude > 0xFFFFFFFFull) {
        value = 0xFFFFFFFFu;
        return false;
    }
    value = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

template <typename Number>
std::string ThousandthsText(Number magnitude, bool negative)
{
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    digits.insert(digits.size() - 3, 1, '.');
    if (negative) {
        digits.insert(0, 1, '-');
    }
    return digits;
}

}  // namespace

std::uint8_t ParseUInt64Text(std::uint64_t flags, std::string_view text, std::uint64_t& value)
{
    value = 0;
    text = UpToNul(text);
    if (!text.empty() && text[0] == '-') {
        return PARSE_MINUS_NOT_ALLOWED;
    }
    if (IsHexText(text)) {
        return ReadHexBackwards(text.substr(2), value);
    }
    std::size_t point = 0;
    if (!ScanDecimal(text, point)) {
        return PARSE_INVALID;
    }
    if (point == std::string_view::npos) {
        if (text.size() > 20 || BeyondLimit(text, "18446744073709551616", true)) {
            return PARSE_OUT_OF_RANGE;
        }
        std::uint64_t number = 0;
        if (!AccumulateDecimal(text, number)) {
            return PARSE_OUT_OF_RANGE;
        }
        if ((flags & ATT_FLOAT) != 0 && number > 17179869184000000ull) {
            return PARSE_OUT_OF_RANGE;
        }
        value = number;
        return PARSE_INTEGER;
    }
    if (text.size() > 21 || BeyondLimit(text, "18446744073709551.616", true)) {
        return PARSE_OUT_OF_RANGE;
    }
    std::uint64_t thousandths = 0;
    bool cut = false;
    if (!ToThousandths(text, point, thousandths, cut)) {
        return PARSE_OUT_OF_RANGE;
    }
    value = thousandths;
    return cut ? PARSE_DECIMALS_CUT : PARSE_THOUSANDTHS;
}

std::uint8_t ParseInt64Text(std::uint64_t flags, std::string_view text, std::int64_t& value)
{
    value = 0;
    text = UpToNul(text);
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        if ((flags & (ATT_SIGNED | kAttMinusAllowed)) == 0) {
            return PARSE_MINUS_NOT_ALLOWED;
        }
        negative = true;
        text.remove_prefix(1);
        if (text.empty()) {
            return (flags & ATT_STRING) != 0 ? PARSE_INTEGER : PARSE_LONE_MINUS;
        }
    }
    const auto apply_sign = [negative](std::uint64_t magnitude) {
        return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    };
    if (IsHexText(text)) {
        std::uint64_t bits = 0;
        const std::uint8_t result = ReadHexBackwards(text.substr(2), bits);
        value = apply_sign(bits);
        return result;
    }
    std::size_t point = 0;
    if (!ScanDecimal(text, point)) {
        return PARSE_INVALID;
    }
    // Largest magnitude: 2^63 - 1, or 2^63 for a negative value.
    const std::uint64_t max_magnitude =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (point == std::string_view::npos) {
        const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
        if (text.size() > 19 || BeyondLimit(text, limit, false)) {
            return PARSE_OUT_OF_RANGE;
        }
        std::uint64_t magnitude = 0;
        if (!AccumulateDecimal(text, magnitude) || magnitude > max_magnitude) {
            return PARSE_OUT_OF_RANGE;
        }
        if ((flags & ATT_FLOAT) != 0 && magnitude > 9223372036854775ull) {
            return PARSE_OUT_OF_RANGE;
        }
        value = apply_sign(magnitude);
        return PARSE_INTEGER;
    }
    const std::string_view limit = negative ? "9223372036854775.808" : "9223372036854775.807";
    if (text.size() > 20 || BeyondLimit(text, limit, false)) {
        return PARSE_OUT_OF_RANGE;
    }
    std::uint64_t thousandths = 0;
    bool cut = false;
    if (!ToThousandths(text, point, thousandths, cut) || thousandths > max_magnitude) {
        return PARSE_OUT_OF_RANGE;
    }
    value = apply_sign(thousandths);
    return cut ? PARSE_DECIMALS_CUT : PARSE_THOUSANDTHS;
}

namespace {

bool IsPlainDecimal(const char* text)
{
    const char* p = text;
    if (*p == '-') {
        ++p;
    }
    bool point = false;
    for (; *p != '\0'; ++p) {
        if (Utilities_IsDigit(*p)) {
            continue;
        }
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

std::uint8_t ParseFloatText(const char* text, float& value)
{
    value = 0.0f;
    if (text == nullptr) {
        return PARSE_INTEGER;
    }
    if (!IsPlainDecimal(text)) {
        return PARSE_INVALID;
    }
    value = std::strtof(text, nullptr);
    return PARSE_INTEGER;
}

std::uint8_t ParseDoubleText(const char* text, double& value)
{
    value = 0.0;
    if (text == nullptr) {
        return PARSE_INTEGER;
    }
    if (!IsPlainDecimal(text)) {
        return PARSE_INVALID;
    }
    value = std::strtod(text, nullptr);
    return PARSE_INTEGER;
}

std::uint8_t ParseIPv4Text(const char* text, std::uint64_t& value)
{
    value = 0;
    if (text == nullptr) {
        return PARSE_INVALID;
    }
    // Four groups of one to three digits separated by points, each below 256.
    const char* p = text;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (*p != '.') {
                return PARSE_INVALID;
            }
            ++p;
        }
        unsigned number = 0;
        int digits = 0;
        while (Utilities_IsDigit(*p) && digits < 4) {
            number = number * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
            ++p;
        }
        if (digits == 0 || digits > 3 || number > 255) {
            return PARSE_INVALID;
        }
    }
    if (*p != '\0') {
        return PARSE_INVALID;
    }
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1) {
        return PARSE_INVALID;
    }
    value = ntohl(address.s_addr);
    return PARSE_INTEGER;
}

bool ParseUInt32(const char* text, std::uint32_t& value)
{
    value = 0;
    if (text == nullptr) {
        return false;
    }
    const char* end = text;
    if (!StrToUInt32(text, 0, value, end)) {
        return false;
    }
    return *end == '\0';
}

std::optional<std::uint32_t> NumberSetting(const char* name, std::uint32_t fallback)
{
    const char* setting = std::getenv(name);
    if (setting == nullptr || *setting == '\0') {
        return fallback;
    }
    std::string_view text(setting);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool ParseUInt16(const char* text, std::uint16_t& value)
{
    std::uint32_t wide = 0;
    const bool ok = ParseUInt32(text, wide);
    value = static_cast<std::uint16_t>(wide);
    return ok && wide <= 0xFFFFu;
}

EStatus StringToInt32(const std::string& text, std::int32_t& value)
{
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return CmdStatus::InvalidData;
    }
    value = static_cast<std::int32_t>(number);
    return STATUS_SUCCESS;
}

EStatus StringToUInt32(const std::string& text, std::uint32_t& value)
{
    std::uint32_t number = 0;
    const char* end = text.c_str();
    if (!StrToUInt32(text.c_str(), 10, number, end) || end == text.c_str()) {
        return CmdStatus::InvalidData;
    }
    value = number;
    return STATUS_SUCCESS;
}

EStatus StringToInt64(const std::string& text, std::int64_t& value)
{
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) {
        return CmdStatus::InvalidData;
    }
    value = number;
    return STATUS_SUCCESS;
}

EStatus StringToFloat(const std::string& text, float& value)
{
    errno = 0;
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) {
        return CmdStatus::InvalidData;
    }
    value = number;
    return STATUS_SUCCESS;
}

EStatus StringToDouble(const std::string& text, double& value)
{
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) {
        return CmdStatus::InvalidData;
    }
    value = number;
    return STATUS_SUCCESS;
}

bool IsClearWord(std::string_view text)
{
    return text.empty() || EqualsIgnoreCase(text, "0") || EqualsIgnoreCase(text, "clr") ||
           EqualsIgnoreCase(text, "clear") || EqualsIgnoreCase(text, "Empty");
}

std::string FixedPoint3ToString(std::int64_t thousandths)
{
    const bool negative = thousandths < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(thousandths) : static_cast<std::uint64_t>(thousandths);
    return ThousandthsText(magnitude, negative);
}

std::string UFixedPoint3ToString(std::uint64_t thousandths)
{
    return ThousandthsText(thousandths, false);
}

std::string MacAddressToString(const std::uint8_t* mac)
{
    char text[18];
    std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return text;
}

SMacAddress StringToMacAddress(std::string_view text)
{
    // Six groups of hexadecimal digits joined by '-', nothing else; a group
    // is judged by its value, however many digits it has.
    SMacAddress result;
    std::size_t pos = 0;
    for (std::size_t group = 0; group < 6; ++group) {
        if (group > 0) {
            if (pos >= text.size() || text[pos] != '-') {
                return SMacAddress{};
            }
            ++pos;
        }
        unsigned number = 0;
        std::size_t digits = 0;
        while (pos < text.size() && HexDigitValue(text[pos]) >= 0) {
            number = std::min(number * 16 + static_cast<unsigned>(HexDigitValue(text[pos])), 256u);
            ++digits;
            ++pos;
        }
        if (digits == 0 || number > 255) {
            return SMacAddress{};
        }
        result.bytes[group] = static_cast<std::uint8_t>(number);
    }
    if (pos != text.size()) {
        return SMacAddress{};
    }
    result.valid = true;
    return result;
}

std::string OrdinalText(std::uint32_t number)
{
    if (number >= 256) {
        throw CIdAssertException();
    }
    switch (number) {
    case 1:
        return "1st";
    case 2:
        return "2nd";
    case 3:
        return "3rd";
    default:
        return std::to_string(number) + "th";
    }
}

std::size_t SplitTokens(char* text, char separator, char* (&tokens)[kMaxTokens])
{
    std::size_t count = 0;
    if (text == nullptr) {
        return 0;
    }
    bool in_token = false;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == separator) {
            *p = '\0';
            if (in_token) {
                in_token = false;
                if (count == kMaxTokens) {
                    break;
                }
            }
        } else if (!in_token) {
            if (count == kMaxTokens) {
                break;
            }
            tokens[count++] = p;
            in_token = true;
        }
    }
    return count;
}

namespace {

// Calls add(piece) for each piece until it answers false.
template <typename Add>
void ForEachPiece(const std::string& text, const std::string& delimiters, Add add)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t hit = text.find_first_of(delimiters, pos);
        if (hit == std::string::npos) {
            add(text.substr(pos));
            return;
        }
        if (!add(text.substr(pos, hit - pos))) {
            return;
        }
        pos = hit + 1;
    }
}

}  // namespace

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    ForEachPiece(text, delimiters, [&pieces](std::string piece) {
        pieces.push_back(std::move(piece));
        return true;
    });
    return pieces;
}

std::size_t SplitString6(const std::string& text, const std::string& delimiters, std::string (&pieces)[6])
{
    std::size_t count = 0;
    ForEachPiece(text, delimiters, [&](std::string piece) {
        pieces[count++] = std::move(piece);
        return count < 6;
    });
    return count;
}

void RemoveWhitespace(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
}

void TrimWhitespace(std::string& text)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    text = first < last ? std::string(first, last) : std::string();
}

std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void CopyZeroPadded(void* field, std::size_t field_size, const void* source, std::size_t count)
{
    VRX_ASSERT_AT(count <= field_size, kUtilitiesSourcePath, 25);
    auto* out = static_cast<std::uint8_t*>(field);
    if (count > 0) {
        std::memcpy(out, source, count);
    }
    std::memset(out + count, 0, field_size - count);
}

bool GetHostFileSize(const char* file_name, std::uint64_t& size)
{
    size = 0;
    if (file_name == nullptr) {
        return false;
    }
    const int fd = ::open(file_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool closed = ::close(fd) == 0;
    if (!regular || !closed) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::int16_t CeilLog2(std::int32_t value)
{
    if (value <= 0) {
        return -1;
    }
    std::int16_t n = 0;
    while ((std::int64_t{1} << n) < value) {
        ++n;
    }
    return n;
}

std::uint8_t BitsForCount(std::uint32_t count)
{
    if (count <= 1) {
        return 0;
    }
    std::uint8_t n = 0;
    while ((std::uint64_t{1} << n) < count) {
        ++n;
    }
    return n;
}

std::uint32_t MaskFromBitWidth(std::uint8_t width)
{
    if (width > 32) {
        throw std::out_of_range("bit width above 32");
    }
    return width == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
}

SMantissaShift DoubleToMantissaShift32(double value)
{
    double magnitude = std::fabs(value);
    if (magnitude <= 0x1p-63) {
        return {};
    }
    std::uint16_t shift = 0;
    while (magnitude < 2147483647.0 && magnitude * 2 < 2147483647.0 && shift < 64) {
        magnitude *= 2;
        ++shift;
    }
    return {SignedMantissa(value, magnitude), shift};
}

std::uint32_t DoubleToMantissaShift16(double value)
{
    double magnitude = std::fabs(value);
    std::uint32_t shift = 0;
    while (magnitude < 32767.0 && magnitude * 2 < 32767.0 && shift < 64) {
        magnitude *= 2;
        ++shift;
    }
    const auto mantissa = static_cast<std::uint16_t>(SignedMantissa(value, magnitude));
    return (shift << 16) | mantissa;
}

SMantissaShift DoubleToMantissaShiftBits(std::uint8_t bits, double value)
{
    if (value == 0.0) {
        return {};
    }
    const double bound = std::ldexp(1.0, bits);
    double magnitude = std::fabs(value);
    std::uint16_t shift = 0;
    while (magnitude * 2 < bound && shift < 64) {
        magnitude *= 2;
        ++shift;
    }
    return {SignedMantissa(value, magnitude), shift};
}

void ReverseBytes(const void* source, void* destination, std::size_t count)
{
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(destination);
    if (count == 0) {
        return;
    }
    const auto in_at = reinterpret_cast<std::uintptr_t>(in);
    const auto out_at = reinterpret_cast<std::uintptr_t>(out);
    if (out_at + count <= in_at || in_at + count <= out_at) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = in[count - 1 - i];
        }
        return;
    }
    // Overlapping areas (reversal in place): go through a copy.
    std::vector<std::uint8_t> copy(in, in + count);
    std::reverse_copy(copy.begin(), copy.end(), out);
}

std::uint16_t ReadBigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t ReadBigEndian32(const std::uint8_t* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

void WriteBigEndian16(std::uint16_t value, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

void WriteBigEndian32(std::uint32_t value, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

bool IsVisibleAsciiText(const char* text, std::size_t maximum)
{
    VRX_ASSERT_AT(text != nullptr, kUtilitiesSourcePath, 45);
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i >= maximum || c < 0x21 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

namespace {

bool IsVersionDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsShortVersionText(const std::string& text)
{
    return text.size() == 4 && IsVersionDigit(text[0]) && text[1] == '.' && IsVersionDigit(text[2]) &&
           IsVersionDigit(text[3]);
}

bool IsLongVersionText(const std::string& text)
{
    static constexpr const char* kShape = "A_00-00-000";
    if (text.size() < 11) {
        return false;
    }
    for (std::size_t i = 0; i < 11; ++i) {
        const char c = text[i];
        const char shape = kShape[i];
        const bool ok = shape == 'A' ? (c >= 'A' && c <= 'Z') : shape == '0' ? IsVersionDigit(c) : c == shape;
        if (!ok) {
            return false;
        }
    }
    if (text.size() == 11) {
        return true;
    }
    if (text[11] != '_' || text.size() == 12) {
        return false;
    }
    for (std::size_t i = 12; i < text.size(); ++i) {
        if (!IsVersionDigit(text[i]) && !(text[i] >= 'a' && text[i] <= 'z')) {
            return false;
        }
    }
    return true;
}
