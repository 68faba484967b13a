// A named thread of the drive: an entry function with its context pointer,
// run under an exception report that logs any exception with the thread's
// name and ends that thread alone. The owner learns of it through IsFailed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace vrx {

class CThread
{
public:
    using EntryFunction = void (*)(void* context);

    // Priorities below this bound are accepted (and otherwise have no effect).
    static constexpr std::int32_t PRIORITY_LIMIT = 30;

    // Holds no thread.
    CThread();
    // Starts the thread before returning. `name` must outlive the thread: the
    // running thread reports with that pointer. `reserved` is not used.
    // A priority of 30 or more is a broken invariant, checked before any
    // thread exists.
    CThread(const char* name, EntryFunction entry, std::int32_t priority, const void* reserved, void* context);
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    CThread(CThread&& other) noexcept;
    // Takes over the other object's thread and flags; this object must hold
    // no thread.
    CThread& operator=(CThread&& other);

    // Waits until the thread has ended; the object then holds no thread.
    // Throws std::system_error when it holds none or when called from the
    // thread itself.
    void Join();
    // True while the object holds a started thread that was not joined.
    bool Joinable() const { return m_thread.joinable(); }

    // True when the start failed or the thread's entry ended by an exception.
    bool IsFailed() const
    {
        return m_start_failed || (m_crash_flag != nullptr && m_crash_flag->load(std::memory_order_acquire) != 0);
    }

private:
    // A start that failed. The platform here reports a refused start as the
    // standard library's system error instead, so nothing sets it; owners
    // still test it together with the crash flag.
    bool m_start_failed = false;
    std::unique_ptr<std::atomic<std::uint8_t>> m_crash_flag;
    std::thread m_thread;
};

}  // namespace vrx
