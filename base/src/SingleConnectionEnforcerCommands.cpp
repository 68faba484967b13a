#include "SingleConnectionEnforcerCommands.h"

#include <memory>

#include "CCommandList.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSingleConnectionEnforcer.h"
#include "DriveCoreDescriptions.h"

namespace {
constexpr std::uint16_t ID_PROTOCOL = 564;
constexpr std::uint16_t ID_OWNER = 563;
constexpr std::uint64_t ATT_NET_0x2000 = 0x2000;
}  // namespace

void RegisterSingleConnectionEnforcerCommands(CSingleConnectionEnforcer& enforcer, CCommandList& command_list)
{
    using Enforcer = CSingleConnectionEnforcer;
    auto* protocol = MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_PROTOCOL, "IP.PROTOCOL", std::uint8_t{Enforcer::TELNET_ONLY}, ATT_NV | ATT_NET_0x2000 | ATT_ENUM, 0, 1,
        std::make_shared<CGetCmdDataReturnType<Enforcer, std::uint8_t>>(&enforcer, &Enforcer::GetAllowedProtocol),
        std::make_shared<CSetCmdDataReturnVoid<Enforcer, std::uint8_t>>(&enforcer, &Enforcer::SetAllowedProtocol),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(Enforcer::TELNET_ONLY, Enforcer::TELNET_ONLY));
    protocol->SetEnumDescriptions(&DriveCoreDescriptions::PROTOCOL_DESCRIPTION);
    command_list.RegisterCommand(protocol);

    command_list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        ID_OWNER, nullptr, 1, 0, ATT_INT8 | ATT_READONLY, 0, 1,
        std::make_shared<CGetCmdDataReturnType<Enforcer, std::uint8_t>>(&enforcer, &Enforcer::GetOwner)));
}
