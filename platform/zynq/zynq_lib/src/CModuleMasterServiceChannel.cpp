#include "CModuleMasterServiceChannel.h"

#include <string>

#include "CCriticalRegion.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CmdStatus.h"
#include "IFpgaModuleMaster.h"
#include "Log.h"

namespace {
constexpr const char* MODULE_MASTER_SERVICE_CHANNEL_LOG_PATH = "platform/zynq/zynq_lib/src/CModuleMasterServiceChannel";
// SetRequestEnabled (false) checks for pending requests this often.
constexpr std::uint32_t PENDING_CHECKS = 11;
constexpr std::uint32_t PENDING_TIMEOUT_CHECKS = 10;
}  // namespace

CModuleMasterServiceChannel::ServiceQueue::ServiceQueue(bool with_semaphores)
    : m_has_semaphores(with_semaphores ? 1 : 0)
{
    if (with_semaphores) {
        for (auto& semaphore : m_semaphores) {
            semaphore = std::make_unique<vrx::CFastSemaphore>();
        }
    }
}

EStatus CModuleMasterServiceChannel::ServiceQueue::Push(std::uint32_t address, std::uint32_t* destination,
                                                        std::uint32_t value, std::uint8_t byte_enables,
                                                        vrx::CFastSemaphore** semaphore)
{
    [[maybe_unused]] vrx::CCriticalRegion region;
    if (m_count >= MAX_IN_USE) {
        return CmdStatus::BufferOverflow;
    }
    vrx::CFastSemaphore* record_semaphore = nullptr;
    if (m_has_semaphores != 0) {
        record_semaphore = m_semaphores[m_write].get();
        if (record_semaphore == nullptr || !record_semaphore->IsValid()) {
            return CmdStatus::UnknownFault;
        }
    }
    SRequest& record = m_records[m_write];
    record.address = address;
    record.destination = destination;
    record.value = value;
    record.byte_enables = byte_enables;
    record.semaphore = record_semaphore;
    m_write = static_cast<std::uint8_t>((m_write + 1) % RECORD_COUNT);
    ++m_count;
    if (m_count > m_count_high_watermark) {
        m_count_high_watermark = m_count;
    }
    if (semaphore != nullptr) {
        *semaphore = record_semaphore;
    }
    return STATUS_SUCCESS;
}

EStatus CModuleMasterServiceChannel::ServiceQueue::PushAndWait(std::uint32_t address, std::uint32_t* destination,
                                                               std::uint32_t value, std::uint8_t byte_enables)
{
    vrx::CFastSemaphore* semaphore = nullptr;
    const EStatus status = Push(address, destination, value, byte_enables, &semaphore);
    if (status == STATUS_SUCCESS && semaphore != nullptr) {
        (void)semaphore->Wait(0);
    }
    return status;
}

CModuleMasterServiceChannel::SRequest* CModuleMasterServiceChannel::ServiceQueue::Pop()
{
    [[maybe_unused]] vrx::CCriticalRegion region;
    if (m_count == 0) {
        return nullptr;
    }
    SRequest* record = &m_records[m_read];
    m_read = static_cast<std::uint8_t>((m_read + 1) % RECORD_COUNT);
    --m_count;
    return record;
}

CModuleMasterServiceChannel::CModuleMasterServiceChannel(IFpgaModuleMaster& fpga_side)
    : m_isr_queue(std::make_unique<ServiceQueue>(false)),
      m_thread_queue(std::make_unique<ServiceQueue>(true)),
      m_fpga_side(fpga_side)
{
    RegisterDebugVariables();
}

