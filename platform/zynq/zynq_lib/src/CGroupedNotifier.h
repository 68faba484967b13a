// Change notifier that announces changes as bit masks of type T to at most N
// observers. Outside a group every notification is delivered at once; while
// a group is open the bits collect in a pending mask and are delivered
// together, one call per observer, when the group ends. Groups do not nest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CNotifier.h"

template <typename T, std::size_t N>
class CGroupedNotifier : public CNotifier<T, N>
{
public:
    // ORs the bits into the pending mask and, unless a group is open or
    // nothing is pending, delivers the whole pending mask.
    void Notify(T bits)
    {
        m_pending = static_cast<T>(m_pending | bits);
        if (m_pending == 0 || m_group_open) {
            return;
        }
        Deliver();
    }
    // Adds bits to the pending mask without delivering them; the next
    // delivery carries them.
    void AddPending(T bits) { m_pending = static_cast<T>(m_pending | bits); }
    void BeginGroup() { m_group_open = true; }
    // Closes the group and delivers whatever is pending.
    void EndGroup()
    {
        m_group_open = false;
        if (m_pending != 0) {
            Deliver();
        }
    }
    bool IsGroupOpen() const { return m_group_open; }
    T GetPending() const { return m_pending; }

private:
    // The mask is cleared before the first observer runs, so an observer
    // that notifies again starts a delivery of its own bits only.
    void Deliver()
    {
        const T bits = m_pending;
        m_pending = 0;
        CNotifier<T, N>::Notify(bits);
    }

    bool m_group_open = false;
    T m_pending = 0;
};
