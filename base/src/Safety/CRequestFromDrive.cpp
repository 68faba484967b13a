#include "Safety/CRequestFromDrive.h"

#include <algorithm>

namespace Safety {

CRequestFromDrive::CRequestFromDrive(std::uint32_t lock_timeout_ms, std::uint32_t wait_timeout_ms,
                                     std::uint32_t timeout_cycles_count)
    : lock_timeout(lock_timeout_ms),
      wait_timeout(wait_timeout_ms),
      timeout_cycles(timeout_cycles_count),
      m_semaphore_end_of_request("CRequestFromDrive.m_semaphore_end_of_request", 1)
{
    Release();
}

void CRequestFromDrive::Reset(bool silent)
{
    const std::lock_guard<std::recursive_mutex> hold(access);
    const bool waited_for = in_use.load(std::memory_order_acquire) != 0 && no_wait.load(std::memory_order_relaxed) == 0;
    if (!waited_for) {
        Release();
        return;
    }
    // A position somebody waits for is freed by its waiter alone: freeing it
    // here could hand it to a new request that the waiter would then free.
    if (IsPending() && finished.load(std::memory_order_relaxed) == 0) {
        if (silent) {
            // Not sent any more; the waiter wakes when its wait expires.
            request.store(nullptr, std::memory_order_release);
            return;
        }
        Complete(CODE_TIMEOUT);
        finished.store(1, std::memory_order_relaxed);
        posted.store(1, std::memory_order_release);
        (void)m_semaphore_end_of_request.Post();
    }
}

void CRequestFromDrive::Release()
{
    const std::lock_guard<std::recursive_mutex> hold(access);
    // The flags that keep the link away from an ended request (finished,
    // sent, posted) stay as they are until the position's next request is
    // published.
    request.store(nullptr, std::memory_order_release);
    CRequest::Reset(false);
    std::fill(m_bytes.begin(), m_bytes.begin() + length, std::uint8_t{0});
    if (response) {
        std::fill(m_answer.begin(), m_answer.end(), std::uint8_t{0});
    }
    response_length = 0;
    response = false;
    length = 0;
    in_use.store(0, std::memory_order_release);
}

void CRequestFromDrive::Publish(const std::uint8_t* bytes, std::uint8_t count, bool has_response,
                                std::uint8_t capacity)
{
    const std::lock_guard<std::recursive_mutex> hold(access);
    response = has_response;
    response_length = has_response ? capacity : 0;
    std::copy(bytes, bytes + count, m_bytes.begin());
    length = count;
    sent.store(0, std::memory_order_relaxed);
    finished.store(0, std::memory_order_relaxed);
    posted.store(0, std::memory_order_relaxed);
    cycles_left.store(timeout_cycles, std::memory_order_relaxed);
    request.store(m_bytes.data(), std::memory_order_release);
}

}  // namespace Safety
