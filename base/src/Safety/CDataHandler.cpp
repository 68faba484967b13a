#include "Safety/CDataHandler.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CDebugVariable.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/CDataLinkLayer.h"

namespace Safety {

namespace {

struct AnswerCode
{
    std::uint8_t code;
    EStatus status;
};

// The module's answer codes and the drive statuses they stand for; every
// other code is an unknown fault.
constexpr AnswerCode ANSWER_CODES[] = {
    {0, STATUS_SUCCESS},
    {1, CmdStatus::CommunicationError},
    {2, CmdStatus::InvalidData},
    {3, CmdStatus::ReadOnly},
    {4, CmdStatus::AccessDenied},
    {5, 256},  // SMM version conflict
    {6, 257},  // SMM request length mismatch
    {7, 258},  // SMM response length mismatch
    {8, 259},  // SMM is in wrong state
    {9, CmdStatus::InvalidData},
    {10, CmdStatus::InvalidData},
    {11, CmdStatus::InvalidData},
    {12, 260},  // SMM parameters file is not present
    {13, 261},  // SMM parameters file access
    {14, CmdStatus::DataNotFound},
    {18, 267},  // SMM BCC error
    {19, CmdStatus::Timeout},
    {20, CmdStatus::BufferOverflow},
    {21, 262},  // SMM wrong parity
    {22, CmdStatus::InvalidData},
    {36, CmdStatus::InvalidData},
    {37, CmdStatus::AccessDenied},
    {38, 263},  // SMM parameters are not verified
    {39, 264},  // SMM duplicate user name
    {40, CmdStatus::OutOfDataRange},
    {41, 265},  // SMM request invalid in current state
    {42, 266},  // SMM login session has expired
    {43, 352},  // SD Card Not Inserted.
    {44, 278},  // Invalid checksum
    {45, 283},  // SMM safety parameter file is too big
    {46, 380},  // SMM parameter validation failed.
};

}  // namespace

CDataHandler::CDataHandler(const char* class_name, const Timing& timing, std::uint8_t size)
    : m_size(size),
      m_lock_timeout(timing.lock_timeout_ms),
      m_requests{CRequestFromDrive(timing.lock_timeout_ms, timing.wait_timeout_ms, timing.timeout_cycles),
                 CRequestFromDrive(timing.lock_timeout_ms, timing.wait_timeout_ms, timing.timeout_cycles),
                 CRequestFromDrive(timing.lock_timeout_ms, timing.wait_timeout_ms, timing.timeout_cycles)}
{
    CDebugVariable::Register(class_name, "m_diagnostics_reject_request", &m_diagnostics_reject_request,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(class_name, "m_diagnostics_reject_response", &m_diagnostics_reject_response,
                             CDebugVariable::TYPE_U32);
}

bool CDataHandler::IsBusy() const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [](const CRequestFromDrive& request) { return request.IsPending(); });
}

EStatus CDataHandler::TranslateCode(std::uint8_t code)
{
    for (const AnswerCode& entry : ANSWER_CODES) {
        if (entry.code == code) {
            return entry.status;
        }
    }
    return CmdStatus::UnknownFault;
}

EStatus CDataHandler::CreateRequest(const std::uint8_t* request, std::uint8_t length, std::uint8_t* response,
                                    std::uint8_t response_capacity, std::uint8_t* response_length, bool no_wait)
{
    if (response_length != nullptr) {
        *response_length = 0;
    }
    if (request == nullptr || length == 0) {
        return CmdStatus::InvalidData;
    }
    // Callers that do not wait take the lock as well: two callers must never
    // fill one position.
    if (!m_lock.Lock(m_lock_timeout)) {
        return CmdStatus::Timeout;
    }
    const std::uint8_t position = m_next_pos.load(std::memory_order_relaxed);
    CRequestFromDrive& entry = m_requests[position];
    // A refused request leaves the next position where it is: the position
    // that frees first is the one taken next.
    if (entry.in_use.load(std::memory_order_acquire) != 0) {
        std::uint8_t held[3] = {0, 0, 0};
        const std::lock_guard<std::recursive_mutex> hold(entry.access);
        if (entry.IsPending() && entry.length != 0) {
            std::copy(entry.Bytes(), entry.Bytes() + std::min<std::uint8_t>(entry.length, 3), held);
        }
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Cannot create a request. All queue positions are taken (request type %d in progress 0x%02x "
                "0x%02x). Next pos: %d Act pos: %d Size %d",
                static_cast<int>(held[0]), static_cast<unsigned>(held[1]), static_cast<unsigned>(held[2]),
                static_cast<int>(m_next_pos.load(std::memory_order_relaxed)),
                static_cast<int>(m_act_pos.load(std::memory_order_relaxed)), static_cast<int>(m_size));
        m_lock.Unlock();
        return CmdStatus::Timeout;
    }
    m_next_pos.store(NextPosition(position), std::memory_order_relaxed);
    // Whether somebody waits is known before the position counts as taken:
    // a link reset frees only positions nobody waits for.
    entry.no_wait.store(no_wait ? 1 : 0, std::memory_order_relaxed);
    entry.in_use.store(1, std::memory_order_release);
    m_lock.Unlock();

    const bool has_response = response != nullptr && response_capacity != 0;
    entry.Publish(request, length, has_response, response_capacity);
    if (no_wait) {
        return STATUS_SUCCESS;
    }
    EStatus result = STATUS_SUCCESS;
    if (!WaitForEnd(entry)) {
        // Abandoned: the link skips it from now on.
        entry.request.store(nullptr, std::memory_order_release);
        result = CmdStatus::Timeout;
    } else if (entry.done.load(std::memory_order_relaxed) != 0) {
        result = TranslateCode(entry.code.load(std::memory_order_relaxed));
    }
    const std::lock_guard<std::recursive_mutex> hold(entry.access);
    if (result == STATUS_SUCCESS && has_response) {
        std::copy(entry.Answer(), entry.Answer() + std::min(entry.response_length, response_capacity), response);
    }
    if (response_length != nullptr) {
        *response_length = result == STATUS_SUCCESS ? entry.response_length : 0;
    }
    entry.Release();
    return result;
}

