// The global thread-context log publisher of the offline drive: formats each
// accepted call into one line and keeps the lines until it is destroyed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CMutex.h"

class CLogPublisherThreadOffline
{
public:
    static constexpr std::size_t FORMAT_BUFFER_SIZE = 1024;

    CLogPublisherThreadOffline(std::uint64_t time_offset, std::uint32_t allowed_mask, std::uint32_t enabled_mask,
                               std::uint8_t max_level);
    virtual ~CLogPublisherThreadOffline() = default;

    void Log(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void LogV(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format,
              va_list args);

    // Calls the callback once per stored line, oldest first; lines stay.
    void ForEachLine(const std::function<void(const std::string&)>& callback);

    void SetMaxLevel(std::uint8_t level) { m_max_level = level; }
    std::uint8_t GetMaxLevel() const { return m_max_level; }
    std::uint32_t GetAllowedMask() const { return m_allowed_mask; }
    std::uint32_t GetEnabledMask() const { return m_enabled_mask; }
    void SetEnabledMask(std::uint32_t mask) { m_enabled_mask = mask; }
    std::uint64_t GetTimeOffset() const { return m_time_offset; }
    void SetTimeOffset(std::uint64_t offset) { m_time_offset = offset; }

    // The process-wide publisher; null while no drive core exists.
    static CLogPublisherThreadOffline* GetGlobal();
    static void SetGlobal(CLogPublisherThreadOffline* publisher);

private:
    std::uint64_t m_time_offset;
    std::uint32_t m_allowed_mask;
    std::uint32_t m_enabled_mask;
    vrx::CMutex m_mutex;
    std::vector<std::string> m_lines;
    std::uint8_t m_max_level;
    char m_buffer[FORMAT_BUFFER_SIZE] = {};
};
