#include "CLogPublisherThreadOffline.h"

#include <cstdio>

#include "AssertException.h"
#include "CLogEntryFromThread.h"
#include "Log.h"

namespace {

std::atomic<CLogPublisherThreadOffline*> g_thread_publisher{nullptr};

constexpr const char* kSource = "CLogPublisherThreadOffline";

}  // namespace

CLogPublisherThreadOffline::CLogPublisherThreadOffline(std::uint64_t time_offset, std::uint32_t allowed_mask,
                                                       std::uint32_t enabled_mask, std::uint8_t max_level)
    : CLogPublisherThread(time_offset, allowed_mask, enabled_mask), m_max_level(max_level)
{
}

void CLogPublisherThreadOffline::LogV(std::uint32_t line, const char* path, std::uint8_t /*source*/,
                                      std::uint8_t level, const char* format, va_list args)
{
    if (level > GetMaxLevel()) {
        return;
    }
    vrx::CMutexLock lock(m_mutex);
    const int prefix = std::snprintf(m_buffer, sizeof(m_buffer), "%s:%d: %s ", path, static_cast<int>(line),
                                     Log::LevelName(level));
    VRX_ASSERT_AT(prefix >= 1, kSource, 34);
    const std::size_t used = static_cast<std::size_t>(prefix) < sizeof(m_buffer) ? static_cast<std::size_t>(prefix)
                                                                                 : sizeof(m_buffer) - 1;
    const int rest = std::vsnprintf(m_buffer + used, sizeof(m_buffer) - used, format, args);
    // An empty message is a valid call; only an encoding failure is broken.
    VRX_ASSERT_AT(rest >= 0, kSource, 40);
    m_lines.emplace_back(m_buffer);
    m_stored_text += m_lines.back().size();
    while (m_stored_text > MAX_STORED_TEXT) {
        m_stored_text -= m_lines.front().size();
        m_lines.pop_front();
        ++m_dropped;
    }
}

std::uint64_t CLogPublisherThreadOffline::GetDroppedCount()
{
    vrx::CMutexLock lock(m_mutex);
    return m_dropped;
}

void CLogPublisherThreadOffline::ForEachLine(const std::function<void(const std::string&)>& callback)
{
    vrx::CMutexLock lock(m_mutex);
    for (const auto& line : m_lines) {
        callback(line);
    }
}

const CLogEntry& CLogPublisherThreadOffline::CurrentEntry()
{
    // One empty entry for the whole process: this publisher hands out none.
    static const CLogEntryFromThread empty_entry;
    return empty_entry;
}

CLogPublisherThreadOffline* CLogPublisherThreadOffline::GetGlobal()
{
    return g_thread_publisher.load();
}

void CLogPublisherThreadOffline::SetGlobal(CLogPublisherThreadOffline* publisher)
{
    g_thread_publisher.store(publisher);
    Log::SetSink(publisher);
}
