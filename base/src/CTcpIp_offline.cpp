// Start-up of the socket layer on the PC.
#include "CSocketWin.h"
#include "CTcpIp.h"
#include "Log.h"

std::uint8_t CTcpIp::InitStack()
{
    // BSD sockets need no start-up call; the socket layer only has to be
    // there. Sends never raise SIGPIPE (the socket layer sends without it).
    if (!vrx_sockets::CSocketWin::Instance().IsAvailable()) {
        VRX_LOG(OFFLINE_SOURCE_PATH, Log::Thread, Log::Error, "WSAStartup failed: %d ", 10091);
        return 1;
    }
    m_mac_address = 0;
    return 0;
}
