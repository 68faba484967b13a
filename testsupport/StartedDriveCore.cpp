#include "StartedDriveCore.h"

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CLogPublisherThreadOffline.h"
#include "CTcpIp.h"
#include "Log.h"
#include "TelnetClient.h"
#include "UndescribedDrive.h"

StartedDriveCore::StartedDriveCore(std::uint16_t port, std::uint32_t simulated_hardware_bits)
    : m_core(std::make_unique<CDriveCore>()), m_port(port != 0 ? port : TelnetClient::FindFreePort()), m_port_chosen(port == 0)
{
    Start({}, simulated_hardware_bits);
}

StartedDriveCore::StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::uint16_t port)
    : m_core(std::make_unique<CDriveCore>()), m_port(port != 0 ? port : TelnetClient::FindFreePort()), m_port_chosen(port == 0)
{
    Start(prepare, 0);
}

StartedDriveCore::StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::function<void(CDriveCore&)> adjust)
    : m_core(std::make_unique<CDriveCore>()), m_port(TelnetClient::FindFreePort()), m_port_chosen(true)
{
    Start(prepare, 0, adjust);
}

StartedDriveCore::StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::function<void(CDriveCore&)> adjust,
                                   std::function<void(CDriveCore&)> built)
    : m_core(std::make_unique<CDriveCore>()), m_port(TelnetClient::FindFreePort()), m_port_chosen(true)
{
    Start(prepare, 0, adjust, built);
}

StartedDriveCore::StartedDriveCore(std::unique_ptr<CDriveCore> core, std::function<void(CDriveCore&)> prepare,
                                   std::function<void(CDriveCore&)> adjust, std::function<void(CDriveCore&)> built)
    : m_core(std::move(core)), m_port(TelnetClient::FindFreePort()), m_port_chosen(true)
{
    Start(prepare, 0, adjust, built);
}

void StartedDriveCore::Start(const std::function<void(CDriveCore&)>& prepare, std::uint32_t simulated_hardware_bits,
                             const std::function<void(CDriveCore&)>& adjust,
                             const std::function<void(CDriveCore&)>& built)
{
    // As the host does: every level is kept while the drive runs.
    if (CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal()) {
        publisher->SetMaxLevel(Log::Debug);
    }
    if (prepare) {
        prepare(*m_core);
    }
    m_core->InitializeDataStorage();
    CountFeedbackModulesOfAnUndescribedDrive(*m_core);
    if (adjust) {
        adjust(*m_core);
    }
    m_core->BuildSystemObjects();
    // After the description's bits were taken over, before any thread runs.
    if (simulated_hardware_bits != 0U) {
        m_core->GetHwInterface().m_simulated_hardware_bits = simulated_hardware_bits;
    }
    if (built) {
        built(*m_core);
    }
    CTcpIp& tcp_ip = *m_core->GetTcpIp();
    tcp_ip.GetTelnet().SetPort(m_port);
    tcp_ip.GetTelnet().SetLoopback(true);
    m_core->StartOperational();
    if (tcp_ip.InitStack() != 0) {
        return;
    }
    m_telnet_started = tcp_ip.GetTelnet().Start() == 0;
    // A probed port can be taken by another test process before the drive
    // binds it; a port of our own choice is then probed again, so a client
    // never reaches another process's drive.
    constexpr int PORT_ATTEMPTS = 8;
    for (int attempt = 1; !m_telnet_started && m_port_chosen && attempt < PORT_ATTEMPTS; ++attempt) {
        m_port = TelnetClient::FindFreePort();
        tcp_ip.GetTelnet().SetPort(m_port);
        m_telnet_started = tcp_ip.GetTelnet().Start() == 0;
    }
}

std::string StartedDriveCore::SerialNumber()
{
    return m_core->GetHwInterface().GetSystemInfo().GetSerialNumber();
}

StartedDriveCore::~StartedDriveCore()
{
    Stop();
}

void StartedDriveCore::Stop()
{
    if (m_core) {
        m_core->Shutdown();
        m_core.reset();
    }
}
