// The drive's mutex. Constructed disabled it is a no-op lock, which a few
// owners rely on; CMutexLock is its scoped form.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vrx {

class CMutex
{
public:
    explicit CMutex(bool enabled = true) : m_enabled(enabled) {}
    virtual ~CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // The time-out is not used: an enabled mutex waits until it is owned.
    // Locking it again from the owning thread is a programming error and
    // throws std::system_error (resource_deadlock_would_occur) instead of
    // hanging.
    virtual bool Lock(std::uint32_t timeout_ms = 0);
    virtual void Unlock();
    virtual bool IsValid() { return true; }

    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled;
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

class CMutexLock
{
public:
    explicit CMutexLock(CMutex& mutex) : m_mutex(mutex), m_locked(mutex.Lock(0)) {}
    ~CMutexLock()
    {
        if (m_locked) {
            m_mutex.Unlock();
        }
    }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_mutex;
    bool m_locked;
};

}  // namespace vrx
