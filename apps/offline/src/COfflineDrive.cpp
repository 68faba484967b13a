// The offline object's drive life cycle: start, stop, the failure query and
// the server lines of "info".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CDriveCore.h"
#include "CFpga_offline.h"
#include "CHwInterface.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CLogPublisherThreadOffline.h"
#include "CManager.h"
#include "CModelNumber.h"
#include "CPositionFeedback.h"
#include "CFeedbackManager.h"
#include "Feedback/CHiperfaceDSLFeedback.h"
#include "COffline.h"
#include "CTcpIp.h"
#include "CTessaformModelLoader.h"
#include "AssertException.h"
#include "CTelnet.h"
#include "CDriveUserManager.h"
#include "CRmmFlashSimulation.h"
#include "GenerateHardwareDescription.h"
#include "ParameterFileTypes.h"
#include "ProcessorPins.h"
#include "Log.h"
#include "OfflineCommands.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSmmSimulation.h"
#include "Utilities.h"

namespace offline {

namespace {

// The power-board FPGA identifiers that the flash simulation shows.
constexpr auto kPowerFpgaResident = static_cast<std::uint16_t>(CRmmFlashSimulation::IDENTIFIER_RESIDENT);
constexpr auto kPowerFpgaOperational = static_cast<std::uint16_t>(CRmmFlashSimulation::IDENTIFIER_OPERATIONAL);
constexpr std::size_t kSerialRecordSize = 31;
// The identity of the simulated safe motion monitor.
constexpr const char* kSmmPartNumber = "V700-0100-r4A";
constexpr const char* kSafetySerialNumber = "0000000000";
constexpr const char* kSmmRevision = "R4.0";
// The identity of the simulated pass-through-plus module.
constexpr const char* kPtPlusPartNumber = "V700-0200-r0A";
constexpr const char* kPtPlusRevision = "R0.0";

// The number settings of the environment convert before anything starts: a
// text that is no 32-bit number ends the program with the setting's name
// (never its value, a password among them), as a model that does not decode
// does.
void OfflineDriveCheckNumberSettings()
{
    for (const char* name : {NvParameters::CManager::CLEAR_WORD_SETTING, CHiperfaceDSLFeedback::LEVEL3_PASSWORD_SETTING,
                             CHiperfaceDSLFeedback::LEVEL4_PASSWORD_SETTING}) {
        if (!NumberSetting(name, 0).has_value()) {
            throw std::runtime_error(std::string("Setting ") + name +
                                     " is not a 32-bit number (decimal, or hexadecimal with 0x).");
        }
    }
}

// The control board's "SerialNumber" becomes the offline serial: a String
// record of 31 bytes, the text cut to 31 characters and padded with NULs.
// The drive shows this text, and its default admin password is this text.
void GiveSerialNumber(CHwInterface& hw, const std::string& serial)
{
    std::uint8_t record[kSerialRecordSize] = {};
    std::memcpy(record, serial.data(), std::min(serial.size(), kSerialRecordSize));
    (void)hw.GetSystemInfo().GetControlFactoryParams().SetFromRecord("SerialNumber", ParamType::String,
                                                                      kSerialRecordSize, record);
}

// A simulated module's identity record: part number, serial and revision.
void SetModuleIdentity(CSimulatedModuleParameters& identity, const char* part_number, const char* revision)
{
    CSimulatedModuleParameters::SetText(identity.m_model_number.data(), identity.m_model_number.size(), part_number);
    CSimulatedModuleParameters::SetText(identity.m_serial_number.data(), identity.m_serial_number.size(),
                                        kSafetySerialNumber);
    CSimulatedModuleParameters::SetText(identity.m_hardware_revision.data(), identity.m_hardware_revision.size(),
                                        revision);
}

}  // namespace

void COffline::FillSafetyModuleIdentity(CDriveCore& core, std::int32_t safety_option, const std::string& version)
{
    if (safety_option == 4) {
        auto* plus = dynamic_cast<Safety::CPassThroughPlus*>(core.GetSafetySystem());
        VRX_ASSERT_AT(plus != nullptr && plus->GetLink() != nullptr && plus->GetLink()->m_simulation != nullptr,
                      COffline::LOG_PATH, 558);
        SetModuleIdentity(plus->GetLink()->m_simulation->GetPtPlusParameters(), kPtPlusPartNumber, kPtPlusRevision);
        plus->SetFirmwareVersionText(version.c_str());
        return;
    }
    if (safety_option != 2 && safety_option != 3) {
        return;
    }
    auto* card = dynamic_cast<Safety::CSafeMotionMonitor*>(core.GetSafetySystem());
    VRX_ASSERT_AT(card != nullptr && card->GetLink() != nullptr && card->GetLink()->m_simulation != nullptr,
                  COffline::LOG_PATH, 521);
    CSimulatedSmmParameters& identity = card->GetLink()->m_simulation->GetSmmParameters();
    SetModuleIdentity(identity, kSmmPartNumber, kSmmRevision);
    if (IsShortVersionText(version)) {
        // The module's own form: the major number in the high byte.
        const auto major = static_cast<std::uint16_t>(version[0] - '0');
        const auto minor = static_cast<std::uint16_t>((version[2] - '0') * 10 + (version[3] - '0'));
        identity.m_firmware_version = static_cast<std::uint16_t>(major * 256U + minor);
    } else {
        VRX_ASSERT_AT(IsLongVersionText(version), COffline::LOG_PATH, 552);
        card->SetFirmwareVersionText(version.c_str());
    }
}

void COffline::MarkSafetyModule(std::int32_t safety_option)
{
    const bool monitor = safety_option == 2 || safety_option == 3;
    ProcessorPins::Set(CHwInterface::SAFETY_PRESENT_PIN, monitor ? std::uint8_t{1} : std::uint8_t{0});
}

void COffline::FillLineUpNode(CDriveCore& core, const CModelNumber& model, const SLineUpIdentity& identity)
{
    // A slice drive of a line-up takes its node's identity, with the port
    // that the host's line-up address setting holds.
    if (model.m_is_slice && !model.m_is_central_supply) {
        core.GetLineUpNode().SetIdentity(identity.string_number, identity.node_number, identity.mac_address,
                                         identity.ip_address, identity.port);
    }
}

void COffline::Start(std::ostream& out)
{
    if (IsStarted()) {
        return;
    }
    OfflineDriveCheckNumberSettings();
    m_failed_start_log.clear();
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: start");
    m_drive_core = std::make_unique<CDriveCore>();
    if (CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal()) {
        publisher->SetMaxLevel(Log::Debug);
    }
    CDriveCore& core = *m_drive_core;

    // The power board's flash answers through this drive's simulated FPGA;
    // a simulation of an earlier start goes first.
    m_flash_simulation.reset();
    m_flash_simulation = std::make_unique<CRmmFlashSimulation>(core.GetHwInterface().GetFpga());

    // The compare channels' status registers show the armed setpoints.
    m_compare_simulation.reset();
    m_compare_simulation = std::make_unique<CCompareArmSimulation>(core.GetHwInterface().GetGeneralPurposeFake());

    // The encoder memory of the feedback channels answers through the
    // general-purpose FPGA fake of this drive; the FPGA's ideal encoder
    // answers on the channels whose selection names it.
    m_feedback_simulation.Attach(&core.GetHwInterface().GetGeneralPurposeFake(), [&core](std::uint16_t channel) {
        auto* feedback = dynamic_cast<CPositionFeedback*>(core.GetFeedbackManager().FindFeedback(channel));
        return feedback != nullptr ? feedback->GetUserParameters().GetFeedbackType() : std::int16_t{1};
    });

    // The model must decode; an error ends the program with its message.
    const CModelNumber model(m_model);
    MarkSafetyModule(model.m_safety);

    // The power board's flash and its file table are ready before the
    // generator stores the power-board descriptions there; the flash
    // simulation has brought the power board's link up.
    PreparePowerBoardFlash();
    CHwInterface& hw = core.GetHwInterface();
    GenerateHardwareDescription(hw, model);

    // The built-in block models are in flash before the core loads its slots.
    CFlashDriver* flash = hw.GetFlashDriver();
    VRX_ASSERT_AT(flash != nullptr && CTessaformModelLoader::PreloadModels(*flash) == STATUS_SUCCESS, COffline::LOG_PATH, 513);

    core.InitializeDataStorage();
    core.BuildSystemObjects();
    GiveSerialNumber(hw, m_serial);
    FillSafetyModuleIdentity(core, model.m_safety, m_safety_version);
    FillLineUpNode(core, model, SLineUpIdentity{m_string_number, m_node_number, m_mac_address, m_ip_address, m_ip_port});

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
        std::ostringstream lines;
        WriteDriveLog(lines);
        m_failed_start_log = lines.str();
        m_feedback_simulation.Detach();
        m_flash_simulation.reset();
        m_compare_simulation.reset();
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
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: stop");
    m_drive_core->Shutdown();
    m_flash_simulation.reset();
    m_compare_simulation.reset();
    m_feedback_simulation.Detach();
    m_drive_core.reset();
    m_log_buffer.Clear();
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
    m_flash_simulation.reset();
    m_compare_simulation.reset();
    m_drive_core.reset();
}

void COffline::PreparePowerBoardFlash()
{
    CHwInterface& hw = m_drive_core->GetHwInterface();
    CPowerBoard& board = hw.GetPowerBoard();
    CModuleMasterFlash& flash = board.GetFlash();
    (void)flash.BeginFlashAccess();
    (void)flash.InitializeFlashDriver();
    // Runs on the thread that reconfigures the power board's FPGA.
    flash.RegisterReconfigureObserver([&hw, &board, &flash](CModuleMasterFlash::ReconfigureType target) {
        const std::uint16_t type =
            target == CModuleMasterFlash::Resident ? kPowerFpgaResident : kPowerFpgaOperational;
        hw.SetPowerFpgaType(type);
        flash.SetFpgaIdentifier(type);
        board.SelectFlashLayout(type);
        hw.BuildPowerBoardFileTable();
    });
    hw.SetPowerFpgaType(kPowerFpgaResident);
    flash.SetFpgaIdentifier(kPowerFpgaResident);
    board.SetFlashLayout(0);
    hw.BuildPowerBoardFileTable();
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
    // Port 0 lets the system pick the port: name the one the server bound,
    // the port a client must reach.
    std::uint16_t port = m_port;
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    if (port == 0 && telnet.GetServerSocket() >= 0 &&
        ::getsockname(telnet.GetServerSocket(), reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        port = ntohs(bound.sin_port);
    }
    out << "server: ";
    PrintIpEndpoint(htonl(telnet.GetLoopback() ? INADDR_LOOPBACK : INADDR_ANY), out, port);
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
