// The global thread-context log publisher of the offline drive: formats each
// accepted call into one line and keeps the newest lines, up to a bound on
// their text, until it is destroyed. Its reading side is always empty: the
// lines go only to the host's "log" command.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "CLogPublisherThread.h"
#include "CMutex.h"
#include "Log.h"

class CLogPublisherThreadOffline : public CLogPublisherThread, public Log::ISink
{
public:
    static constexpr std::size_t FORMAT_BUFFER_SIZE = 1024;
    // Text kept at most (4 MiB); the oldest lines make room for new ones.
    static constexpr std::size_t MAX_STORED_TEXT = std::size_t{4} << 20;

    CLogPublisherThreadOffline(std::uint64_t time_offset, std::uint32_t allowed_mask, std::uint32_t enabled_mask,
                               std::uint8_t max_level);
    ~CLogPublisherThreadOffline() override = default;

    using CLogPublisherThread::Log;
    // Stores "<path>:<line>: <level name> <message>", cut to 1023 characters;
    // calls above the maximum level are dropped.
    void LogV(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format,
              va_list args) override __attribute__((format(printf, 6, 0)));

    // Calls the callback once per stored line, oldest first; lines stay.
    void ForEachLine(const std::function<void(const std::string&)>& callback);
    // Lines dropped to keep the stored text within its bound.
    std::uint64_t GetDroppedCount();

    void SetMaxLevel(std::uint8_t level) { m_max_level.store(level, std::memory_order_relaxed); }
    std::uint8_t GetMaxLevel() const { return m_max_level.load(std::memory_order_relaxed); }

    // Reading side towards the logger: never holds an entry.
    void BeginRead() override {}
    bool IsEmpty() override { return true; }
    const CLogEntry& CurrentEntry() override;
    void Next() override {}
    std::uint32_t LostCount() override { return 0; }

    // The sink of Log::IsEnabled and Log::Write.
    bool IsSourceEnabled(std::uint8_t source) const override
    {
        return (GetEnabledMask() & Log::SourceBit(source)) != 0;
    }
    void WriteV(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format,
                va_list args) override __attribute__((format(printf, 6, 0)))
    {
        LogV(line, path, source, level, format, args);
    }

    // The process-wide publisher, which is also the sink of Log::Write; null
    // while no drive core exists.
    static CLogPublisherThreadOffline* GetGlobal();
    static void SetGlobal(CLogPublisherThreadOffline* publisher);

private:
    vrx::CMutex m_mutex;
    std::deque<std::string> m_lines;
    std::size_t m_stored_text = 0;
    std::uint64_t m_dropped = 0;
    std::atomic<std::uint8_t> m_max_level;
    char m_buffer[FORMAT_BUFFER_SIZE] = {};
};
