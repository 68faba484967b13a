// The drive's network settings (address, mask, gateway, address mode, default
// interface, drive name, MAC address) and the objects of its command
// connection: the connection owner, the IPv4 telnet server, the SSH server
// object (never started) and an IPv6 telnet server on line-up drives. The
// settings are stored and listed but configure nothing; the only network
// service is the telnet server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CSSHServer.h"
#include "CSingleConnectionEnforcer.h"
#include "CTelnet.h"
#include "CmdStatus.h"
#include "EStatus.h"

class CCommandList;

namespace vrx {
class CMessageQueue;
}
namespace UserMgmt {
class CDriveUserManager;
}

class CTcpIp
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CTcpIp";
    static constexpr const char* OFFLINE_SOURCE_PATH = "base/src/CTcpIp_offline";

    static constexpr std::uint16_t ID_ADDRESS_TEXT = 557;
    static constexpr std::uint16_t ID_DRIVE_NAME = 308;
    static constexpr std::uint16_t ID_DEFAULT_INTERFACE = 566;
    static constexpr std::uint16_t ID_RESET = 560;
    static constexpr std::uint16_t ID_MODE = 559;
    static constexpr std::uint16_t ID_TELNET_TIME = 562;

    static constexpr std::uint16_t DRIVE_NAME_MAX_LENGTH = 32;
    static constexpr const char* DEFAULT_DRIVE_NAME = "no-name";
    static constexpr const char* LOOPBACK_ADDRESS_TEXT = "127.0.0.1";

    // IP.RESET's answer when the reset check allows it: a reset of the
    // network settings is never carried out here.
    static constexpr EStatus STATUS_ACCESS_DENIED = CmdStatus::AccessDenied;

    enum IpMode : std::uint16_t
    {
        IP_MODE_FIRST = 1,
        IP_MODE_DEFAULT = 2
    };

    enum Interface : std::uint8_t
    {
        SERVICE_INTERFACE = 0,
        EOE_INTERFACE = 1
    };

    using ResetCheck = std::function<EStatus()>;

    // The board type decides whether the IPv6 telnet server exists. The SSH
    // server object keeps the user manager.
    CTcpIp(std::uint8_t board_type, vrx::CMessageQueue& service_queue, UserMgmt::CDriveUserManager& user_manager);
    ~CTcpIp();
    CTcpIp(const CTcpIp&) = delete;
    CTcpIp& operator=(const CTcpIp&) = delete;

    // Starts the platform's socket layer (once per drive start, after the
    // core's start-up and before the telnet server starts): 0 on success,
    // 1 (logged) on failure. On success the MAC address becomes 0.
    std::uint8_t InitStack();

    // Registers the TCP/IP keywords, then those of the connection owner.
    void RegisterCommands(CCommandList& command_list);

    // IP.RESET: the reset check's refusal, or "Access denied." when it has none.
    EStatus Reset();
    void SetDefaultInterface(std::uint8_t value) { m_default_interface = static_cast<Interface>(value); }
    // The 500 ms update of the interface's address text.
    void UpdateAddressText();
    // Replaces the check consulted by IP.RESET (the drive refuses while an
    // axis is enabled).
    void SetResetCheck(ResetCheck check);
    // Runs after each write of a network setting (address, gateway, subnet,
    // address mode).
    void SetSettingsCallback(std::function<void()> callback) { m_settings_changed = std::move(callback); }
    void NotifySettingsChanged()
    {
        if (m_settings_changed) {
            m_settings_changed();
        }
    }

    CTelnet& GetTelnet() { return m_telnet; }
    // The IPv6 server, or null on drives that have none.
    CTelnet* GetTelnet6() { return m_telnet6.get(); }
    CSingleConnectionEnforcer& GetEnforcer() { return m_enforcer; }
    CSSHServer& GetSSHServer() { return m_ssh_server; }

    std::uint64_t GetMacAddress() const { return m_mac_address; }
    std::uint32_t GetIpAddress() const { return m_ip_address; }
    std::uint32_t GetSubnetMask() const { return m_subnet_mask; }
    std::uint32_t GetGateway() const { return m_gateway; }
    std::uint16_t GetIpMode() const { return m_ip_mode; }
    std::uint8_t GetDefaultInterface() const { return m_default_interface; }
    const char* GetDriveName() const { return m_drive_name; }
    const char* GetAddressText() const { return m_address_text; }
    bool IsAddressTextChanged() const { return m_address_text_changed; }
    // The bytes a line-up drive's node exchanges with the TCP/IP object in
    // its periodic update: a state byte it copies and a request byte it sets.
    std::uint8_t GetLineUpState() const { return m_line_up_state; }
    std::uint8_t GetLineUpRequest() const { return m_line_up_request; }
    void SetLineUpRequest(std::uint8_t request) { m_line_up_request = request; }

private:
    std::function<void()> m_settings_changed;
    EStatus SetDriveName(const char* name);

    CSingleConnectionEnforcer m_enforcer;
    CTelnet m_telnet;
    // Built after the IPv4 server; destroyed after the IPv6 server (declared
    // last) and before the IPv4 one.
    CSSHServer m_ssh_server;
    ResetCheck m_reset_check;
    char m_drive_name[DRIVE_NAME_MAX_LENGTH + 1] = {};
    std::uint32_t m_ip_address = 0xC0A80001U;
    std::uint16_t m_ip_mode = IP_MODE_DEFAULT;
    std::uint32_t m_subnet_mask = 0xFFFFFF00U;
    std::uint32_t m_gateway = 0;
    std::uint64_t m_mac_address = 0;
    std::unique_ptr<CTelnet> m_telnet6;
    char m_address_text[16] = {};
    bool m_address_text_changed = false;
    std::uint8_t m_default_interface = SERVICE_INTERFACE;
    std::uint8_t m_line_up_state = 0;
    std::uint8_t m_line_up_request = 0;
};
