#include "CIpDiscovery.h"

#include <cstring>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"

CIpDiscovery::CIpDiscovery(CTcpIp& tcp_ip, vrx_sockets::CSocket& sockets, const char* identifier)
    : m_tcp_ip(tcp_ip), m_sockets(sockets)
{
    SetCustomIdentifier(identifier);
}

void CIpDiscovery::SetCustomIdentifier(const char* text)
{
    std::memset(m_custom_identifier, 0, sizeof(m_custom_identifier));
    if (text != nullptr) {
        std::strncpy(m_custom_identifier, text, IDENTIFIER_MAX_LENGTH);
    }
}

void CIpDiscovery::RegisterCommands(CCommandList& command_list)
{
    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<const char*>>(
        ID_CUSTOM_IDENTIFIER, "DRV.CUSTOMIDENTIFIER", DEFAULT_IDENTIFIER, ATT_NV | ATT_NET_0x2000, 0,
        FieldbusDataType::Info,
        std::make_shared<CGetCmdDataReturnType<CIpDiscovery, const char*>>(this, &CIpDiscovery::GetCustomIdentifier),
        std::make_shared<CSetCmdDataReturnVoid<CIpDiscovery, const char*>>(this, &CIpDiscovery::SetCustomIdentifier),
        std::make_shared<CCommandLimitsCharData<>>(IDENTIFIER_MAX_LENGTH)));
}
