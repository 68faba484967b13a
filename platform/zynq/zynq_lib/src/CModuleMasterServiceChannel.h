// The service channel of one module master: every single 32-bit register read
// or write to the remote board becomes a request record that is driven
// through the block's registers one step at a time (address, data and byte
// enables, start, poll busy and error, read data), with retries up to a limit
// that faults the channel. This system runs every request synchronously in
// the caller's thread; the queued mode with its periodic caller exists for an
// interrupt-driven link.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "CSemaphore.h"
#include "EStatus.h"

class IFpgaModuleMaster;

class CModuleMasterServiceChannel
{
public:
    struct SRequest
    {
        std::uint32_t address = 0xFFFFFFFFu;
        std::uint32_t* destination = nullptr;  // none for a write
        std::uint32_t value = 0;
        std::uint8_t byte_enables = 0xF;
        vrx::CFastSemaphore* semaphore = nullptr;  // thread queue only
    };

    // A ring of 16 records of which at most 15 are in use.
    class ServiceQueue
    {
    public:
        static constexpr std::uint8_t RECORD_COUNT = 16;
        static constexpr std::uint8_t MAX_IN_USE = 15;

        // The thread queue gives each record a semaphore its caller waits on.
        explicit ServiceQueue(bool with_semaphores);
        virtual ~ServiceQueue() = default;
        ServiceQueue(const ServiceQueue&) = delete;
        ServiceQueue& operator=(const ServiceQueue&) = delete;

        // 34 when 15 records are in use; 1 for a record without a valid semaphore.
        EStatus Push(std::uint32_t address, std::uint32_t* destination, std::uint32_t value,
                     std::uint8_t byte_enables, vrx::CFastSemaphore** semaphore);
        // Push, then (thread queue) wait for the record's completion.
        virtual EStatus PushAndWait(std::uint32_t address, std::uint32_t* destination, std::uint32_t value,
                                    std::uint8_t byte_enables);
        // The oldest record, or null.
        SRequest* Pop();

        std::uint8_t GetCount() const { return m_count; }
        std::uint8_t* CountAddress() { return &m_count; }
        std::uint8_t* HighWatermarkAddress() { return &m_count_high_watermark; }

    private:
        std::uint8_t m_has_semaphores;
        std::array<SRequest, RECORD_COUNT> m_records{};
        std::array<std::unique_ptr<vrx::CFastSemaphore>, RECORD_COUNT> m_semaphores{};
        std::uint8_t m_read = 0;
        std::uint8_t m_write = 0;
        std::uint8_t m_count = 0;
        std::uint8_t m_count_high_watermark = 0;
    };

    static constexpr std::uint8_t DEFAULT_MAX_ERROR_RETRY = 4;

    // Registers the channel's debug variables under "<name>ServiceChannel"
    // with the master's instance number.
    explicit CModuleMasterServiceChannel(IFpgaModuleMaster& fpga_side);
    virtual ~CModuleMasterServiceChannel() = default;
    CModuleMasterServiceChannel(const CModuleMasterServiceChannel&) = delete;
    CModuleMasterServiceChannel& operator=(const CModuleMasterServiceChannel&) = delete;

    // Registers the channel's debug variables. The constructor does it, and
    // so does the hardware interface once the drive core has switched
    // registration on: the channel is built before that.
    void RegisterDebugVariables();

    // One read (destination given, byte enables sent as 0) or write. 143 while
    // requests are disabled, the link is down or the channel has faulted.
    // In the queued mode the request waits in the ISR queue (the caller goes
    // on at once) or the thread queue (the caller waits for its completion)
    // for the periodic step; a refused push latches the queue-full fault.
    virtual EStatus Request(std::uint32_t address, std::uint32_t* destination, std::uint32_t value, bool from_isr,
                            std::uint8_t byte_enables);
    // One transfer step.
    virtual void Process();
    virtual bool IsLinkUp();

    // Drops every pending request (the link went down); counts each drop.
    void AbortPendingRequests();
    bool HasPendingRequests() const;

    bool IsFaulted() const { return m_is_faulted != 0 || m_is_queue_full != 0; }
    void ClearFaults();
    bool IsRequestEnabled() const { return m_is_request_enabled != 0; }
    // Disabling waits (briefly) for pending requests: 125 when they stay.
    EStatus SetRequestEnabled(bool enable);

    void SetMaxErrorRetry(std::uint8_t retries) { m_max_error_retry = retries; }
    // Runs every request of this channel synchronously, queued mode or not.
    void SetSynchronous(bool synchronous) { m_synchronous = synchronous ? 1 : 0; }
    std::uint32_t GetRequestState() const { return m_request_state; }
    std::uint8_t GetRetryCount() const { return m_retry_count; }
    std::uint32_t GetReadCount() const { return m_num_read; }
    std::uint32_t GetWriteCount() const { return m_num_write; }
    std::uint32_t GetAbortedCount() const { return m_requests_aborted_count; }

    // Request states.
    static constexpr std::uint32_t STATE_IDLE = 0;
    static constexpr std::uint32_t STATE_FETCHED = 1;
    static constexpr std::uint32_t STATE_IN_FLIGHT = 2;

private:
    EStatus RequestSynchronously(std::uint32_t address, std::uint32_t* destination, std::uint32_t value,
                                 std::uint8_t byte_enables);
    bool FetchNextRequest();
    bool IsReadyForRequest();
    void CountRetry();
    void CompleteCurrent();
    void SetCurrent(SRequest* request, bool from_thread);

    std::uint8_t m_synchronous = 0;
    std::uint8_t m_max_error_retry = DEFAULT_MAX_ERROR_RETRY;
    std::unique_ptr<ServiceQueue> m_isr_queue;
    std::unique_ptr<ServiceQueue> m_thread_queue;
    SRequest* m_current_request = nullptr;
    // The low half of the current request's address, for diagnostics: a copy,
    // so that a write to the debug variable cannot move the channel's record.
    std::uint32_t m_current_request_address = 0;
    std::uint8_t m_from_thread = 0;
    std::uint32_t m_request_state = STATE_IDLE;
    std::uint8_t m_retry_count = 0;
    std::uint8_t m_retry_count_high_watermark = 0;
    std::uint8_t m_is_faulted = 0;
    std::uint8_t m_is_queue_full = 0;
    std::uint8_t m_is_request_enabled = 1;
    std::uint32_t m_num_write = 0;
    std::uint32_t m_num_read = 0;
    std::uint32_t m_requests_aborted_count = 0;
    IFpgaModuleMaster& m_fpga_side;
};
