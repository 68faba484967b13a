#include "CThreadWatchdog.h"

#include "CCriticalRegion.h"
#include "CDebugVariable.h"
#include "CLogPublisherISR.h"
#include "CThreadWatchdogCollection.h"
#include "Log.h"

namespace {

constexpr std::uint32_t MESSAGE_FAULT = 14;
constexpr std::uint32_t MESSAGE_STROKED = 15;
constexpr std::uint32_t MESSAGE_CRASH = 16;

void LogIsr(std::uint32_t line, std::uint8_t level, std::uint32_t message, std::uint8_t id)
{
    if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
        publisher->LogValue(line, Log::ISR, level, message, id);
    }
}

}  // namespace

CThreadWatchdog::CThreadWatchdog(std::uint32_t reload, std::uint32_t /*reserved1*/, std::uint8_t id,
                                 std::uint32_t /*reserved2*/)
    : m_reload(reload), m_id(id), m_countdown(reload)
{
    CDebugVariable::RegisterIndexed("CThreadWatchdog", m_id, "m_retries", &m_retries);
    CDebugVariable::RegisterIndexed("CThreadWatchdog", m_id, "m_retries_max", &m_retries_max);
}

CThreadWatchdog::~CThreadWatchdog()
{
    if (m_collection != nullptr) {
        m_collection->Remove(*this);
    }
}

void CThreadWatchdog::Kick()
{
    m_countdown = m_state == StateDisabled ? 0xFFFFFFFF : m_reload;
    if (m_retries != 0) {
        m_retries = 0;
        LogIsr(57, Log::Warning, MESSAGE_STROKED, m_id);
    }
}

std::uint8_t CThreadWatchdog::Tick()
{
    if (m_countdown != 0) {
        --m_countdown;
    }
    if (m_countdown < m_lowest_count) {
        m_lowest_count = m_countdown;
    }
    if (m_countdown != 0) {
        return m_retries != 0 ? m_state : std::uint8_t{ActionNone};
    }
    if (m_state != StateArmed) {
        return m_state;
    }
    if (m_retries < m_retries_max) {
        m_countdown = m_reload;
        ++m_retries;
        LogIsr(104, Log::Error, MESSAGE_FAULT, m_id);
        return ActionFault;
    }
    m_state = StateExpired;
    LogIsr(98, Log::Error, MESSAGE_CRASH, m_id);
    return ActionCrash;
}

void CThreadWatchdog::Register(CThreadWatchdogCollection& collection)
{
    [[maybe_unused]] vrx::CCriticalRegion region;
    if (m_collection == nullptr) {
        m_collection = &collection;
        collection.Add(*this);
    }
}

void CThreadWatchdog::Disable()
{
    m_state = StateDisabled;
    m_countdown = 0xFFFFFFFF;
}
