// The offline object's drive life cycle: start, stop, the failure query and
// the server lines of "info".
#include <arpa/inet.h>
#include <ostream>
#include <stdexcept>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CLogPublisherThreadOffline.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CTcpIp.h"
#include "CTelnet.h"
#include "CDriveUserManager.h"
#include "Log.h"
#include "OfflineCommands.h"

namespace offline {

namespace {

constexpr const char* kLogPath = "apps/offline/src/COffline";

}  // namespace

void COffline::Start(std::ostream& out)
{
    if (IsStarted()) {
        return;
    }
    VRX_LOG(kLogPath, Log::Thread, Log::Info, "Offline: start");
    m_drive_core = std::make_unique<CDriveCore>();
    if (CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal()) {
        publisher->SetMaxLevel(Log::Debug);
    }
    CDriveCore& core = *m_drive_core;

    // The encoder memory of the feedback channels answers through the
    // general-purpose FPGA fake of this drive.
    m_feedback_simulation.Attach(&core.GetHwInterface().GetGeneralPurposeFake());

    // The model must decode; an error ends the program with its message.
    const CModelNumber model(m_model);
    (void)model;

    // The default admin password is this drive's serial number.
    core.GetUserManager().SetSerialNumber(m_serial);
    // The NV listing header names the drive.
    core.SetDriveIdentity(m_model, m_serial);

    core.InitializeDataStorage();
    core.BuildSystemObjects();

    CTcpIp* tcp_ip = core.GetTcpIp();
    if (tcp_ip == nullptr) {
        throw std::runtime_error("Failed to initialize TCP/IP stack.");
    }
    CTelnet& telnet = tcp_ip->GetTelnet();
    if (telnet.GetServerSocket() >= 0) {
        throw std::runtime_error("Failed to set the loopback.");
    }
    telnet.SetLoopback(m_loopback != 0);
    if (telnet.GetServerSocket() >= 0) {
        throw std::runtime_error("Failed to set the port.");
    }
    telnet.SetPort(m_port);

    core.StartOperational();

    if (tcp_ip->InitStack() != 0) {
        throw std::runtime_error("Failed to initialize TCP/IP stack.");
    }
    if (telnet.Start() != 0) {
        m_last_start_error = telnet.GetLastSocketError();
        core.Shutdown();
        m_feedback_simulation.Detach();
        m_drive_core.reset();
        out << "Error: Failed to start telnet thread.\n";
        return;
    }
    m_last_start_error = 0;
}

void COffline::Stop(std::ostream& /*out*/)
{
    if (!IsStarted()) {
        return;
    }
    VRX_LOG(kLogPath, Log::Thread, Log::Info, "Offline: stop");
    m_drive_core->Shutdown();
    m_feedback_simulation.Detach();
    m_drive_core.reset();
}

void COffline::ShutdownAndDelete()
{
    if (!m_drive_core) {
        return;
    }
    // Every drive thread that runs (telnet threads included, also when the
    // service thread has already ended) is ended before the core is deleted;
    // for a drive whose start failed early there is nothing to end.
    m_drive_core->Shutdown();
    m_feedback_simulation.Detach();
    m_drive_core.reset();
}

bool COffline::Failed() const
{
    if (!m_drive_core) {
        return false;
    }
    CTcpIp* tcp_ip = m_drive_core->GetTcpIp();
    const bool telnet_failed =
        tcp_ip != nullptr && (tcp_ip->GetTelnet().IsServerThreadFailed() || tcp_ip->GetTelnet().IsWorkerThreadFailed());
    return m_drive_core->IsServiceThreadFailed() || telnet_failed;
}

void COffline::WriteServerInfo(std::ostream& out)
{
    CTcpIp* tcp_ip = m_drive_core->GetTcpIp();
    if (tcp_ip == nullptr) {
        return;
    }
    CTelnet& telnet = tcp_ip->GetTelnet();
    out << "server: ";
    PrintIpEndpoint(htonl(telnet.GetLoopback() ? INADDR_LOOPBACK : INADDR_ANY), out, m_port);
    out << "\n";
    const bool connected = telnet.GetClientSocket() >= 0;
    out << "connected: " << (connected ? "1" : "0") << "\n";
    if (connected) {
        out << "client: ";
        PrintIpEndpoint(telnet.GetPeerAddress(), out, ntohs(telnet.GetPeerPort()));
        out << "\n";
    }
}

}  // namespace offline
