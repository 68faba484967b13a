#include "CCommandHandler.h"

#include "CCommand.h"
#include "CCommandRequest.h"
#include "CMessageQueue.h"
#include "Log.h"

CCommandHandler::CCommandHandler()
    : m_jobs(std::make_unique<vrx::CMessageQueue>(static_cast<std::uint32_t>(sizeof(CCommandJob)), QUEUE_DEPTH))
{
}

CCommandHandler::~CCommandHandler()
{
    // Jobs nobody ran: their records marked for deletion would be lost.
    while (m_jobs->Count() > 0) {
        CCommandJob job;
        m_jobs->Receive(&job);
        if (job.delete_completion != 0) {
            delete job.completion;
        }
    }
    m_jobs.reset();
}

bool CCommandHandler::PostJob(const CCommandJob& job) { return m_jobs->Send(&job); }

std::uint32_t CCommandHandler::PendingJobs() const { return m_jobs->Count(); }

bool CCommandHandler::QueueSetCommand(CCommand* keyword, const CCommandRequest& request,
                                      CCommandJobCompletion* completion, std::uintptr_t context, bool delete_completion)
{
    if (keyword == nullptr) {
        return false;
    }
    CCommandJob job;
    job.id = keyword->GetId();
    job.kind = CCommandJob::KIND_WRITE;
    job.value = request.value;
    job.argument = request.argument;
    job.instance = keyword->GetInstance();
    job.completion = completion;
    job.context = context;
    job.requester = request.requester;
    job.delete_completion = delete_completion ? 1 : 0;
    return PostJob(job);
}

bool CCommandHandler::QueueSetValue(std::uint16_t id, std::uint64_t value, CCommandJobCompletion* completion,
                                    std::uintptr_t context, std::uintptr_t argument, std::uint16_t instance,
                                    std::uint16_t requester, bool delete_completion)
{
    CCommandJob job;
    job.id = id;
    job.kind = CCommandJob::KIND_WRITE;
    job.value = value;
    job.argument = argument;
    job.instance = instance;
    job.completion = completion;
    job.context = context;
    job.requester = requester;
    job.delete_completion = delete_completion ? 1 : 0;
    return PostJob(job);
}

bool CCommandHandler::QueueGetValue(std::uint16_t id, CCommandJobCompletion* completion, std::uintptr_t context,
                                    std::uintptr_t argument, std::uint16_t instance)
{
    CCommandJob job;
    job.id = id;
    job.kind = CCommandJob::KIND_READ;
    job.argument = argument;
    job.instance = instance;
    job.completion = completion;
    job.context = context;
    job.requester = CmdRequester::Interpreter;
    job.delete_completion = 1;
    return PostJob(job);
}

bool CCommandHandler::ProcessJob()
{
    CCommandJob job;
    m_jobs->Receive(&job);

    CCommandJobResult result;
    result.status = RunJob(job, result);

    if (CCommandJobCompletion* completion = job.completion; completion != nullptr) {
        if (completion->first != nullptr) {
            completion->first(completion->user, &result, completion->value_a, job.context);
        }
        for (const auto callback : completion->further) {
            if (callback != nullptr) {
                callback(completion->user, &result, completion->value_a, completion->value_b, job.context);
            }
        }
        if (job.delete_completion != 0) {
            delete completion;
        }
    }
    return true;
}

EStatus CCommandHandler::RunJob(const CCommandJob& job, CCommandJobResult& result)
{
    if (job.command != nullptr) {
        CCommandRequest request;
        request.id = job.command->GetId();
        request.operation = job.kind == CCommandJob::KIND_WRITE ? CmdOperation::Write : CmdOperation::Read;
        request.value = job.value;
        request.argument = job.argument;
        request.requester = CmdRequester::Interpreter;
        return job.command->Execute(request);
    }

    CCommand* keyword = GetCommandInstance(job.id, job.instance);
    switch (job.kind) {
    case CCommandJob::KIND_READ: {
        std::uint64_t value = 0;
        const EStatus status = keyword->GetValue(value, job.argument);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Warning, LOG_GET_FAILED, static_cast<int>(job.id),
                    static_cast<int>(status));
            return status;
        }
        result.value = value;
        return status;
    }
    case CCommandJob::KIND_WRITE: {
        const EStatus status = keyword->SetValue(job.value, job.argument, job.requester, 0, 0);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Warning, LOG_SET_FAILED, static_cast<int>(job.id),
                    static_cast<int>(status));
        }
        keyword->NotifyBackgroundWrite();
        return status;
    }
    default: VRX_FAIL_AT(LOG_PATH, __LINE__);
    }
}