void CModuleMasterServiceChannel::RegisterDebugVariables()
{
    const std::string class_name = std::string(m_fpga_side.GetName()) + "ServiceChannel";
    const char* name = class_name.c_str();
    const auto instance = static_cast<std::uint8_t>(m_fpga_side.GetInstance());
    CDebugVariable::RegisterIndexed(name, instance, "m_num_read", &m_num_read);
    CDebugVariable::RegisterIndexed(name, instance, "m_num_write", &m_num_write);
    CDebugVariable::RegisterIndexed(name, instance, "m_current_request_address", &m_current_request_address);
    CDebugVariable::RegisterIndexed(name, instance, "m_retry_count_high_watermark", &m_retry_count_high_watermark);
    CDebugVariable::RegisterIndexed(name, instance, "m_retry_count", &m_retry_count);
    CDebugVariable::RegisterIndexed(name, instance, "isr_count_high_watermark", m_isr_queue->HighWatermarkAddress());
    CDebugVariable::RegisterIndexed(name, instance, "thread_count_high_watermark",
                                    m_thread_queue->HighWatermarkAddress());
    CDebugVariable::RegisterIndexed(name, instance, "thread_count", m_thread_queue->CountAddress());
    // The low byte of the 32-bit state.
    CDebugVariable::RegisterIndexed(name, instance, "m_request_state", &m_request_state, CDebugVariable::TYPE_U8);
    CDebugVariable::RegisterIndexed(name, instance, "m_is_queue_full", &m_is_queue_full);
    CDebugVariable::RegisterIndexed(name, instance, "m_is_faulted", &m_is_faulted);
    CDebugVariable::RegisterIndexed(name, instance, "m_max_error_retry", &m_max_error_retry);
    CDebugVariable::RegisterIndexed(name, instance, "m_requests_aborted_count", &m_requests_aborted_count);
    CDebugVariable::RegisterIndexed(name, instance, "m_is_request_enabled", &m_is_request_enabled);
}

bool CModuleMasterServiceChannel::IsLinkUp() { return m_fpga_side.IsLinkUp(); }

EStatus CModuleMasterServiceChannel::Request(std::uint32_t address, std::uint32_t* destination, std::uint32_t value,
                                             bool from_isr, std::uint8_t byte_enables)
{
    if (m_is_request_enabled == 0 || !IsLinkUp() || m_is_faulted != 0 || m_is_queue_full != 0) {
        return CmdStatus::CommunicationError;
    }
    if (destination != nullptr) {
        byte_enables = 0;
    }
    // The hardware layer's flag selects the queued mode, for a target whose
    // link is interrupt-driven and whose periodic caller runs Service.
    // Nothing in this system sets it: every request runs synchronously.
    if (m_synchronous != 0 || CHwInterface::GetGainTableWriteFlag() == 0) {
        return RequestSynchronously(address, destination, value, byte_enables);
    }
    ServiceQueue& queue = from_isr ? *m_isr_queue : *m_thread_queue;
    const EStatus status = queue.PushAndWait(address, destination, value, byte_enables);
    if (status != STATUS_SUCCESS) {
        m_is_queue_full = 1;
    }
    return m_is_faulted != 0 ? CmdStatus::CommunicationError : status;
}

EStatus CModuleMasterServiceChannel::RequestSynchronously(std::uint32_t address, std::uint32_t* destination,
                                                          std::uint32_t value, std::uint8_t byte_enables)
{
    [[maybe_unused]] vrx::CCriticalRegion region;
    const EStatus status = m_isr_queue->Push(address, destination, value, byte_enables, nullptr);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    while (m_is_faulted == 0) {
        Process();
        if (m_request_state == STATE_IDLE) {
            break;
        }
    }
    return m_is_faulted != 0 ? CmdStatus::CommunicationError : STATUS_SUCCESS;
}

void CModuleMasterServiceChannel::SetCurrent(SRequest* request, bool from_thread)
{
    m_current_request = request;
    m_current_request_address = request != nullptr ? request->address : 0;
    m_from_thread = from_thread ? 1 : 0;
}

void CModuleMasterServiceChannel::CountRetry()
{
    ++m_retry_count;
    if (m_retry_count > m_retry_count_high_watermark) {
        m_retry_count_high_watermark = m_retry_count;
    }
    if (m_retry_count >= m_max_error_retry) {
        m_is_faulted = 1;
    }
}

void CModuleMasterServiceChannel::CompleteCurrent()
{
    if (m_from_thread != 0 && m_current_request != nullptr && m_current_request->semaphore != nullptr) {
        (void)m_current_request->semaphore->Post();
    }
    m_request_state = STATE_IDLE;
    SetCurrent(nullptr, false);
}

