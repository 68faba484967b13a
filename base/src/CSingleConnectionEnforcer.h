// Owner of the drive's one command connection: which protocol holds it, the
// peer address of the holder, and the protocol setting IP.PROTOCOL that says
// which protocols may take it.
#pragma once

#include <atomic>
#include <cstdint>

#include "CMutex.h"

class CCommandList;

class CSingleConnectionEnforcer
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CSingleConnectionEnforcer";
    static constexpr std::uint16_t ID_PROTOCOL = 564;
    static constexpr std::uint16_t ID_OWNER = 563;

    // The protocol that holds the connection.
    enum IPConnectionType : std::uint8_t
    {
        NONE = 0,
        TELNET = 1
    };

    // The protocol setting; "Telnet Only" is the one value the keyword takes.
    enum AllowedProtocol : std::uint8_t
    {
        TELNET_ONLY = 0
    };

    CSingleConnectionEnforcer() = default;
    CSingleConnectionEnforcer(const CSingleConnectionEnforcer&) = delete;
    CSingleConnectionEnforcer& operator=(const CSingleConnectionEnforcer&) = delete;

    // Grants the connection to the requester when nobody holds it, recording
    // the peer's IPv4 address (network byte order); refuses otherwise.
    bool Acquire(std::uint8_t requester, std::uint32_t peer_address);
    // Gives the connection back; a requester that is not the owner is logged
    // and changes nothing.
    void Release(std::uint8_t requester);

    void SetAllowedProtocol(std::uint8_t value);
    std::uint8_t GetAllowedProtocol() const { return m_allowed_protocol.load(); }
    std::uint8_t GetPermission() const { return m_permission.load(); }
    std::uint8_t GetOwner();
    std::uint32_t GetOwnerAddress();

    // IP.PROTOCOL and the nameless read-only keyword of the owner.
    void RegisterCommands(CCommandList& command_list);

private:
    vrx::CMutex m_mutex{true};
    std::uint8_t m_owner = NONE;
    std::uint32_t m_owner_address = 0;
    // Written by the service thread (keyword), read by the telnet server thread.
    std::atomic<std::uint8_t> m_allowed_protocol{0};
    std::atomic<std::uint8_t> m_permission{0};
};
