#include "CUartPassThrough.h"

std::uint8_t CUartPassThrough::s_state = 1;

void CUartPassThrough::Initialize()
{
    s_state = 1;
    m_initialized = 1;
}

std::uint8_t CUartPassThrough::GetSetting()
{
    return s_state == 0 ? 1 : 0;
}

void CUartPassThrough::SetSetting(std::uint8_t on)
{
    if (on != GetSetting()) {
        s_state = on != 0 ? 0 : 1;
    }
}
