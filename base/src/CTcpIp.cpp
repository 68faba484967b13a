#include "CTcpIp.h"

#include <cstring>

#include "CActionCommand.h"
#include "CCommandList.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSocketWin.h"
#include "DriveCoreDescriptions.h"
#include "IpAddressCommand.h"
#include "CControlFactoryParams.h"

namespace {
// A further storage attribute bit of the network settings.
}  // namespace

CTcpIp::CTcpIp(std::uint8_t board_type, vrx::CMessageQueue& service_queue,
               UserMgmt::CDriveUserManager& user_manager)
    : m_enforcer(),
      m_telnet(service_queue, m_enforcer, vrx_sockets::CSocketWin::Instance(), CTelnet::SENDER_IPV4),
      m_ssh_server(service_queue, m_enforcer, user_manager),
      m_reset_check([] { return EStatus{STATUS_SUCCESS}; })
{
    std::strncpy(m_drive_name, DEFAULT_DRIVE_NAME, DRIVE_NAME_MAX_LENGTH);
    // A drive in a central power supply's line-up has a second (IPv6) telnet server.
    if (board_type == CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        m_telnet6 = std::make_unique<CTelnet>(service_queue, m_enforcer, vrx_sockets::CSocketWin::Instance(),
                                              CTelnet::SENDER_IPV6);
    }
}

// The servers stop (and join their threads) in their own destructors; the
// socket layer of the PC has nothing to release.
CTcpIp::~CTcpIp() = default;

void CTcpIp::SetResetCheck(ResetCheck check)
{
    if (check) {
        m_reset_check = std::move(check);
    }
}

EStatus CTcpIp::Reset()
{
    const EStatus status = m_reset_check();
    return status != STATUS_SUCCESS ? status : STATUS_ACCESS_DENIED;
}

void CTcpIp::UpdateAddressText()
{
    char text[sizeof(m_address_text)] = {};
    std::strncpy(text, LOOPBACK_ADDRESS_TEXT, sizeof(text) - 1);
    if (std::memcmp(text, m_address_text, sizeof(text)) != 0) {
        std::memcpy(m_address_text, text, sizeof(text));
        m_address_text_changed = true;
    }
}

EStatus CTcpIp::SetDriveName(const char* name)
{
    if (name == nullptr) {
        return CmdStatus::UnknownFault;
    }
    std::memset(m_drive_name, 0, sizeof(m_drive_name));
    std::strncpy(m_drive_name, name, DRIVE_NAME_MAX_LENGTH);
    return STATUS_SUCCESS;
}

void CTcpIp::RegisterCommands(CCommandList& command_list)
{
    command_list.RegisterCommand(new CReadOnlyCommand<const char*>(
        ID_ADDRESS_TEXT, nullptr, 1, 0, ATT_STRING | ATT_READONLY, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataString>(m_address_text)));

    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<const char*>>(
        ID_DRIVE_NAME, "DRV.NAME", DEFAULT_DRIVE_NAME, ATT_NV | ATT_NET_0x2000, 0, FieldbusDataType::Info,
        std::make_shared<CGetCmdDataReturnType<CTcpIp, const char*>>(this, &CTcpIp::GetDriveName),
        std::make_shared<CSetCmdDataReturnEStatus<CTcpIp, const char*>>(this, &CTcpIp::SetDriveName),
        std::make_shared<CCommandLimitsCharData<>>(DRIVE_NAME_MAX_LENGTH)));

    auto* default_interface = MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_DEFAULT_INTERFACE, "IP.DEFAULTINTERFACE", std::uint8_t{SERVICE_INTERFACE},
        ATT_NV | ATT_NET_0x2000 | ATT_ENUM, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_default_interface),
        std::make_shared<CSetCmdDataReturnVoid<CTcpIp, std::uint8_t>>(this, &CTcpIp::SetDefaultInterface),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(SERVICE_INTERFACE, EOE_INTERFACE));
    default_interface->SetEnumDescriptions(&DriveCoreDescriptions::INTERFACE_DESCRIPTION);
    command_list.RegisterCommand(default_interface);

    command_list.RegisterCommand(MakeSingleInstanceCommand<CActionCommand>(
        ID_RESET, "IP.RESET", 0, std::make_shared<CSimpleActionCommandData<CTcpIp>>(this, &CTcpIp::Reset)));

    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint16_t>>(
        ID_MODE, "IP.MODE", std::uint16_t{IP_MODE_DEFAULT}, ATT_NV | ATT_NET_0x4000 | ATT_NET_0x2000, 0,
        FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_ip_mode),
        std::make_shared<CSetCmdDataReturnVoid<CTcpIp, std::uint16_t>>(this,
                                                                       [](CTcpIp* owner, std::uint16_t mode) {
                                                                           owner->m_ip_mode = mode;
                                                                           owner->NotifySettingsChanged();
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(IP_MODE_FIRST, IP_MODE_DEFAULT)));

    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint32_t>>(
        ID_TELNET_TIME, "IP.TELNETTIME", ATT_READONLY, 0x100, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CTelnet, std::uint32_t>>(&m_telnet, &CTelnet::GetCommandTimer)));

    IpAddressCommand* addresses[] = {new IpAddressCommandAddress(m_ip_address), new IpGatewayCommand(m_gateway),
                                     new IpSubnetCommand(m_subnet_mask)};
    for (IpAddressCommand* command : addresses) {
        command->SetChangeHandler([this] { NotifySettingsChanged(); });
        command_list.RegisterCommand(command);
    }

    m_enforcer.RegisterCommands(command_list);
}
