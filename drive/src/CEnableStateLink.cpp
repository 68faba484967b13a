#include "CEnableStateLink.h"

#include <utility>

#include "CCurrentRegulator.h"

CEnableStateLink::CEnableStateLink(std::shared_ptr<CurrentLoopState> state) : m_state(std::move(state)) {}

bool CEnableStateLink::IsEnabled() const
{
    return m_state->enabled.load();
}
