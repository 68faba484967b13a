// The global thread-context log publisher of the offline drive: formats each
// accepted call into one line and keeps the lines until it is destroyed. Its
// reading side is always empty: the lines go only to the host's "log" command.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CLogPublisherThread.h"
#include "CMutex.h"

class CLogPublisherThreadOffline : public CLogPublisherThread
{
public:
    static constexpr std::size_t FORMAT_BUFFER_SIZE = 1024;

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

    void SetMaxLevel(std::uint8_t level) { m_max_level.store(level, std::memory_order_relaxed); }
    std::uint8_t GetMaxLevel() const { return m_max_level.load(std::memory_order_relaxed); }

    // Reading side towards the logger: never holds an entry.
    void BeginRead() override {}
    bool IsEmpty() override { return true; }
    const CLogEntry& CurrentEntry() override;
    void Next() override {}
    std::uint32_t LostCount() override { return 0; }

    // The process-wide publisher; null while no drive core exists.
    static CLogPublisherThreadOffline* GetGlobal();
    static void SetGlobal(CLogPublisherThreadOffline* publisher);

private:
    vrx::CMutex m_mutex;
    std::vector<std::string> m_lines;
    std::atomic<std::uint8_t> m_max_level;
    char m_buffer[FORMAT_BUFFER_SIZE] = {};
};
