#include "CThreadTimeout.h"

std::uint8_t CThreadTimeout::Tick()
{
    if (m_countdown != IDLE && m_countdown != 0) {
        --m_countdown;
    }
    if (m_countdown != 0) {
        m_callback(ActionNone, m_instance, m_keyword_id);
        return ActionNone;
    }
    m_callback(m_action, m_instance, m_keyword_id);
    return m_action;
}
