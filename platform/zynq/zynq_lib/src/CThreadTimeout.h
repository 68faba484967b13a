// The keyword time-out of the command interpreter: a countdown armed while a
// keyword runs (0xFFFF when idle) that reports to a callback at every tick.
#pragma once

#include <cstdint>
#include <functional>

#include "CThreadMonitor.h"

class CThreadTimeout : public CThreadMonitor
{
public:
    static constexpr std::uint32_t IDLE = 0xFFFF;
    // (action, instance, keyword id)
    using Callback = std::function<void(std::uint8_t, std::uint16_t, std::uint16_t)>;

    CThreadTimeout(std::uint32_t standard_timeout_ms, std::uint8_t action, std::uint8_t id, Callback callback = {})
        : m_standard_timeout(standard_timeout_ms), m_action(action), m_id(id), m_callback(std::move(callback)) {}

    // Counts down; answers the action code once the countdown is 0. Without a
    // callback it throws std::bad_function_call.
    std::uint8_t Tick() override;
    std::uint8_t Id() const override { return m_id; }
    // The keyword time-out keeps no armed/expired state, no lowest count and
    // no reload count (each keyword arms its own countdown), so these answer
    // fixed values and ResetLowest has nothing to reset.
    std::uint8_t State() const override { return 0; }
    std::uint32_t LowestCount() const override { return 0xFFFFFFFF; }
    void ResetLowest() override {}
    std::uint32_t Reload() const override { return 0; }
    std::uint32_t Count() const override { return 0; }

    // Arms the countdown for a keyword, or sets it idle.
    void Start(std::uint32_t countdown, std::uint16_t instance, std::uint16_t keyword_id)
    {
        m_countdown = countdown;
        m_instance = instance;
        m_keyword_id = keyword_id;
    }
    void Stop() { m_countdown = IDLE; }
    std::uint32_t GetCountdown() const { return m_countdown; }
    std::uint32_t GetStandardTimeout() const { return m_standard_timeout; }
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

private:
    std::uint32_t m_standard_timeout;
    std::uint8_t m_action;
    std::uint8_t m_id;
    // The instance of the keyword armed last; the first instance until then.
    std::uint16_t m_instance = 1;
    std::uint16_t m_keyword_id = 0;
    std::uint32_t m_countdown = IDLE;
    Callback m_callback;
};
