// The drive's IP-discovery identity: the user-defined identifier text
// (DRV.CUSTOMIDENTIFIER) and the execution times of the discovery responder,
// which DRV.DIAG lists. This build has no responder, so both times stay 0.
#pragma once

#include <cstdint>

class CCommandList;
class CTcpIp;

namespace vrx_sockets {
class CSocket;
}

class CIpDiscovery
{
public:
    static constexpr std::uint16_t ID_CUSTOM_IDENTIFIER = 296;
    static constexpr std::uint16_t IDENTIFIER_MAX_LENGTH = 32;
    static constexpr const char* DEFAULT_IDENTIFIER = "-";

    CIpDiscovery(CTcpIp& tcp_ip, vrx_sockets::CSocket& sockets, const char* identifier = DEFAULT_IDENTIFIER);
    virtual ~CIpDiscovery() = default;
    CIpDiscovery(const CIpDiscovery&) = delete;
    CIpDiscovery& operator=(const CIpDiscovery&) = delete;

    void RegisterCommands(CCommandList& command_list);

    const char* GetCustomIdentifier() const { return m_custom_identifier; }
    // Keeps at most 32 characters.
    void SetCustomIdentifier(const char* text);

    // Time of the latest and of the longest run of the responder (ns).
    std::uint32_t GetExecuteTime() const { return m_execute_time; }
    std::uint32_t GetExecuteTimeMax() const { return m_execute_time_max; }

private:
    CTcpIp& m_tcp_ip;
    vrx_sockets::CSocket& m_sockets;
    char m_custom_identifier[IDENTIFIER_MAX_LENGTH + 1] = {};
    std::uint32_t m_execute_time = 0;
    std::uint32_t m_execute_time_max = 0;
};
