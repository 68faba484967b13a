#include "CSingleConnectionEnforcer.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "DriveCoreDescriptions.h"
#include "Log.h"

namespace {
}  // namespace

void CSingleConnectionEnforcer::RegisterCommands(CCommandList& command_list)
{
    using Self = CSingleConnectionEnforcer;
    auto* protocol = CReadWriteCommand<AllowedProtocol>::MakeSingleInstance(
        ID_PROTOCOL, "IP.PROTOCOL", TELNET_ONLY, ATT_NV | ATT_NET_0x2000 | ATT_ENUM, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, AllowedProtocol>>(
            this, [](Self* self) { return static_cast<AllowedProtocol>(self->GetAllowedProtocol()); }),
        std::make_shared<CSetCmdDataReturnVoid<Self, AllowedProtocol>>(
            this, [](Self* self, AllowedProtocol value) { self->SetAllowedProtocol(value); }),
        std::make_shared<CCommandLimitsMinMax<AllowedProtocol>>(TELNET_ONLY, TELNET_ONLY));
    protocol->SetEnumDescriptions(&DriveCoreDescriptions::PROTOCOL_DESCRIPTION);
    command_list.RegisterCommand(protocol);

    // No name: reachable by id only.
    command_list.RegisterCommand(CReadOnlyCommand<IPConnectionType>::Make(
        ID_OWNER, "", ATT_INT8, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, IPConnectionType>>(
            this, [](Self* self) { return static_cast<IPConnectionType>(self->GetOwner()); })));
}

bool CSingleConnectionEnforcer::Acquire(std::uint8_t requester, std::uint32_t peer_address)
{
    vrx::CMutexLock lock(m_mutex);
    if (m_owner != NONE) {
        return false;
    }
    m_owner = requester;
    m_owner_address = peer_address;
    return true;
}

void CSingleConnectionEnforcer::Release(std::uint8_t requester)
{
    std::uint8_t owner = 0;
    {
        vrx::CMutexLock lock(m_mutex);
        if (m_owner == requester) {
            m_owner = NONE;
            m_owner_address = 0;
            return;
        }
        owner = m_owner;
    }
    VRX_LOG(CSingleConnectionEnforcer::SOURCE_PATH, Log::Thread, Log::Warning, "Owner [%d] not the same as requester [%d]", owner, requester);
}

void CSingleConnectionEnforcer::SetAllowedProtocol(std::uint8_t value)
{
    m_allowed_protocol.store(value);
    std::uint8_t permission = 0;
    switch (value) {
    case 0:
        permission = 0x80;
        break;
    case 1:
        permission = 0xC0;
        break;
    case 2:
        permission = 0x40;
        break;
    default:
        permission = 0;
        break;
    }
    m_permission.store(permission);
}

std::uint8_t CSingleConnectionEnforcer::GetOwner()
{
    vrx::CMutexLock lock(m_mutex);
    return m_owner;
}

std::uint32_t CSingleConnectionEnforcer::GetOwnerAddress()
{
    vrx::CMutexLock lock(m_mutex);
    return m_owner_address;
}
