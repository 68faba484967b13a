#include "CSingleConnectionEnforcer.h"

#include "Log.h"

namespace {
constexpr const char* SOURCE_PATH = "base/src/CSingleConnectionEnforcer";
}  // namespace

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
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Owner [%d] not the same as requester [%d]", owner, requester);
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
