// Base of the log readers: the logger hands each entry that passes a
// reader's source filter and maximum level to its Write.
#pragma once

#include <cstdint>

#include "Log.h"

class CLogEntry;

class CLogReader
{
public:
    CLogReader(std::uint8_t source_filter = Log::ANY_SOURCE, std::uint8_t max_level = Log::Debug)
        : m_source_filter(source_filter), m_max_level(max_level) {}
    virtual ~CLogReader() = default;
    CLogReader(const CLogReader&) = delete;
    CLogReader& operator=(const CLogReader&) = delete;

    // A publisher lost `lost` entries before the current drain.
    virtual void QueueOverrun(std::uint32_t lost) = 0;
    virtual void Attach() = 0;
    virtual void Flush() = 0;
    virtual void Write(const CLogEntry& entry) = 0;

    // True when the entry's level and source pass this reader's filter.
    bool Accepts(const CLogEntry& entry) const;

    std::uint8_t GetSourceFilter() const { return m_source_filter; }
    std::uint8_t GetMaxLevel() const { return m_max_level; }

    // The overrun text of the text readers.
    static constexpr const char* OVERRUN_FORMAT = " (queue overrun - %d logs lost)\n";

private:
    std::uint8_t m_source_filter;
    std::uint8_t m_max_level;
};
