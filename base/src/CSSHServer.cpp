#include "CSSHServer.h"

namespace {
std::string SemaphoreName(const char* member)
{
    return std::string(CSSHServer::CLASS_NAME) + "." + member;
}
}  // namespace

CSSHServer::CSSHServer(vrx::CMessageQueue& service_queue, CSingleConnectionEnforcer& enforcer,
                       UserMgmt::CDriveUserManager& user_manager)
    : m_wake_worker(SemaphoreName("m_wake_worker").c_str(), 1),
      m_command_complete(SemaphoreName("m_command_complete").c_str(), 1),
      m_enforcer(enforcer),
      m_service_client(service_queue, m_cancelled),
      m_user_manager(user_manager)
{
}

CSSHServer::~CSSHServer() = default;