bool CModuleMasterServiceChannel::FetchNextRequest()
{
    if (m_request_state != STATE_IDLE) {
        return true;
    }
    if (SRequest* request = m_isr_queue->Pop()) {
        SetCurrent(request, false);
    } else if (SRequest* queued = m_thread_queue->Pop()) {
        SetCurrent(queued, true);
    } else {
        return false;
    }
    m_request_state = STATE_FETCHED;
    return true;
}

bool CModuleMasterServiceChannel::IsReadyForRequest()
{
    if (m_fpga_side.IsRequestBusy()) {
        CountRetry();
        return false;
    }
    if (m_fpga_side.IsRequestError()) {
        m_fpga_side.RetryRequest();
        CountRetry();
        return false;
    }
    return true;
}

void CModuleMasterServiceChannel::Process()
{
    bool step_done = false;
    if (m_request_state == STATE_IN_FLIGHT) {
        if (m_fpga_side.IsRequestBusy()) {
            CountRetry();
            step_done = true;
        } else if (m_fpga_side.IsRequestError()) {
            m_fpga_side.RetryRequest();
            CountRetry();
            step_done = true;
        } else {
            if (m_current_request->destination != nullptr) {
                *m_current_request->destination = m_fpga_side.GetReadData();
                ++m_num_read;
            } else {
                ++m_num_write;
            }
            m_retry_count = 0;
            CompleteCurrent();
        }
    }
    if (!step_done && FetchNextRequest() && IsReadyForRequest()) {
        m_fpga_side.SetRequestAddress(m_current_request->address);
        if (m_current_request->destination == nullptr) {
            m_fpga_side.SetWriteData(m_current_request->value);
            m_fpga_side.SetByteEnables(m_current_request->byte_enables);
        } else {
            m_fpga_side.SetByteEnables(0);
        }
        m_fpga_side.StartRequest();
        m_request_state = STATE_IN_FLIGHT;
    }
    if (m_is_faulted != 0 && (m_request_state == STATE_FETCHED || m_request_state == STATE_IN_FLIGHT)) {
        CompleteCurrent();
    }
}

bool CModuleMasterServiceChannel::HasPendingRequests() const
{
    return m_isr_queue->GetCount() != 0 || m_thread_queue->GetCount() != 0 || m_request_state != STATE_IDLE;
}

void CModuleMasterServiceChannel::AbortPendingRequests()
{
    if (!HasPendingRequests()) {
        return;
    }
    bool fetched = false;
    do {
        if (m_request_state == STATE_FETCHED || m_request_state == STATE_IN_FLIGHT) {
            CompleteCurrent();
        }
        ++m_requests_aborted_count;
        fetched = FetchNextRequest();
    } while (fetched);
}

void CModuleMasterServiceChannel::ClearFaults()
{
    m_is_faulted = 0;
    m_is_queue_full = 0;
    m_retry_count = 0;
}

EStatus CModuleMasterServiceChannel::SetRequestEnabled(bool enable)
{
    m_is_request_enabled = enable ? 1 : 0;
    if (enable) {
        return STATUS_SUCCESS;
    }
    std::uint32_t pending_checks = 0;
    for (std::uint32_t check = 0; check < PENDING_CHECKS; ++check) {
        if (!HasPendingRequests()) {
            break;
        }
        ++pending_checks;
    }
    if (pending_checks > 0) {
        VRX_LOG(MODULE_MASTER_SERVICE_CHANNEL_LOG_PATH, Log::Thread, Log::Debug, "request processing wait time %d ms",
                static_cast<int>(pending_checks));
    }
    if (pending_checks >= PENDING_TIMEOUT_CHECKS) {
        VRX_LOG(MODULE_MASTER_SERVICE_CHANNEL_LOG_PATH, Log::Thread, Log::Error, "WaitForAllRequestsToBeProcessed timout %d",
                static_cast<int>(PENDING_TIMEOUT_CHECKS));
        return CmdStatus::Timeout;
    }
    return STATUS_SUCCESS;
}
