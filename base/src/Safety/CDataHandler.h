// One channel of the serial link to the safety module. The data link layer
// hands the handler every received payload of its channel, asks it for each
// payload to send, steps it once per link cycle, resets it after a link
// failure and mirrors the link's state into it. Drive threads ask the module
// for something through CreateRequest: the request takes one of three queue
// positions, the link serves the positions strictly in order, and the caller
// waits for the end of its request with the handler's time-out.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "CMutex.h"
#include "EStatus.h"
#include "Safety/CRequestFromDrive.h"

namespace Safety {

class CDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CDataHandler";
    // Results of ReceiveFrame: 0 and 2 make the link count a failed receive.
    static constexpr int RECEIVE_REFUSED = 0;
    static constexpr int RECEIVE_ACCEPTED = 1;
    static constexpr int RECEIVE_BAD_PAYLOAD = 2;
    // Results of BuildTransmitFrame: 1 when a payload is ready.
    static constexpr int FRAME_NOTHING = 0;
    static constexpr int FRAME_READY = 1;
    static constexpr std::size_t QUEUE_POSITIONS = 3;

    // The handler's three time values.
    struct Timing
    {
        std::uint32_t lock_timeout_ms;
        std::uint32_t wait_timeout_ms;
        std::uint32_t timeout_cycles;
    };

    virtual ~CDataHandler() = default;
    CDataHandler(const CDataHandler&) = delete;
    CDataHandler& operator=(const CDataHandler&) = delete;

    // The link-facing operations; all run on the thread that runs the link.
    virtual int ReceiveFrame(const std::uint8_t* payload, std::uint8_t length) = 0;
    virtual int BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length) = 0;
    virtual void OnCycle() = 0;
    // Abandons every outstanding request; waiters wake with 125 unless silent.
    virtual void Reset(bool silent) = 0;
    virtual bool IsBusy() const;

    // Queues a request (1 to 255 bytes, copied into the queue position) and,
    // unless `no_wait`, waits for its end: 0, the translation of the module's
    // answer code, or 125 when the queue is full or the wait expires. A data
    // answer is copied into `response` (at most `response_capacity` bytes) and
    // its length into `response_length`. Runs on the caller's thread.
    EStatus CreateRequest(const std::uint8_t* request, std::uint8_t length, std::uint8_t* response,
                          std::uint8_t response_capacity, std::uint8_t* response_length, bool no_wait);
    // The drive status of a module answer code.
    static EStatus TranslateCode(std::uint8_t code);

    // Written by the link whenever its state changes; read by every thread.
    void SetLinkState(std::uint32_t state) { m_link_state.store(state, std::memory_order_relaxed); }
    std::uint32_t GetLinkState() const { return m_link_state.load(std::memory_order_relaxed); }
    std::uint32_t GetRejectedRequests() const { return m_diagnostics_reject_request; }
    std::uint32_t GetRejectedResponses() const { return m_diagnostics_reject_response; }

protected:
    // `class_name` names the diagnostic counters; `size` queue positions are used.
    CDataHandler(const char* class_name, const Timing& timing, std::uint8_t size);

    // Waits for the end the link signals for a request; false after the
    // handler's wait time-out.
    static bool WaitForEnd(CRequestFromDrive& entry);
    // The request being served. A position its waiter gave up is skipped for
    // the next one taken, so an abandoned request never holds up the queue.
    CRequestFromDrive& ServedRequest()
    {
        CRequestFromDrive& served = m_requests[m_act_pos.load(std::memory_order_relaxed)];
        return served.in_use.load(std::memory_order_acquire) != 0 ? served : SkipFreePosition();
    }
    // Moves the served position past a free one to the next one taken.
    CRequestFromDrive& SkipFreePosition();
    // Copies the served request into a frame of its own, once: FRAME_READY, or
    // FRAME_NOTHING when there is none, it went already, it has ended or it
    // does not fit. The parameter and firmware channels send this way.
    int TransmitServedRequest(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length);
    // Ends the served request: marks it finished and posted, wakes its waiter
    // (or frees the position when nobody waits) and moves to the next position.
    void EndServedRequest(CRequestFromDrive& request);
    // The per-cycle time-out of the cyclic and parameter channels.
    void CountDown();
    // Both positions to 0 and every request reset.
    void ResetQueue(bool silent);
    void ResetRequests(bool silent);
    std::uint8_t NextPosition(std::uint8_t position) const
    {
        return static_cast<std::uint8_t>(position + 1U < m_size ? position + 1U : 0U);
    }

    std::atomic<std::uint8_t> m_act_pos{0};
    std::atomic<std::uint8_t> m_next_pos{0};
    const std::uint8_t m_size;
    // Guards the allocation of queue positions only.
    vrx::CMutex m_lock;
    const std::uint32_t m_lock_timeout;
    std::array<CRequestFromDrive, QUEUE_POSITIONS> m_requests;
    // Link thread only.
    std::uint32_t m_diagnostics_reject_request = 0;
    std::uint32_t m_diagnostics_reject_response = 0;

private:
    std::atomic<std::uint32_t> m_link_state{0};
};

}  // namespace Safety
