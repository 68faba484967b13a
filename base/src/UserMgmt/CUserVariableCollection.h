// The ten user variables USER.INT1 to USER.INT10 (signed 16-bit, saved with
// the non-volatile parameters), and the process-wide notification that the
// drive has become operational.
#pragma once

#include <array>
#include <cstdint>

#include "CNotifier.h"
#include "CUserVariable.h"

class CCommandList;

class CUserVariableCollection
{
public:
    static constexpr std::uint16_t COMMAND_ID = 291;
    static constexpr const char* NAME_PATTERN = "USER.INT#";
    static constexpr std::uint16_t COUNT = 10;

    using OperationalNotifier = CNotifier<bool, 4>;

    virtual ~CUserVariableCollection() = default;

    // Registers USER.INT1 to USER.INT10.
    void RegisterCommands(CCommandList& list);
    CUserVariable<short>& Variable(std::uint16_t index) { return m_variables.at(index); }

    // Adds an observer of the operational notification (the notifier then owns
    // it). False, the observer staying the caller's, when it is already there
    // or the notifier is full.
    static bool AddOperationalObserver(OperationalNotifier::CObserver* observer);
    // Calls every observer with true, in the order they were added.
    static void NotifyOperational();
    // Deletes every observer; a new drive core starts without any.
    static void ResetOperationalObservers();

private:
    std::array<CUserVariable<short>, COUNT> m_variables;
};
