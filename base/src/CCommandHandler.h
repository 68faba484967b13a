// The drive's command handler: the command list with a queue of keyword reads
// and writes (jobs) that other threads post, so that the keyword code runs on
// the thread that processes the queue (CCommandHandler::ProcessJob).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "CCommandHandlerBase.h"
#include "CCommandJob.h"
#include "EStatus.h"

class CCommand;
struct CCommandRequest;
namespace vrx {
class CMessageQueue;
}

class CCommandHandler : public CCommandHandlerBase
{
public:
    static constexpr const char* LOG_PATH = "base/src/CCommandHandler";
    static constexpr std::uint32_t QUEUE_DEPTH = 64;
    static constexpr const char* LOG_GET_FAILED = "Failed getting command %d in background thread with error %d";
    static constexpr const char* LOG_SET_FAILED = "Failed setting command %d in background thread with error %d";

    CCommandHandler();
    ~CCommandHandler() override;

    // A write job for the keyword's id and instance with the request's value,
    // argument and requester. False when the queue is full (nothing called).
    virtual bool QueueSetCommand(CCommand* keyword, const CCommandRequest& request, CCommandJobCompletion* completion,
                                 std::uintptr_t context, bool delete_completion);
    // A write job by id and instance.
    virtual bool QueueSetValue(std::uint16_t id, std::uint64_t value, CCommandJobCompletion* completion,
                               std::uintptr_t context, std::uintptr_t argument, std::uint16_t instance,
                               std::uint16_t requester, bool delete_completion);
    // A read job by id and instance (requester 1); the job deletes the
    // completion record after its callbacks, so it must come from new. When
    // the post is refused the record stays the caller's.
    virtual bool QueueGetValue(std::uint16_t id, CCommandJobCompletion* completion, std::uintptr_t context,
                               std::uintptr_t argument, std::uint16_t instance);

    // Posts a job as given (for example one that carries its own keyword object).
    bool PostJob(const CCommandJob& job);

    // Takes the oldest job, waiting while the queue is empty, runs it and
    // calls its completion callbacks. Answers true.
    bool ProcessJob();

    // Jobs waiting in the queue.
    std::uint32_t PendingJobs() const;

    // The handler's hardware-related status bits; the drive core's fault
    // collection ORs them into the hardware warning word of every axis.
    std::uint32_t GetStatusBits() const { return m_status_bits; }
    void SetStatusBits(std::uint32_t bits) { m_status_bits |= bits; }
    void ClearStatusBits(std::uint32_t bits) { m_status_bits &= ~bits; }

private:
    EStatus RunJob(const CCommandJob& job, CCommandJobResult& result);

    std::unique_ptr<vrx::CMessageQueue> m_jobs;
    std::uint32_t m_status_bits = 0;
};
