#include "CFieldbus.h"

void CFieldbus::ClearWarningWord(std::uint16_t axis_id)
{
    if (axis_id >= 1 && axis_id <= AXIS_COUNT) {
        m_warning_words[axis_id - 1U] = 0;
    }
}

std::uint32_t CFieldbus::GetWarningWord(std::uint16_t axis_id) const
{
    return axis_id >= 1 && axis_id <= AXIS_COUNT ? m_warning_words[axis_id - 1U] : 0;
}

bool CFieldbus::AttachTo(CommandStateNotifier& notifier)
{
    auto* observer = new CommandStateNotifier::CCustomisedObserver<CFieldbus>(*this, &CFieldbus::OnCommandState);
    if (!notifier.AppendObserver(observer)) {
        delete observer;
        return false;
    }
    return true;
}

void CFieldbus::OnCommandState(CommandStateNotification /*value*/)
{
    ++m_command_state_notifications;
}
