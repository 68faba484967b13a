// Up to ten thread monitors checked together: a check ticks each one and
// records the first that asks for a crash.
#pragma once

#include <array>
#include <cstdint>

#include "CMutex.h"

class CThreadMonitor;

class CThreadMonitorCollection
{
public:
    static constexpr std::uint8_t CAPACITY = 10;

    CThreadMonitorCollection() = default;
    virtual ~CThreadMonitorCollection() = default;
    CThreadMonitorCollection(const CThreadMonitorCollection&) = delete;
    CThreadMonitorCollection& operator=(const CThreadMonitorCollection&) = delete;

    virtual void Check();

    // Appends the monitor under the collection's mutex; 1 when full.
    std::uint16_t Register(CThreadMonitor& monitor);

    std::uint8_t GetCount() const { return m_count; }
    // The monitor at a position below GetCount(), in registration order.
    CThreadMonitor* GetMonitor(std::uint8_t position) const
    {
        return position < m_count ? m_monitors[position] : nullptr;
    }
    bool IsTripped() const { return m_tripped != 0; }
    std::uint8_t GetTrippedId() const { return m_tripped_id; }
    bool IsFaultSeen() const { return m_fault_seen != 0; }
    std::uint8_t GetFirstFaultId() const { return m_first_fault_id; }
    vrx::CMutex& GetMutex() { return m_mutex; }

protected:
    void Trip(std::uint8_t id)
    {
        m_tripped = 1;
        m_tripped_id = id;
    }

    std::array<CThreadMonitor*, CAPACITY> m_monitors{};
    std::uint8_t m_count = 0;
    vrx::CMutex m_mutex{true};
    std::uint8_t m_tripped = 0;
    std::uint8_t m_tripped_id = 0;
    std::uint8_t m_fault_seen = 0;
    std::uint8_t m_first_fault_id = 0;
};
