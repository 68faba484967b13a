// The gantry state of the block-model drive (0 off, 1 pending homing, 3
// active), its home-required setting and its homing-bypass flag. Setting the
// state notifies only on a change: 0 for state 3, 1 for state 0, 2 for state 1.
#pragma once

#include <cstdint>

#include "CNotifierEnum.h"
#include "EStatus.h"

enum class GantryNotification : std::uint8_t
{
    Active = 0,
    Off = 1,
    PendingHoming = 2
};

class CGantryControl : public CNotifierEnum<GantryNotification>
{
public:
    using State = std::uint8_t;
    using HomeRequired = std::uint8_t;

    State GetState() const { return m_state; }
    // States 0, 1 and 3; others are refused with 3.
    EStatus SetState(State state)
    {
        if (state != 0 && state != 1 && state != 3) {
            return CmdStatus::InvalidData;
        }
        if (state != m_state) {
            m_state = state;
            Notify(state == 3 ? GantryNotification::Active
                              : (state == 0 ? GantryNotification::Off : GantryNotification::PendingHoming));
        }
        return STATUS_SUCCESS;
    }
    HomeRequired GetHomeRequired() const { return m_home_required; }
    EStatus SetHomeRequired(HomeRequired value)
    {
        m_home_required = value;
        return STATUS_SUCCESS;
    }
    // A feedback of the running pair changed: while the pair is active (3)
    // its homed flag is cleared and it waits for a successful homing again
    // (state 1); in any other state nothing changes.
    void RequireHomingAgain()
    {
        if (m_state == 3) {
            m_bypass = 0;
            (void)SetState(1);
        }
    }
    std::uint8_t GetBypass() const { return m_bypass; }
    // Whoever lets the pair count as active without homing sets the flag;
    // the axis manager clears it when a homing starts or ends.
    void SetBypass(std::uint8_t bypass) { m_bypass = bypass; }

private:
    State m_state = 0;
    HomeRequired m_home_required = 0;
    std::uint8_t m_bypass = 0;
};
