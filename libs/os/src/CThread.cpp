#include "CThread.h"

#include "AssertException.h"
#include "CThread_offline.h"

namespace vrx {

namespace {
// Set by RefuseNextStart, taken by the next constructor on the same thread.
thread_local bool t_refuse_next_start = false;
}  // namespace

void CThread::RefuseNextStart()
{
    t_refuse_next_start = true;
}

CThread::CThread() : m_crash_flag(std::make_unique<std::atomic<std::uint8_t>>(0)) {}

CThread::CThread(const char* name, EntryFunction entry, std::int32_t priority, const void* /*reserved*/,
                 void* context)
    : m_crash_flag(std::make_unique<std::atomic<std::uint8_t>>(0))
{
    VRX_ASSERT_AT(priority < PRIORITY_LIMIT, offline::kThreadSource, 63);
    if (t_refuse_next_start) {
        t_refuse_next_start = false;
        m_start_failed = true;
        return;
    }
    offline::InstallFatalSignalReport();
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
