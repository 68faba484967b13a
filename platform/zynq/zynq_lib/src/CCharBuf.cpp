#include "CCharBuf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "AssertException.h"
#include "HexText.h"

namespace {

constexpr const char* kCharBufSourcePath = "platform/zynq/zynq_lib/src/CCharBuff";
constexpr std::uint32_t kMinimumCapacity = 16;

char* AllocateStorage(std::uint32_t capacity)
{
    VRX_ASSERT_AT(capacity >= kMinimumCapacity, kCharBufSourcePath, 47);
    return new char[capacity];
}

// Writes the digits of value in the given base backwards from end; returns
// the first digit.
char* DigitsBackwards(std::uint64_t value, unsigned base, char* end)
{
    char* p = end;
    do {
        *--p = HexText::kDigits[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

}  // namespace

CCharBuf::CCharBuf(char* storage, std::uint32_t capacity)
    : CCharBuf(storage, capacity, capacity / 2)
{
}

CCharBuf::CCharBuf(char* storage, std::uint32_t capacity, std::uint32_t threshold)
    : m_start(storage), m_write(storage), m_capacity(capacity), m_threshold(threshold)
{
    VRX_ASSERT_AT(storage != nullptr && capacity >= kMinimumCapacity, kCharBufSourcePath, 47);
    m_write = m_start;
    *m_write = '\0';
}

void CCharBuf::Clear()
{
    m_write = m_start;
    *m_write = '\0';
}

void CCharBuf::OnFull()
{
    Clear();
}

void CCharBuf::EndOfReply()
{
}

void CCharBuf::CheckFill()
{
    VRX_ASSERT_AT(GetLength() <= m_capacity, kCharBufSourcePath, 61);
    if (GetLength() >= m_threshold) {
        OnFull();
    }
}

// Copies an item in one piece when it fits into the space left. A longer item
// would run past the storage; it is passed through the sink in pieces instead,
// so nothing is lost as long as the sink empties the buffer.
void CCharBuf::AppendRaw(const char* text, std::size_t length)
{
    if (length <= GetSpaceLeft()) {
        std::memcpy(m_write, text, length);
        m_write += length;
        *m_write = '\0';
        return;
    }
    StreamChars(text, length);
}

// Character by character; the sink takes the content whenever it reaches the
// threshold, and once more when the storage is full. A sink that keeps its
// text leaves no room: the rest is cut rather than written past the storage.
void CCharBuf::StreamChars(const char* text, std::size_t length)
{
    // Copied in runs that end where a character at a time would have called
    // the sink: at the threshold, or when the storage is full.
    std::size_t i = 0;
    while (i < length) {
        if (GetSpaceLeft() == 0) {
            OnFull();
            if (GetSpaceLeft() == 0) {
                break;
            }
        }
        std::size_t run = std::min<std::size_t>(length - i, GetSpaceLeft());
        if (GetLength() < m_threshold) {
            run = std::min<std::size_t>(run, m_threshold - GetLength());
        }
        std::memcpy(m_write, text + i, run);
        m_write += run;
        i += run;
        if (GetLength() == m_threshold) {
            *m_write = '\0';
            OnFull();
        }
    }
    *m_write = '\0';
}

CCharBuf& CCharBuf::operator<<(bool value)
{
    return *this << (value ? "true" : "false");
}

CCharBuf& CCharBuf::operator<<(char value)
{
    AppendRaw(&value, 1);
    CheckFill();
    return *this;
}

CCharBuf& CCharBuf::operator<<(const char* text)
{
    if (text != nullptr) {
        AppendRaw(text, std::strlen(text));
        CheckFill();
    }
    return *this;
}

CCharBuf& CCharBuf::operator<<(const std::string& text)
{
    return *this << std::string_view(text);
}

CCharBuf& CCharBuf::operator<<(std::string_view text)
{
    AppendRaw(text.data(), text.size());
    CheckFill();
    return *this;
}

void CCharBuf::AppendSigned(std::int64_t value, const char* printf_format, bool wide)
{
    char text[32];
    char* const end = text + sizeof(text);
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (m_signed_mode == kModeDecimal || m_signed_mode == kModeHex) {
        char* p;
        if (m_signed_mode == kModeDecimal) {
            p = DigitsBackwards(magnitude, 10, end);
        } else {
            p = DigitsBackwards(magnitude, 16, end);
            *--p = 'x';
            *--p = '0';
        }
        if (value < 0) {
            *--p = '-';
        }
        AppendRaw(p, static_cast<std::size_t>(end - p));
    } else {
        const int n = wide ? std::snprintf(text, sizeof(text), printf_format, static_cast<long long>(value))
                           : std::snprintf(text, sizeof(text), printf_format, static_cast<int>(value));
        if (n > 0) {
            AppendRaw(text, std::strlen(text));
        }
    }
    CheckFill();
}

void CCharBuf::AppendUnsigned(std::uint64_t value, const char* printf_format, bool wide)
{
    char text[32];
    char* const end = text + sizeof(text);
    if (m_unsigned_mode == kModeDecimal) {
        char* p = DigitsBackwards(value, 10, end);
        AppendRaw(p, static_cast<std::size_t>(end - p));
    } else if (m_unsigned_mode == kModeHex) {
        char* p = DigitsBackwards(value, 16, end);
        *--p = 'x';
        *--p = '0';
        AppendRaw(p, static_cast<std::size_t>(end - p));
    } else {
        const int n = wide
            ? std::snprintf(text, sizeof(text), printf_format, static_cast<unsigned long long>(value))
            : std::snprintf(text, sizeof(text), printf_format, static_cast<unsigned>(value));
        if (n > 0) {
            AppendRaw(text, std::strlen(text));
        }
    }
    CheckFill();
}

CCharBuf& CCharBuf::operator<<(std::int8_t value)
{
    AppendSigned(value, m_format_s32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::int16_t value)
{
    AppendSigned(value, m_format_s32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::int32_t value)
{
    AppendSigned(value, m_format_s32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::int64_t value)
{
    AppendSigned(value, m_format_s64, true);
    return *this;
}

CCharBuf& CCharBuf::operator<<(long long value)
{
    AppendSigned(static_cast<std::int64_t>(value), m_format_s64, true);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::uint8_t value)
{
    AppendUnsigned(value, m_format_u32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::uint16_t value)
{
    AppendUnsigned(value, m_format_u32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::uint32_t value)
{
    AppendUnsigned(value, m_format_u32, false);
    return *this;
}

CCharBuf& CCharBuf::operator<<(std::uint64_t value)
{
    AppendUnsigned(value, m_format_u64, true);
    return *this;
}

CCharBuf& CCharBuf::operator<<(unsigned long long value)
{
    AppendUnsigned(static_cast<std::uint64_t>(value), m_format_u64, true);
    return *this;
}

CCharBuf& CCharBuf::operator<<(double value)
{
    // "%f" of the largest doubles needs over 300 characters.
    char text[400];
    const int n = std::snprintf(text, sizeof(text), "%f", value);
    if (n > 0) {
        AppendRaw(text, std::strlen(text));
    }
    CheckFill();
    return *this;
}

CCharBuf& CCharBuf::Write(const char* text)
{
    if (text != nullptr) {
        StreamChars(text, std::strlen(text));
        CheckFill();
    }
    return *this;
}

int CCharBuf::Printf(const char* format, ...)
{
    if (format == nullptr) {
        return -1;
    }
    const std::uint32_t space = GetSpaceLeft();
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_write, space, format, args);
    va_end(args);
    if (n < 0 || (n > 0 && static_cast<std::uint32_t>(n) >= space)) {
        *m_write = '\0';
        return -1;
    }
    m_write += n;
    *m_write = '\0';
    CheckFill();
    return n;
}

CCharBuf& CCharBuf::AppendHex32(std::uint32_t value)
{
    char text[8];
    HexText::WriteU32(text, value);
    AppendRaw(text, sizeof(text));
    CheckFill();
    return *this;
}

void CCharBuf::AppendCompactDigits(std::uint64_t value)
{
    char text[12];
    std::size_t n = 0;
    while (value != 0) {
        text[n++] = COMPACT_DIGITS[value & 0x3Fu];
        value >>= 6;
    }
    AppendRaw(text, n);
}

CCharBuf& CCharBuf::AppendCompact32(std::uint32_t value)
{
    AppendCompactDigits(static_cast<std::uint32_t>(value << 1));
    return *this;
}

CCharBuf& CCharBuf::AppendCompact64(std::int64_t value)
{
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    AppendCompactDigits((magnitude << 1) | (value < 0 ? 1u : 0u));
    return *this;
}

CCharBuf& CCharBuf::HexDump(const std::uint8_t* bytes, std::uint16_t count, bool with_offsets)
{
    if (bytes == nullptr) {
        count = 0;
    }
    const std::uint8_t mode = m_signed_mode;
    const char* byte_format = m_format_u32;
    const char* offset_format = m_format_u32;
    if (mode == kModeHex) {
        byte_format = "%02X";
        offset_format = count < 257 ? "%02X" : "%08X";
    } else if (mode == kModeDecimal) {
        byte_format = "%03d";
        offset_format = count < 101 ? "%02d" : "%08d";
    }
    char text[32];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t column = i % 16;
        if (column == 0 && with_offsets) {
            if (std::snprintf(text, sizeof(text), offset_format, i) > 0) {
                *this << static_cast<const char*>(text) << ": ";
            }
        }
        if (mode == kModeHex) {
            *HexText::WriteByte(text, bytes[i]) = '\0';
            *this << static_cast<const char*>(text);
        } else if (std::snprintf(text, sizeof(text), byte_format, static_cast<unsigned>(bytes[i])) > 0) {
            *this << static_cast<const char*>(text);
        }
        const bool line_end = column == 15 || i + 1 == count;
        *this << (line_end ? "\r\n" : " ");
    }
    if (count == 0) {
        *this << "\r\n";
    }
    SetNumberFormat(mode);
    return *this;
}

std::uint8_t CCharBuf::SetNumberFormat(std::uint8_t mode)
{
    const std::uint8_t previous = m_signed_mode;
    m_signed_mode = mode;
    m_unsigned_mode = mode;
    switch (mode) {
    case kModeDecimal:
        m_format_u32 = "%u";
        m_format_u64 = "%llu";
        break;
    case kModeHex:
        m_format_u32 = "%#x";
        m_format_u64 = "%#llx";
        break;
    case kModeHexSuffix:
        m_format_u32 = "%Xh";
        m_format_u64 = "%llXh";
        break;
    default:
        return previous;
    }
    m_format_s32 = "%d";
    m_format_s64 = "%lld";
    return previous;
}

CCharBufWithAllocatedBuffer::CCharBufWithAllocatedBuffer(std::uint32_t capacity)
    : CCharBuf(AllocateStorage(capacity), capacity)
{
}

CCharBufWithAllocatedBuffer::~CCharBufWithAllocatedBuffer()
{
    delete[] GetStart();
}

CCharBufWithExternalBuffer::CCharBufWithExternalBuffer(char* array, std::uint32_t capacity)
    : CCharBuf(array, capacity)
{
}

CCharBufWithExternalBuffer::CCharBufWithExternalBuffer(char* array, std::uint32_t capacity,
                                                       std::uint32_t threshold)
    : CCharBuf(array, capacity, threshold)
{
}
