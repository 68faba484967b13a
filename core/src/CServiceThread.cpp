#include "CServiceThread.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "AssertException.h"
#include "CCore.h"
#include "CMessageQueue.h"
#include "IServiceExecutor.h"
#include "ServiceQueue.h"
#include "SteadyClock.h"

namespace {

// Lines queued behind the ending request stay in the queue.
bool IsEndingRequest(const void* entry)
{
    CMessageServiceObject* message = nullptr;
    std::memcpy(&message, entry, sizeof message);
    return message != nullptr && message->m_channel == ServiceQueue::SENDER_END_REQUEST;
}
}  // namespace

CServiceThread::CServiceThread(vrx::CMessageQueue& service_queue, IServiceExecutor& executor)
    : m_service_queue(service_queue), m_executor(executor)
{
    VRX_ASSERT_AT(service_queue.GetMessageSize() == ServiceQueue::ENTRY_SIZE, CCore::SOURCE_PATH, __LINE__);
}

CServiceThread::~CServiceThread()
{
    Stop();
}

bool CServiceThread::Start()
{
    if (m_thread.Joinable()) {
        return false;
    }
    m_end_posted.store(false);
    m_ended.store(false);
    m_thread = vrx::CThread("service_thread", &CServiceThread::Entry, PRIORITY, nullptr, this);
    return !m_thread.IsFailed();
}

void CServiceThread::Entry(void* context)
{
    static_cast<CServiceThread*>(context)->Run();
}

std::uint32_t CServiceThread::TimeoutMultiplier(std::uint8_t sender) const
{
    if (m_doubled_timeout && m_doubled_timeout()) {
        return 2;
    }
    return sender == ServiceQueue::SENDER_LONG_TIMEOUT ? 3 : 1;
}

void CServiceThread::Run()
{
    // Messages are taken from the queue a batch at a time under one lock;
    // each line is still one loop pass, in the order posted, the lines of a
    // packed message one after the other.
    // The executed messages of a batch go back to the pool together before
    // the next batch is taken.
    CMessageServiceObject* batch[RECEIVE_BATCH] = {};
    CMessageServiceObject* done[RECEIVE_BATCH] = {};
    std::uint16_t done_count = 0;
    std::uint32_t taken = 0;
    std::uint32_t next = 0;
    // The packed message being executed line by line, and where its next
    // line starts.
    CMessageServiceObject* packed = nullptr;
    std::uint16_t packed_left = 0;
    std::size_t packed_offset = 0;
    std::uint32_t ended_at = 0;
    for (;;) {
        if (m_loop_hook) {
            m_loop_hook();
        }
        if (packed == nullptr && next == taken) {
            CMessageServiceObject::FreeMany(done, done_count);
            done_count = 0;
            next = 0;
            taken = m_service_queue.ReceiveMany(batch, RECEIVE_BATCH, &IsEndingRequest);
            if (taken == 0) {
                continue;
            }
        }
        // (A packed message carries lines only: never an ending request or a
        // notice.)
        CMessageServiceObject* message = packed != nullptr ? packed : batch[next++];
        if (message == nullptr) {
            continue;
        }
        if (message->m_channel == ServiceQueue::SENDER_END_REQUEST) {
            CMessageServiceObject::FreeMany(done, done_count);
            if (message != &m_spare_ending_request) {
                CMessageServiceObject::Free(message);
            }
            m_ended.store(true);
            return;
        }
        if (message->m_channel == ServiceQueue::SENDER_NOTICE) {
            // The notice's owner keeps the message.
            if (message->m_notice != nullptr) {
                message->m_notice->OnServiceNotice();
            }
            continue;
        }
        if (packed == nullptr && message->m_line_count > 0) {
            packed = message;
            packed_left = message->m_line_count;
            packed_offset = 0;
        }
        CMessageServiceObject* line = message;
        // A line that follows the previous one of its packed message at once
        // starts when that one ended: one clock reading per line.
        const bool follows_at_once = packed != nullptr && packed_offset != 0;
        if (packed != nullptr) {
            --packed_left;
            packed_offset = packed->ReadPacked(packed_offset, packed_left == 0, m_line);
            line = &m_line;
        }
        const std::uint32_t started_at = follows_at_once ? ended_at : GetSteadyClockNs32();
        m_executor.ExecuteLine(*line, TimeoutMultiplier(line->m_channel));
        if (packed == nullptr || packed_left == 0) {
            done[done_count++] = message;
            packed = nullptr;
        }
        ended_at = GetSteadyClockNs32();
        m_execute_time = ended_at - started_at;
        if (m_execute_time > m_execute_time_max) {
            m_execute_time_max = m_execute_time;
        }
    }
}

void CServiceThread::PostEndingRequest()
{
    m_end_posted.store(true);
    CMessageServiceObject* message = nullptr;
    if (CMessageServiceObject::GetPool() != nullptr) {
        message = CMessageServiceObject::Allocate();
    }
    if (message == nullptr) {
        message = &m_spare_ending_request;
    }
    message->Set("", ServiceQueue::SENDER_END_REQUEST, 0, nullptr, false);
    // The queue is full only while the thread still has 32 lines to execute;
    // each one it takes makes room.
    while (!m_service_queue.Send(&message) && !m_thread.IsFailed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CServiceThread::Stop()
{
    if (!m_thread.Joinable()) {
        return;
    }
    if (!m_end_posted.load() && !m_ended.load()) {
        PostEndingRequest();
    }
    m_thread.Join();
}
