// One queue position of a safety data handler: a request the drive sends to
// the module and some drive thread waits for. The request's bytes and the
// module's data answer live in the position itself, so a caller that does not
// wait, or stops waiting, leaves nothing behind that the link could still
// read or write; the bytes are zeroed whenever the position is freed (they
// may hold user names, passwords and checksums).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "CSemaphore.h"
#include "Safety/CRequest.h"

namespace Safety {

class CRequestFromDrive final : public CRequest
{
public:
    static constexpr std::size_t MAX_BYTES = 255;
    // The module's code for a request that timed out or was abandoned.
    static constexpr std::uint8_t CODE_TIMEOUT = 19;
    // The module's code for a data answer that does not fit the response buffer.
    static constexpr std::uint8_t CODE_RESPONSE_LENGTH = 7;
    // The module's code for an answer the handler cannot take (a refusal
    // without its code, an unexpected or empty frame).
    static constexpr std::uint8_t CODE_BAD_ANSWER = 22;

    CRequestFromDrive(std::uint32_t lock_timeout_ms, std::uint32_t wait_timeout_ms, std::uint32_t timeout_cycles);

    // The link's reset. A position without a waiter is freed; a pending
    // request somebody waits for ends with code 19 and wakes its waiter, or,
    // when `silent`, is only taken off the link (its waiter's wait expires).
    void Reset(bool silent) override;
    // The waiter's end of a request: frees the position and zeroes its bytes.
    void Release();
    bool IsPending() const override { return request.load(std::memory_order_acquire) != nullptr; }

    // Stores the bytes and then publishes them to the link (`request` last).
    void Publish(const std::uint8_t* bytes, std::uint8_t count, bool has_response, std::uint8_t capacity);
    // The stored bytes; valid while the request is pending.
    const std::uint8_t* Bytes() const { return m_bytes.data(); }
    std::uint8_t* Answer() { return m_answer.data(); }
    const std::uint8_t* Answer() const { return m_answer.data(); }

    // Held by the link while it reads or answers the position, and by the
    // drive thread while it publishes or frees it, so the link never reads
    // bytes that are being zeroed. Recursive: the link may free a position
    // nobody waits for while it holds it.
    mutable std::recursive_mutex access;
    // Non-null while pending: points at the stored bytes.
    std::atomic<const std::uint8_t*> request{nullptr};
    std::uint8_t length = 0;
    // A data answer is expected; the link stores it in Answer().
    bool response = false;
    // The capacity the caller gave, then the number of bytes stored.
    std::uint8_t response_length = 0;
    std::atomic<std::uint8_t> sent{0};
    std::atomic<std::uint8_t> posted{0};
    std::atomic<std::uint8_t> in_use{0};
    std::atomic<std::uint8_t> finished{0};
    // Nobody waits: the link frees the position when the request ends. Set
    // when the position is taken.
    std::atomic<std::uint8_t> no_wait{0};
    std::atomic<std::uint32_t> cycles_left{0};
    const std::uint32_t lock_timeout;
    const std::uint32_t wait_timeout;
    const std::uint32_t timeout_cycles;
    vrx::CSemaphore m_semaphore_end_of_request;

private:
    std::array<std::uint8_t, MAX_BYTES> m_bytes{};
    std::array<std::uint8_t, MAX_BYTES> m_answer{};
};

}  // namespace Safety
