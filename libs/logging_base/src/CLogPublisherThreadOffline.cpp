#include "CLogPublisherThreadOffline.h"

#include <atomic>
#include <cstdio>

#include "AssertException.h"
#include "Log.h"

namespace {

std::atomic<CLogPublisherThreadOffline*> g_thread_publisher{nullptr};

const char* LevelName(std::uint8_t level)
{
    static const char* const kNames[] = {"Critical", "Error", "Warning", "Boot", "Info", "Debug"};
    return level < 6 ? kNames[level] : "unknown";
}

}  // namespace

CLogPublisherThreadOffline::CLogPublisherThreadOffline(std::uint64_t time_offset, std::uint32_t allowed_mask,
                                                       std::uint32_t enabled_mask, std::uint8_t max_level)
    : m_time_offset(time_offset), m_allowed_mask(allowed_mask), m_enabled_mask(enabled_mask), m_max_level(max_level)
{
}

void CLogPublisherThreadOffline::Log(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level,
                                     const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(line, path, source, level, format, args);
    va_end(args);
}

void CLogPublisherThreadOffline::LogV(std::uint32_t line, const char* path, std::uint8_t /*source*/,
                                      std::uint8_t level, const char* format, va_list args)
{
    if (level > m_max_level) {
        return;
    }
    vrx::CMutexLock lock(m_mutex);
    const int prefix = std::snprintf(m_buffer, sizeof(m_buffer), "%s:%d: %s ", path, static_cast<int>(line),
                                     LevelName(level));
    VRX_ASSERT_AT(prefix >= 1, "CLogPublisherThreadOffline", 34);
    const std::size_t used = static_cast<std::size_t>(prefix) < sizeof(m_buffer) ? static_cast<std::size_t>(prefix)
                                                                                 : sizeof(m_buffer) - 1;
    const int rest = std::vsnprintf(m_buffer + used, sizeof(m_buffer) - used, format, args);
    // An empty message is a valid call; only an encoding failure is broken.
    VRX_ASSERT_AT(rest >= 0, "CLogPublisherThreadOffline", 40);
    m_lines.emplace_back(m_buffer);
}

void CLogPublisherThreadOffline::ForEachLine(const std::function<void(const std::string&)>& callback)
{
    vrx::CMutexLock lock(m_mutex);
    for (const auto& line : m_lines) {
        callback(line);
    }
}

CLogPublisherThreadOffline* CLogPublisherThreadOffline::GetGlobal()
{
    return g_thread_publisher.load();
}

void CLogPublisherThreadOffline::SetGlobal(CLogPublisherThreadOffline* publisher)
{
    g_thread_publisher.store(publisher);
}

namespace Log {

bool IsEnabled(std::uint8_t source)
{
    CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
    return publisher != nullptr && source < 32 && (publisher->GetEnabledMask() & (1u << source)) != 0;
}

void Write(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format, ...)
{
    CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
    if (publisher == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    publisher->LogV(line, path, source, level, format, args);
    va_end(args);
}

}  // namespace Log
