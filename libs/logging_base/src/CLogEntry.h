// One log entry as the logger and its readers see it: source, level, time
// stamp and source line, with the message and source file given by the kind
// of entry. Format turns an entry into its one-line text.
#pragma once

#include <cstddef>
#include <cstdint>

class CLogEntry
{
public:
    // Format writes at most TEXT_SIZE - 1 characters and a NUL.
    static constexpr std::size_t TEXT_SIZE = 255;

    CLogEntry() = default;
    virtual ~CLogEntry() = default;

    virtual const char* GetMessage() const = 0;
    virtual const char* GetPath() const = 0;

    std::uint8_t GetSource() const { return m_source; }
    std::uint8_t GetLevel() const { return m_level; }
    std::uint64_t GetTimeStamp() const { return m_time_stamp; }
    std::uint32_t GetLine() const { return m_line; }
    void SetSource(std::uint8_t source) { m_source = source; }
    void SetLevel(std::uint8_t level) { m_level = level; }
    void SetTimeStamp(std::uint64_t time_stamp) { m_time_stamp = time_stamp; }
    void SetLine(std::uint32_t line) { m_line = line; }

    // Writes the entry text into `out`, which must hold at least TEXT_SIZE
    // bytes: " (DDd:HHh:MMm:SSs:mmmms:uuuus) (source) (level) path:line: message\n",
    // or for SafetyDevice entries only the time and the message.
    static void Format(const CLogEntry& entry, char* out);

    // Binary flash log record: 0x40, length, 8-byte time stamp, source and
    // level, 4-byte line, path length, path, message, Fletcher-16 (low byte
    // first) and 0x00, all little-endian.
    static constexpr std::size_t RECORD_BUFFER_SIZE = 256;
    static constexpr std::uint8_t RECORD_MARKER = 0x40;
    static constexpr std::size_t RECORD_OVERHEAD = 19;
    static constexpr std::size_t RECORD_PATH_LIMIT = 50;
    static constexpr std::size_t RECORD_MESSAGE_LIMIT = 188;
    static constexpr std::size_t RECORD_MAX_LENGTH = 255;
    // Builds the record of an entry into `out` (RECORD_BUFFER_SIZE bytes) and
    // gives its length. The message is shortened where path and message would
    // not fit the one-byte length. Source above 4 or level 6 and above are a
    // broken invariant.
    static bool Serialize(const CLogEntry& entry, std::uint8_t* out, std::size_t& length);

protected:
    CLogEntry(const CLogEntry&) = default;
    CLogEntry& operator=(const CLogEntry&) = default;

private:
    std::uint8_t m_source = 0;
    std::uint8_t m_level = 0;
    std::uint64_t m_time_stamp = 0;
    std::uint32_t m_line = 0;
};
