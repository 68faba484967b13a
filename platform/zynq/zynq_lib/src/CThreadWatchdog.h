// A thread watchdog: the supervised thread kicks it; every tick of the
// supervisor counts down, and a countdown reaching 0 first raises a fault
// (one retry) and then, without a kick in between, a crash for good.
#pragma once

#include <cstdint>

#include "CThreadMonitor.h"

class CThreadWatchdogCollection;

class CThreadWatchdog : public CThreadMonitor
{
public:
    enum EState : std::uint8_t
    {
        StateDisabled = 0,
        StateExpired = 1,
        StateArmed = 2
    };

    CThreadWatchdog(std::uint32_t reload, std::uint32_t reserved1, std::uint8_t id, std::uint32_t reserved2);
    ~CThreadWatchdog() override;
    CThreadWatchdog(const CThreadWatchdog&) = delete;
    CThreadWatchdog& operator=(const CThreadWatchdog&) = delete;

    void Kick();
    std::uint8_t Tick() override;
    std::uint8_t Id() const override { return m_id; }
    std::uint8_t State() const override { return m_state; }
    std::uint32_t LowestCount() const override { return m_lowest_count; }
    void ResetLowest() override { m_lowest_count = 0xFFFFFFFF; }
    std::uint32_t Reload() const override { return m_reload; }
    std::uint32_t Count() const override { return m_countdown; }

    // Enters this watchdog in the collection when it is in none yet.
    void Register(CThreadWatchdogCollection& collection);
    // Turns the watchdog off for good (used by the collection).
    void Disable();
    void Detach() { m_collection = nullptr; }
    std::uint32_t GetRetries() const { return m_retries; }

private:
    std::uint32_t m_reload;
    std::uint8_t m_state = StateArmed;
    std::uint8_t m_id;
    std::uint32_t m_retries_max = 1;
    std::uint32_t m_retries = 0;
    std::uint32_t m_lowest_count = 0xFFFFFFFF;
    std::uint32_t m_countdown;
    CThreadWatchdogCollection* m_collection = nullptr;
};
