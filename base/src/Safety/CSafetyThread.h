// The worker of a safety card that talks to a module: a five-deep queue of
// numbered jobs that the card hands to the worker instead of doing them on
// its caller's thread, and the worker's timer. This program runs no worker
// thread and its timer never fires: queued jobs stay until the worker goes,
// and a full queue refuses further jobs.
#pragma once

#include <cstdint>
#include <memory>

#include "CMessageQueue.h"
#include "CTimer.h"
#include "ITimerHandler.h"

namespace Safety {

class CSafetyDevice;

class CSafetyThread : public ITimerHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyThread";
    static constexpr std::uint32_t DEPTH = 5;
    static constexpr std::uint32_t DRAIN_WAIT_MS = 1000;
    // Jobs.
    static constexpr std::uint32_t JOB_BRAKE_COMMAND = 1;
    static constexpr std::uint32_t JOB_TIMER = 2;
    static constexpr std::uint32_t JOB_BRAKE_TEST = 3;
    static constexpr std::uint32_t JOB_REFRESH_CACHE = 4;
    static constexpr std::uint32_t JOB_READ_LOG = 6;
    static constexpr std::uint32_t JOB_MODULE_STATE = 9;
    static constexpr std::uint32_t JOB_SAFETY_STATE = 12;

    // A null card is a programming error.
    explicit CSafetyThread(CSafetyDevice* card);
    // Drops every queued job, then goes.
    ~CSafetyThread() override;
    CSafetyThread(const CSafetyThread&) = delete;
    CSafetyThread& operator=(const CSafetyThread&) = delete;

    void SetTimer(std::unique_ptr<CTimer> timer) { m_timer = std::move(timer); }
    // Starts the timer the card gave; false without one.
    bool StartTimer() { return m_timer != nullptr && m_timer->Start(); }

    // The job senders run on the caller's thread; each answers whether the
    // job was queued. Jobs 1, 4, 6 and 12 are queued only while the link is
    // in its cyclic state.
    bool SendBrakeCommand();
    void OnTimer() override;
    virtual bool SendBrakeTestJob();
    void SendCacheRefresh();
    bool SendModuleStateJob();
    void SendSafetyStateJob();
    // The log reader's request to read the module's log lines.
    bool SendReadLogJob();
    // Any other job of the card.
    bool Post(std::uint32_t job);
    // Takes the oldest job at once; false when there is none.
    bool Take(std::uint32_t& job);
    std::uint32_t GetCount() { return m_queue->Count(); }

private:
    bool PostWhenCyclic(std::uint32_t job);

    CSafetyDevice* m_card;
    std::unique_ptr<vrx::CMessageQueue> m_queue;
    std::unique_ptr<CTimer> m_timer;
};

}  // namespace Safety
