// Text output buffer of every reply, listing and dump: a fixed array with
// number formatting. Once the text reaches half the capacity it goes to the
// sink of the derived buffer (OnFull); the plain buffers drop it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CCharBuf
{
public:
    // Number modes (SetNumberFormat): decimal, "0x" hexadecimal, printf with
    // the format texts, and printf with the unsigned "%Xh" form.
    static constexpr std::uint8_t kModeDecimal = 0;
    static constexpr std::uint8_t kModeHex = 1;
    static constexpr std::uint8_t kModePrintf = 2;
    static constexpr std::uint8_t kModeHexSuffix = 3;

    virtual ~CCharBuf() = default;
    CCharBuf(const CCharBuf&) = delete;
    CCharBuf& operator=(const CCharBuf&) = delete;

    // Empties the content (NUL at the start).
    virtual void Clear();
    // Which kind of output this is (0 none, 1 telnet, 2 CANopen text, ...).
    virtual std::uint8_t ChannelCode() const = 0;
    // The content reached the threshold or the reply ended: the base drops the
    // text; derived buffers hand it to their sink and empty the buffer.
    virtual void OnFull();
    // Called by the interpreter after its end-of-line flush; nothing here.
    virtual void EndOfReply();
    // After every append: asserts the content fits, calls OnFull at the threshold.
    virtual void CheckFill();

    CCharBuf& operator<<(bool value);
    CCharBuf& operator<<(char value);
    CCharBuf& operator<<(const char* text);
    CCharBuf& operator<<(const std::string& text);
    CCharBuf& operator<<(std::string_view text);
    CCharBuf& operator<<(std::int8_t value);
    CCharBuf& operator<<(std::int16_t value);
    CCharBuf& operator<<(std::int32_t value);
    CCharBuf& operator<<(std::int64_t value);
    CCharBuf& operator<<(long long value);
    CCharBuf& operator<<(std::uint8_t value);
    CCharBuf& operator<<(std::uint16_t value);
    CCharBuf& operator<<(std::uint32_t value);
    CCharBuf& operator<<(std::uint64_t value);
    CCharBuf& operator<<(unsigned long long value);
    CCharBuf& operator<<(double value);

    // Appends the text character by character; OnFull runs whenever the
    // content reaches the threshold, so long texts flow through the sink.
    CCharBuf& Write(const char* text);
    // printf-style text into the space left. Returns the number of characters
    // appended, or -1 (nothing appended) when it does not fit or fails.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Exactly eight upper-case hexadecimal digits, no prefix.
    CCharBuf& AppendHex32(std::uint32_t value);
    // The alphabet of the recorder's compact base-64 digits.
    static constexpr char COMPACT_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

    // Compact base-64 digits of the recorder, least significant first;
    // nothing for 0. No threshold check: the caller ends the item.
    CCharBuf& AppendCompact32(std::uint32_t value);
    CCharBuf& AppendCompact64(std::int64_t value);
    // 16 bytes a line, in the current mode (hex "%02X" or decimal "%03d"),
    // optionally each line led by the offset of its first byte and ": ".
    CCharBuf& HexDump(const std::uint8_t* bytes, std::uint16_t count, bool with_offsets);

    // Sets both number modes; returns the previous signed mode.
    std::uint8_t SetNumberFormat(std::uint8_t mode);
    std::uint8_t GetSignedMode() const { return m_signed_mode; }
    std::uint8_t GetUnsignedMode() const { return m_unsigned_mode; }

    // Restores the number mode in force at construction when it goes out of scope.
    class CNumberFormatGuard
    {
    public:
        CNumberFormatGuard(CCharBuf& buffer, std::uint8_t mode)
            : m_buffer(buffer), m_previous(buffer.SetNumberFormat(mode)) {}
        ~CNumberFormatGuard() { m_buffer.SetNumberFormat(m_previous); }
        CNumberFormatGuard(const CNumberFormatGuard&) = delete;
        CNumberFormatGuard& operator=(const CNumberFormatGuard&) = delete;

    private:
        CCharBuf& m_buffer;
        std::uint8_t m_previous;
    };

    // The current content (NUL-terminated) and its length.
    const char* GetText() const { return m_start; }
    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_write - m_start); }
    std::string_view GetView() const { return std::string_view(m_start, GetLength()); }
    bool IsEmpty() const { return m_write == m_start; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetThreshold() const { return m_threshold; }
    // Characters that can still be appended (one place stays for the NUL).
    std::uint32_t GetSpaceLeft() const { return m_capacity - 1 - GetLength(); }

    // The more-follows flag of the message being answered; while set, the
    // interpreter skips its end-of-line flush.
    bool GetHold() const { return m_hold != 0; }
    void SetHold(bool hold) { m_hold = hold ? 1 : 0; }

protected:
    // Storage of capacity bytes (at least 16), threshold capacity / 2 unless given.
    CCharBuf(char* storage, std::uint32_t capacity);
    CCharBuf(char* storage, std::uint32_t capacity, std::uint32_t threshold);

    char* GetStart() const { return m_start; }

private:
    void AppendRaw(const char* text, std::size_t length);
    void StreamChars(const char* text, std::size_t length);
    void AppendSigned(std::int64_t value, const char* printf_format, bool wide);
    void AppendUnsigned(std::uint64_t value, const char* printf_format, bool wide);
    void AppendCompactDigits(std::uint64_t value);

    char* m_start;
    char* m_write;
    std::uint32_t m_capacity;
    std::uint32_t m_threshold;
    std::uint8_t m_hold = 0;
    std::uint8_t m_signed_mode = kModeDecimal;
    std::uint8_t m_unsigned_mode = kModeDecimal;
    const char* m_format_s32 = "%d";
    const char* m_format_u32 = "%u";
    const char* m_format_s64 = "%lld";
    const char* m_format_u64 = "%llu";
};

// A buffer that owns its storage (allocated at construction, freed by the
// destructor). Still abstract: the derived buffer gives the channel code.
class CCharBufWithAllocatedBuffer : public CCharBuf
{
public:
    explicit CCharBufWithAllocatedBuffer(std::uint32_t capacity);
    ~CCharBufWithAllocatedBuffer() override;
};

// A buffer over an array that the caller supplies and keeps.
class CCharBufWithExternalBuffer : public CCharBuf
{
public:
    CCharBufWithExternalBuffer(char* array, std::uint32_t capacity);
    CCharBufWithExternalBuffer(char* array, std::uint32_t capacity, std::uint32_t threshold);
    ~CCharBufWithExternalBuffer() override = default;
};
