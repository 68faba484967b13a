// "service_thread": the drive's one executor of command lines. It takes the
// pooled messages from the service queue in the order they were posted,
// hands each line to the command-line executor (the lines of a packed
// message one after the other) and gives the block back to the pool, until
// it takes the ending request (sender 6).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "CMessageServiceObject.h"
#include "CThread.h"

class IServiceExecutor;

namespace vrx {
class CMessageQueue;
}

class CServiceThread
{
public:
    static constexpr std::int32_t PRIORITY = 8;
    // Most messages taken from the queue at once; a batch ends with an
    // ending request, so the lines behind it stay queued.
    static constexpr std::uint32_t RECEIVE_BATCH = 16;

    // The queue carries message pointers (ServiceQueue::ENTRY_SIZE).
    CServiceThread(vrx::CMessageQueue& service_queue, IServiceExecutor& executor);
    // Ends and joins a thread that still runs.
    ~CServiceThread();
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;

    // True when every executed line is to get twice the normal time-out (the
    // fieldbus asks for it). Unset: never.
    void SetDoubledTimeoutQuery(std::function<bool()> query) { m_doubled_timeout = std::move(query); }
    // Run once per loop pass before the thread waits for the next message
    // (the core counts the pass in its diagnostics and updates the simulated
    // hardware).
    void SetLoopHook(std::function<void()> hook) { m_loop_hook = std::move(hook); }

    // Starts "service_thread"; false when the thread failed to start.
    bool Start();
    // The thread body: returns once it has taken an ending request. Start
    // runs it; a core may also call it from its own entry.
    void Run();
    // Posts the ending request. Lines queued before it are executed first;
    // lines queued after it never are.
    void PostEndingRequest();
    // Posts the ending request when the thread runs and waits for its end.
    void Stop();
    bool IsRunning() const { return m_thread.Joinable(); }
    bool IsFailed() const { return m_thread.IsFailed(); }

    // Execution time in nanoseconds of the last executed message and the
    // longest since the last reset (written only by the service thread).
    std::uint32_t& ExecuteTime() { return m_execute_time; }
    std::uint32_t& ExecuteTimeMax() { return m_execute_time_max; }

private:
    static void Entry(void* context);
    std::uint32_t TimeoutMultiplier(std::uint8_t sender) const;

    vrx::CMessageQueue& m_service_queue;
    IServiceExecutor& m_executor;
    std::function<bool()> m_doubled_timeout;
    std::function<void()> m_loop_hook;
    std::uint32_t m_execute_time = 0;
    std::uint32_t m_execute_time_max = 0;
    // Stands in for a pooled block when the pool is exhausted at shutdown;
    // the pool ignores it when it is given back.
    CMessageServiceObject m_spare_ending_request{};
    // The line of a packed message being executed (service thread only).
    CMessageServiceObject m_line{};
    std::atomic<bool> m_end_posted{false};
    std::atomic<bool> m_ended{false};
    vrx::CThread m_thread;
};
