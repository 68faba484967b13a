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

protected:
    CLogEntry(const CLogEntry&) = default;
    CLogEntry& operator=(const CLogEntry&) = default;

private:
    std::uint8_t m_source = 0;
    std::uint8_t m_level = 0;
    std::uint64_t m_time_stamp = 0;
    std::uint32_t m_line = 0;
};
