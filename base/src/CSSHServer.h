// The SSH server object of the TCP/IP service channel: its threads, its
// semaphores, a line collector over the service queue and references to the
// connection owner and the user manager. No SSH protocol exists in this
// build: nothing starts the threads or waits on the semaphores, and no
// connection is ever made, so its disconnect handlers are never called.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "CSemaphore.h"
#include "CServiceClient.h"
#include "CThread.h"

class CSingleConnectionEnforcer;
class CMessageServiceObject;

namespace UserMgmt {
class CDriveUserManager;
}

namespace vrx {
class CMessageQueue;
}

class CSSHServer
{
public:
    static constexpr const char* CLASS_NAME = "CSSHServer";

    CSSHServer(vrx::CMessageQueue& service_queue, CSingleConnectionEnforcer& enforcer,
               UserMgmt::CDriveUserManager& user_manager);
    ~CSSHServer();
    CSSHServer(const CSSHServer&) = delete;
    CSSHServer& operator=(const CSSHServer&) = delete;

    // Called in registration order after an SSH connection ended; would run
    // on service_thread. Add handlers before any connection.
    void AddDisconnectHandler(std::function<void()> handler) { m_disconnect_handlers.push_back(std::move(handler)); }
    std::size_t GetDisconnectHandlerCount() const { return m_disconnect_handlers.size(); }

    CSingleConnectionEnforcer& GetEnforcer() { return m_enforcer; }
    UserMgmt::CDriveUserManager& GetUserManager() { return m_user_manager; }

private:
    vrx::CThread m_server_thread;
    vrx::CThread m_worker_thread;
    vrx::CSemaphore m_wake_worker;
    vrx::CSemaphore m_command_complete;
    CSingleConnectionEnforcer& m_enforcer;
    std::vector<CMessageServiceObject*> m_requests;
    // Never set: no wait of the line collector is ever cancelled.
    std::atomic<bool> m_cancelled{false};
    CServiceClient m_service_client;
    UserMgmt::CDriveUserManager& m_user_manager;
    std::vector<std::function<void()>> m_disconnect_handlers;
};
