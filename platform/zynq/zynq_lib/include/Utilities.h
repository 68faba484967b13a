// Free helpers shared by every component: the number parsers of the command
// language (with their own result codes), text forms of numbers and addresses,
// string splitting, and small numeric and byte-order helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EStatus.h"

// Result codes of ParseInt64Text / ParseUInt64Text (not EStatus values).
inline constexpr std::uint8_t PARSE_INTEGER = 0;        // value holds the integer
inline constexpr std::uint8_t PARSE_THOUSANDTHS = 1;    // value holds thousandths
inline constexpr std::uint8_t PARSE_DECIMALS_CUT = 250; // more than three decimals, cut to three
inline constexpr std::uint8_t PARSE_LONE_MINUS = 251;   // the text is only "-"
inline constexpr std::uint8_t PARSE_MINUS_NOT_ALLOWED = 252;
inline constexpr std::uint8_t PARSE_OUT_OF_RANGE = 253;
inline constexpr std::uint8_t PARSE_INVALID = 255;      // invalid character or a second point

// Number parsers. The flags are the keyword's attribute word: 0x1 or 0x40
// allow a leading '-', 0x20 limits integers to what scales to thousandths,
// 0x80 lets a lone "-" pass as 0. The text ends at its first NUL.
// Firmware version texts: "d.dd" (for example "1.01"), and "X_dd-dd-ddd"
// with an optional "_" and lower-case letters or digits (for example
// "M_01-02-003_rc1").
bool IsShortVersionText(const std::string& text);
bool IsLongVersionText(const std::string& text);

// True when the text has at most `maximum` characters, each a printable,
// non-blank 7-bit character; a null text is a broken invariant.
bool IsVisibleAsciiText(const char* text, std::size_t maximum);

std::uint8_t ParseInt64Text(std::uint64_t flags, std::string_view text, std::int64_t& value);
std::uint8_t ParseUInt64Text(std::uint64_t flags, std::string_view text, std::uint64_t& value);
inline std::uint8_t ParseInt64Text(std::uint64_t flags, const char* text, std::int64_t& value)
{
    return ParseInt64Text(flags, std::string_view(text != nullptr ? text : ""), value);
}
inline std::uint8_t ParseUInt64Text(std::uint64_t flags, const char* text, std::uint64_t& value)
{
    return ParseUInt64Text(flags, std::string_view(text != nullptr ? text : ""), value);
}
// Optional '-', digits and at most one '.'; 0 or 255 (PARSE_INVALID).
std::uint8_t ParseFloatText(const char* text, float& value);
std::uint8_t ParseDoubleText(const char* text, double& value);
// "a.b.c.d" → the address, first group most significant; 0 or 255.
std::uint8_t ParseIPv4Text(const char* text, std::uint64_t& value);
// Whole text, automatic base ("0x" hex, leading 0 octal); false on leftovers
// or overflow. The value is written even when false.
bool ParseUInt32(const char* text, std::uint32_t& value);
bool ParseUInt16(const char* text, std::uint16_t& value);
// A 32-bit number setting of the environment, decimal or hexadecimal after
// "0x" (nothing else: no sign, no blank, no octal): `fallback` when the
// setting is unset or empty, no value when its text does not convert or does
// not fit into 32 bits.
std::optional<std::uint32_t> NumberSetting(const char* name, std::uint32_t fallback);

// Decimal number at the start of the text (leading blanks skipped, the rest
// ignored): 0, or 3 "Data value is invalid." when none leads or it is out of range.
EStatus StringToInt32(const std::string& text, std::int32_t& value);
EStatus StringToUInt32(const std::string& text, std::uint32_t& value);
EStatus StringToInt64(const std::string& text, std::int64_t& value);
EStatus StringToFloat(const std::string& text, float& value);
EStatus StringToDouble(const std::string& text, double& value);

// "0", "clr", "clear", "Empty" in any case, or the empty text.
bool IsClearWord(std::string_view text);

// Thousandths as text with exactly three decimals (1234 → "1.234").
std::string FixedPoint3ToString(std::int64_t thousandths);
std::string UFixedPoint3ToString(std::uint64_t thousandths);

// "%02X-%02X-%02X-%02X-%02X-%02X".
std::string MacAddressToString(const std::uint8_t* mac);
struct SMacAddress
{
    std::array<std::uint8_t, 6> bytes{};
    bool valid = false;
};
// Six '-'-separated hexadecimal groups, each at most 255.
SMacAddress StringToMacAddress(std::string_view text);

// "1st", "2nd", "3rd", else the number and "th"; 256 or more throws CIdAssertException.
std::string OrdinalText(std::uint32_t number);

// Replaces the separators by NUL in place and collects the non-empty tokens
// (at most kMaxTokens); returns their count.
inline constexpr std::size_t kMaxTokens = 10;
std::size_t SplitTokens(char* text, char separator, char* (&tokens)[kMaxTokens]);
// Splits at every occurrence of any of the delimiter characters; empty pieces
// are kept, except after a final delimiter.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);
// The same into at most six places; returns the number of pieces filled.
std::size_t SplitString6(const std::string& text, const std::string& delimiters,
                         std::string (&pieces)[6]);
// Removes every blank, tab, CR and LF.
void RemoveWhitespace(std::string& text);
// Removes blanks, tabs, CR, LF, VT and FF at both ends, in place.
void TrimWhitespace(std::string& text);
// Same length and the same bytes, ASCII letters compared without case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The text with its ASCII letters upper-cased (other bytes unchanged).
std::string ToUpperAscii(std::string_view text);
// Copies count bytes into the field and zero-fills the rest of it.
void CopyZeroPadded(void* field, std::size_t field_size, const void* source, std::size_t count);
// True when the host file could be opened and closed; size 0 when not.
bool GetHostFileSize(const char* file_name, std::uint64_t& size);

// Smallest n with 2^n >= value; -1 for values <= 0.
std::int16_t CeilLog2(std::int32_t value);
// Bits needed to index count entries (0 for 0 and 1).
std::uint8_t BitsForCount(std::uint32_t count);
// (1 << width) - 1; width above 32 throws std::out_of_range.
std::uint32_t MaskFromBitWidth(std::uint8_t width);

// A value as mantissa / 2^shift.
struct SMantissaShift
{
    std::int32_t mantissa = 0;
    std::uint16_t shift = 0;
};
// Largest mantissa below 2^31 - 1; magnitudes up to 2^-63 give {0, 0}.
SMantissaShift DoubleToMantissaShift32(double value);
// Mantissa below 32767, packed as shift << 16 | 16-bit mantissa.
std::uint32_t DoubleToMantissaShift16(double value);
// Mantissa below 2^bits.
SMantissaShift DoubleToMantissaShiftBits(std::uint8_t bits, double value);

// Copies count bytes in reverse order (the two areas may be the same).
void ReverseBytes(const void* source, void* destination, std::size_t count);
std::uint16_t ReadBigEndian16(const std::uint8_t* bytes);
std::uint32_t ReadBigEndian32(const std::uint8_t* bytes);
void WriteBigEndian16(std::uint16_t value, std::uint8_t* bytes);
void WriteBigEndian32(std::uint32_t value, std::uint8_t* bytes);
