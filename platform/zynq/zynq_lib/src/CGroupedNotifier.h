// Change notifier with 64-bit change masks: notifications collect in a
// pending mask while a group is open and are delivered together when it
// closes; observers receive the low and the high 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CGroupedNotifier
{
public:
    static constexpr std::size_t CAPACITY = 8;
    using Function = std::function<void(std::uint32_t low, std::uint32_t high)>;

    // False when all places are taken.
    bool Attach(Function function)
    {
        if (m_observers.size() == CAPACITY) {
            return false;
        }
        m_observers.push_back(std::move(function));
        return true;
    }

    void Notify(std::uint64_t bits)
    {
        m_pending |= bits;
        if (!m_group_open) {
            Deliver();
        }
    }
    void BeginGroup() { m_group_open = true; }
    // Closes the group and delivers the pending bits at once.
    void EndGroup()
    {
        m_group_open = false;
        Deliver();
    }
    bool IsGroupOpen() const { return m_group_open; }

private:
    void Deliver()
    {
        const std::uint64_t bits = m_pending;
        m_pending = 0;
        if (bits == 0) {
            return;
        }
        for (auto& observer : m_observers) {
            observer(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
        }
    }

    std::vector<Function> m_observers;
    std::uint64_t m_pending = 0;
    bool m_group_open = false;
};