bool CDataHandler::WaitForEnd(CRequestFromDrive& entry)
{
    // A post left over from an earlier request of the position (its waiter
    // gave up at the moment the link ended it) wakes the wait without the
    // end of this request: the wait goes on for the time left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(entry.wait_timeout);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !entry.m_semaphore_end_of_request.Wait(static_cast<std::uint32_t>(left.count()))) {
            return false;
        }
        if (entry.posted.load(std::memory_order_acquire) != 0) {
            return true;
        }
    }
}

CRequestFromDrive& CDataHandler::SkipFreePosition()
{
    std::uint8_t position = m_act_pos.load(std::memory_order_relaxed);
    for (std::uint8_t step = 1; step < m_size; ++step) {
        const auto candidate = static_cast<std::uint8_t>((position + step) % m_size);
        if (m_requests[candidate].in_use.load(std::memory_order_acquire) != 0) {
            position = candidate;
            m_act_pos.store(position, std::memory_order_relaxed);
            break;
        }
    }
    return m_requests[position];
}

int CDataHandler::TransmitServedRequest(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length)
{
    length = 0;
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    const std::uint8_t* bytes = request.request.load(std::memory_order_acquire);
    if (payload == nullptr || bytes == nullptr || request.finished.load(std::memory_order_relaxed) != 0 ||
        request.sent.load(std::memory_order_relaxed) != 0 || request.length > max_length) {
        return FRAME_NOTHING;
    }
    std::memcpy(payload, bytes, request.length);
    length = request.length;
    request.sent.store(1, std::memory_order_relaxed);
    return FRAME_READY;
}

void CDataHandler::EndServedRequest(CRequestFromDrive& request)
{
    request.finished.store(1, std::memory_order_relaxed);
    request.posted.store(1, std::memory_order_release);
    m_act_pos.store(NextPosition(m_act_pos.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    if (request.no_wait.load(std::memory_order_relaxed) != 0) {
        request.Release();
    } else {
        // The last touch: the waiter frees the position.
        (void)request.m_semaphore_end_of_request.Post();
    }
}

void CDataHandler::CountDown()
{
    const std::uint32_t state = GetLinkState();
    if (state != CDataLinkLayer::StartUp && state != CDataLinkLayer::Cyclic) {
        Reset(false);
        return;
    }
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    if (request.IsPending() && request.finished.load(std::memory_order_relaxed) == 0) {
        const std::uint32_t left = request.cycles_left.load(std::memory_order_relaxed);
        if (left != 0) {
            request.cycles_left.store(left - 1U, std::memory_order_relaxed);
        } else {
            request.Complete(CRequestFromDrive::CODE_TIMEOUT);
            request.finished.store(1, std::memory_order_relaxed);
        }
    }
}

void CDataHandler::ResetRequests(bool silent)
{
    for (CRequestFromDrive& request : m_requests) {
        request.Reset(silent);
    }
}

void CDataHandler::ResetQueue(bool silent)
{
    m_act_pos.store(0, std::memory_order_relaxed);
    m_next_pos.store(0, std::memory_order_relaxed);
    ResetRequests(silent);
}

}  // namespace Safety
