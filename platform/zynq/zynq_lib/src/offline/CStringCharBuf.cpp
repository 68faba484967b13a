#include "CStringCharBuf.h"

void CStringCharBuf::Clear()
{
    CCharBuf::Clear();
    m_collected.clear();
}

void CStringCharBuf::OnFull()
{
    m_collected.append(GetView());
    if (m_collected.size() > MAX_COLLECTED) {
        m_collected.erase(0, m_collected.size() - MAX_COLLECTED);
    }
    CCharBuf::Clear();
}
