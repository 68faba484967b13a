// The offline object: the settings of the drive to simulate and, while it
// runs, the drive itself. The control protocol's commands call its operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "CCompareArmSimulation.h"
#include "CFeedbackMemorySimulation.h"
#include "CRmmFlashSimulation.h"
#include "CStringCharBuf.h"

class CDriveCore;
class CModelNumber;

namespace offline {

struct CLineUpNode
{
    std::string model;
    std::uint32_t ip_address = 0;  // network byte order
    std::uint16_t port = 23;
    std::array<std::uint8_t, 6> mac_address{};
    std::uint32_t eoe_ip_address = 0;  // network byte order
};

class COffline
{
public:
    static constexpr const char* LOG_PATH = "apps/offline/src/COffline";
    static constexpr std::uint32_t LOG_BUFFER_CAPACITY = 2048;

    COffline();
    ~COffline();
    COffline(const COffline&) = delete;
    COffline& operator=(const COffline&) = delete;

    // Drive life cycle.
    void Start(std::ostream& out);
    void Stop(std::ostream& out);
    // The lines the drive logged; with no drive, those of the last start
    // that failed (until the next start).
    void GetLog(std::ostream& out);
    bool IsStarted() const { return m_drive_core != nullptr; }
    bool Failed() const;
    bool GetExitFlag() const { return m_exit != 0; }
    // The simulated safety module's identity for the model's safety option
    // (2 and 3 the safe motion monitor; others leave it as it is) and the
    // "safety.fw.ver" text; runs on main after the system objects are built.
    static void FillSafetyModuleIdentity(CDriveCore& core, std::int32_t safety_option, const std::string& version);
    // The processor's safety-module-present pin for the model's safety
    // option: 1 for a safe motion monitor (2 and 3), else 0; runs on main
    // before the system objects are built, which choose the safety card.
    static void MarkSafetyModule(std::int32_t safety_option);
    // The line-up settings a slice drive's node takes at start (its port is
    // the host's line-up port, not the telnet port).
    struct SLineUpIdentity
    {
        std::uint8_t string_number = 0;
        std::uint8_t node_number = 0;
        std::array<std::uint8_t, 6> mac_address{};
        std::uint32_t ip_address = 0;  // network byte order
        std::uint16_t port = 23;
    };
    static void FillLineUpNode(CDriveCore& core, const ::CModelNumber& model, const SLineUpIdentity& identity);

    // Protocol operations, one per command (reads write their reply).
    void ReadCpsIpAddress(std::ostream& out);
    void WriteCpsIpAddress(std::ostream& out, const std::string& value);
    void ReadCpsMacAddress(std::ostream& out);
    void WriteCpsMacAddress(std::ostream& out, const std::string& value);
    void ReadNodeEoeAddress(std::ostream& out, std::uint8_t index);
    void WriteNodeEoeAddress(std::ostream& out, const std::string& value, std::uint8_t index);
    void ReadNodeIpAddress(std::ostream& out, std::uint8_t index);
    void WriteNodeIpAddress(std::ostream& out, const std::string& value, std::uint8_t index);
    void ReadNodeMacAddress(std::ostream& out, std::uint8_t index);
    void WriteNodeMacAddress(std::ostream& out, const std::string& value, std::uint8_t index);
    void ReadNodeModel(std::ostream& out, std::uint8_t index);
    void WriteNodeModel(std::ostream& out, const std::string& value, std::uint8_t index);
    void AddNode(std::ostream& out);
    void RemoveNodes(std::ostream& out);
    void ReadError(std::ostream& out);
    void Exit(std::ostream& out);
    void ReadFailed(std::ostream& out);
    void ReadFeedbackType(std::ostream& out, std::uint8_t index);
    void WriteFeedbackType(std::ostream& out, const std::string& value, std::uint8_t index);
    void ReadMemoryVersion(std::ostream& out, std::uint8_t index);
    void WriteMemoryVersion(std::ostream& out, const std::string& value, std::uint8_t index);
    void ReadHiddenModels(std::ostream& out);
    void ReadInfo(std::ostream& out);
    void ReadLoopback(std::ostream& out);
    void WriteLoopback(std::ostream& out, const std::string& value);
    void ReadModel(std::ostream& out);
    void WriteModel(std::ostream& out, const std::string& value);
    void ReadModels(std::ostream& out);
    void ReadNode(std::ostream& out);
    void WriteNode(std::ostream& out, const std::string& value);
    void ReadPort(std::ostream& out);
    void WritePort(std::ostream& out, const std::string& value);
    void ReadSafetyVersion(std::ostream& out);
    void WriteSafetyVersion(std::ostream& out, const std::string& value);
    void ReadSerial(std::ostream& out);
    void WriteSerial(std::ostream& out, const std::string& value);
    void ReadStarted(std::ostream& out);
    void ReadString(std::ostream& out);
    void WriteString(std::ostream& out, const std::string& value);
    void ReadVersion(std::ostream& out);

    // Settings, for the start and for tests.
    const std::string& GetModel() const { return m_model; }
    const std::string& GetSerial() const { return m_serial; }
    std::uint16_t GetPort() const { return m_port; }
    bool GetLoopback() const { return m_loopback != 0; }
    std::int32_t GetLastStartError() const { return m_last_start_error; }
    CDriveCore* GetDriveCore() { return m_drive_core.get(); }

private:
    bool CheckSlice(std::ostream& out) const;
    bool CheckSupply(std::ostream& out) const;
    bool CheckStarted(std::ostream& out) const;
    CLineUpNode* CheckNode(std::ostream& out, std::uint8_t index);
    void WriteSliceNumber(std::ostream& out, const std::string& value, std::uint8_t& number);
    void ShutdownAndDelete();
    // Prepares the power board's flash and its file table (start, step after
    // the model decoding).
    void PreparePowerBoardFlash();
    void WriteServerInfo(std::ostream& out);
    // Writes the lines the drive's log publisher holds; false when there is
    // no publisher (no drive).
    static bool WriteDriveLog(std::ostream& out);

    std::unique_ptr<CDriveCore> m_drive_core;
    std::vector<std::string> m_model_list;
    std::vector<std::string> m_hidden_model_list;
    // Deleted before the drive core, whose FPGA they observe.
    std::unique_ptr<CRmmFlashSimulation> m_flash_simulation;
    std::unique_ptr<CCompareArmSimulation> m_compare_simulation;
    CFeedbackMemorySimulation m_feedback_simulation;
    std::uint16_t m_port = 23;
    std::uint8_t m_loopback = 1;
    std::string m_model;
    std::string m_serial = "0-0000-00000";
    std::string m_safety_version = "1.01";
    std::int32_t m_last_start_error = 0;
    // The log of the last start that failed: the drive's publisher goes with
    // the drive, and these lines name the cause.
    std::string m_failed_start_log;
    std::uint8_t m_exit = 0;
    std::vector<CLineUpNode> m_nodes;
    std::uint8_t m_string_number = 0;
    std::uint8_t m_node_number = 0;
    std::array<std::uint8_t, 6> m_mac_address{};
    std::uint32_t m_ip_address = 0;
    std::uint16_t m_ip_port = 23;
    // The host's log buffer, emptied when the drive stops.
    CStringCharBuf m_log_buffer{LOG_BUFFER_CAPACITY};
};

}  // namespace offline
