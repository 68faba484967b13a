#include "EdsGenerator/TextToNumber.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace EdsGenerator
{
namespace
{
// The leading decimal number of a text: blanks, an optional sign, digits.
struct DecimalScan
{
    bool has_digits = false;
    bool negative = false;
    bool overflow = false; // magnitude does not fit 64 bits
    std::uint64_t magnitude = 0;
};

bool TextToNumberIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

DecimalScan ScanDecimal(const std::string& text)
{
    DecimalScan scan;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && TextToNumberIsBlank(text[i])) {
        ++i;
    }
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        scan.negative = text[i] == '-';
        ++i;
    }
    const std::size_t first_digit = i;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (scan.magnitude > (kMax - digit) / 10) {
            scan.overflow = true;
        } else {
            scan.magnitude = scan.magnitude * 10 + digit;
        }
        ++i;
    }
    scan.has_digits = i > first_digit;
    return scan;
}

DecimalScan ScanOrThrow(const std::string& text, const char* function)
{
    const DecimalScan scan = ScanDecimal(text);
    if (!scan.has_digits) {
        throw std::invalid_argument(std::string("invalid ") + function + " argument");
    }
    return scan;
}

[[noreturn]] void ThrowRange(const char* function)
{
    throw std::out_of_range(std::string(function) + " argument out of range");
}

// Signed conversion with the magnitude limit of the type's range.
std::int64_t ToSigned(const std::string& text, const char* function, std::uint64_t max_positive)
{
    const DecimalScan scan = ScanOrThrow(text, function);
    const std::uint64_t limit = scan.negative ? max_positive + 1 : max_positive;
    if (scan.overflow || scan.magnitude > limit) {
        ThrowRange(function);
    }
    if (!scan.negative) {
        return static_cast<std::int64_t>(scan.magnitude);
    }
    // Two's complement negation; exact for the lowest value too.
    return static_cast<std::int64_t>(std::uint64_t{0} - scan.magnitude);
}

// Unsigned conversion; a minus sign gives the two's complement of the number.
std::uint64_t ToUnsigned(const std::string& text, const char* function, std::uint64_t max)
{
    const DecimalScan scan = ScanOrThrow(text, function);
    if (scan.overflow || scan.magnitude > max) {
        ThrowRange(function);
    }
    const std::uint64_t value = scan.negative ? std::uint64_t{0} - scan.magnitude : scan.magnitude;
    return value & max;
}

template <typename T, typename Convert>
T ToFloating(const std::string& text, const char* function, Convert convert)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const int saved = errno;
    errno = 0;
    const T value = convert(begin, &end);
    const int error = errno;
    errno = saved;
    if (end == begin) {
        throw std::invalid_argument(std::string("invalid ") + function + " argument");
    }
    if (error == ERANGE) {
        ThrowRange(function);
    }
    return value;
}
} // namespace

std::int32_t Stoi(const std::string& text)
{
    return static_cast<std::int32_t>(
        ToSigned(text, "stoi", static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
}

std::uint32_t Stoul(const std::string& text)
{
    return static_cast<std::uint32_t>(
        ToUnsigned(text, "stoul", std::numeric_limits<std::uint32_t>::max()));
}

std::int64_t Stoll(const std::string& text)
{
    return ToSigned(text, "stoll", static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

std::uint64_t Stoull(const std::string& text)
{
    return ToUnsigned(text, "stoull", std::numeric_limits<std::uint64_t>::max());
}

float Stof(const std::string& text)
{
    return ToFloating<float>(text, "stof", [](const char* b, char** e) { return std::strtof(b, e); });
}

double Stod(const std::string& text)
{
    return ToFloating<double>(text, "stod", [](const char* b, char** e) { return std::strtod(b, e); });
}
} // namespace EdsGenerator
