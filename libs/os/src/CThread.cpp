#include "CThread.h"

#include "AssertException.h"
#include "CThread_offline.h"

namespace vrx {

CThread::CThread() : m_crash_flag(std::make_unique<std::atomic<std::uint8_t>>(0)) {}

CThread::CThread(const char* name, EntryFunction entry, std::int32_t priority, const void* /*reserved*/,
                 void* context)
    : m_crash_flag(std::make_unique<std::atomic<std::uint8_t>>(0))
{
    VRX_ASSERT_AT(priority < PRIORITY_LIMIT, offline::kThreadSource, 63);
    offline::InstallFatalSignalReport();
    // A refusal of the platform leaves as the standard library's system error.
    m_thread = std::thread(offline::RunThreadBody, name, entry, context, m_crash_flag.get());
}

CThread::~CThread() = default;

CThread::CThread(CThread&& other) noexcept
    : m_start_failed(other.m_start_failed),
      m_crash_flag(std::move(other.m_crash_flag)),
      m_thread(std::move(other.m_thread))
{
}

CThread& CThread::operator=(CThread&& other)
{
    if (this == &other) {
        return *this;
    }
    VRX_ASSERT_AT(!m_thread.joinable(), offline::kThreadSource, 85);
    m_thread = std::move(other.m_thread);
    m_start_failed = other.m_start_failed;
    m_crash_flag = std::move(other.m_crash_flag);
    return *this;
}

void CThread::Join()
{
    m_thread.join();
}

}  // namespace vrx
