#include "Safety/CSafetyThread.h"

#include "AssertException.h"
#include "Safety/CSafetyDevice.h"

namespace Safety {

CSafetyThread::CSafetyThread(CSafetyDevice* card)
    : m_card(card), m_queue(std::make_unique<vrx::CMessageQueue>(sizeof(std::uint32_t), DEPTH))
{
    VRX_ASSERT_AT(m_card != nullptr, SOURCE_PATH, 37);
}

CSafetyThread::~CSafetyThread()
{
    std::uint32_t job = 0;
    while (m_queue->Count() != 0) {
        (void)m_queue->Receive(&job, DRAIN_WAIT_MS);
    }
    m_timer.reset();
    m_queue.reset();
}

bool CSafetyThread::Post(std::uint32_t job)
{
    return m_queue->Send(&job, 0);
}

bool CSafetyThread::Take(std::uint32_t& job)
{
    // The queue's receive blocks until a job is there.
    return m_queue->Count() != 0 && m_queue->Receive(&job, 0);
}

bool CSafetyThread::PostWhenCyclic(std::uint32_t job)
{
    return m_card->LinkIsCyclic() && Post(job);
}

bool CSafetyThread::SendBrakeCommand() { return PostWhenCyclic(JOB_BRAKE_COMMAND); }

void CSafetyThread::OnTimer() { (void)Post(JOB_TIMER); }

bool CSafetyThread::SendBrakeTestJob() { return Post(JOB_BRAKE_TEST); }

void CSafetyThread::SendCacheRefresh() { (void)PostWhenCyclic(JOB_REFRESH_CACHE); }

bool CSafetyThread::SendModuleStateJob() { return Post(JOB_MODULE_STATE); }

void CSafetyThread::SendSafetyStateJob() { (void)PostWhenCyclic(JOB_SAFETY_STATE); }

bool CSafetyThread::SendReadLogJob() { return PostWhenCyclic(JOB_READ_LOG); }

}  // namespace Safety
