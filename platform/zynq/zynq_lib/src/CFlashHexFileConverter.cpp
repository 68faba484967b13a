#include "CFlashHexFileConverter.h"

#include "Log.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of `count` hexadecimal digits at `at`; -1 when one is not a digit.
long HexValue(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size()) {
        return -1;
    }
    long value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

int CFlashHexFileConverter::Decode(std::string_view line, Record& record)
{
    // ":" LL AAAA TT, then the rest of the line up to the first white space.
    constexpr std::size_t HEAD = 9;
    std::size_t end = 0;
    while (end < line.size() && !IsSpace(line[end])) {
        ++end;
    }
    const std::string_view text = line.substr(0, end);
    const long length = text.size() >= HEAD && text[0] == ':' ? HexValue(text, 1, 2) : -1;
    const long address = length >= 0 ? HexValue(text, 3, 4) : -1;
    const long type = address >= 0 ? HexValue(text, 7, 2) : -1;
    const std::size_t rest = text.size() > HEAD ? text.size() - HEAD : 0;
    if (type < 0 || rest == 0 || rest >= REST_BUFFER_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "sscanf returned wrong: %d", type < 0 ? 0 : 4);
        return DECODE_BAD_FIELDS;
    }
    record.length = static_cast<std::uint8_t>(length);
    record.address = static_cast<std::uint16_t>(address);
    record.type = static_cast<std::uint8_t>(type);
    unsigned sum = static_cast<unsigned>(length) + (static_cast<unsigned>(address) >> 8) +
                   (static_cast<unsigned>(address) & 0xFF) + static_cast<unsigned>(type);
    for (long i = 0; i < length; ++i) {
        const long byte = HexValue(text, HEAD + 2 * static_cast<std::size_t>(i), 2);
        if (byte < 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "sscanf returned wrong: %d", 0);
            return DECODE_BAD_FIELDS;
        }
        record.data[i] = static_cast<std::uint8_t>(byte);
        sum += static_cast<unsigned>(byte);
    }
    const long checksum = HexValue(text, HEAD + 2 * static_cast<std::size_t>(length), 2);
    if (checksum < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Decode error: checksum ");
        return DECODE_BAD_CHECKSUM_DIGITS;
    }
    sum += static_cast<unsigned>(checksum);
    return (sum & 0xFF) == 0 ? DECODE_OK : DECODE_BAD_CHECKSUM;
}
