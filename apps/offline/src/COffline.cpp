#include "COffline.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <ostream>

#include "CDriveCore.h"
#include "CSystemInfo.h"
#include "CLogPublisherThreadOffline.h"
#include "FeedbackTypeText.h"
#include "Log.h"
#include "BuildModelStringList.h"
#include "ModelCodes.h"
#include "OfflineCommands.h"
#include "Utilities.h"

namespace offline {

namespace {

constexpr const char* kVersion = CSystemInfo::FIRMWARE_VERSION;

// A new line-up node: a single-axis slice drive, and a MAC address of the
// maker's (locally administered) identifier with the device part 0.
constexpr const char* kDefaultNodeModel = "VRX7T-LDE-2V06S-A100-0000";
constexpr std::array<std::uint8_t, 3> kMakerOui = {0x02, 0x56, 0x52};


bool CheckFeedbackChannel(std::ostream& out, std::uint8_t index)
{
    if (index < 1 || index > CFeedbackMemorySimulation::CHANNEL_COUNT) {
        out << "Error: Invalid index.\n";
        return false;
    }
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// An unsigned decimal number that makes up the whole text, at most `maximum`.
bool ParseWholeNumber(const std::string& text, std::uint32_t maximum, std::uint32_t& value)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (result > maximum) {
        return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

// Six hexadecimal groups joined by "-"; the target changes only when valid.
void ParseMacAddress(std::ostream& out, const std::string& value, std::array<std::uint8_t, 6>& target)
{
    const SMacAddress mac = StringToMacAddress(value);
    if (!mac.valid) {
        out << "Error: Invalid value.\n";
        return;
    }
    target = mac.bytes;
}

}  // namespace

COffline::COffline() : m_model_list(BuildModelStringList())
{
    if (!m_model_list.empty()) {
        m_model = m_model_list.front();
    }
}

COffline::~COffline()
{
    ShutdownAndDelete();
}

bool COffline::CheckSlice(std::ostream& out) const
{
    if (!StartsWith(m_model, ModelCodes::SliceDrivePrefix())) {
        out << "Error: Model must be " << ModelCodes::SliceDrivePrefix() << ".\n";
        return false;
    }
    return true;
}

bool COffline::CheckSupply(std::ostream& out) const
{
    if (!StartsWith(m_model, ModelCodes::CentralSupplyPrefix())) {
        out << "Error: Model must be " << ModelCodes::CentralSupplyPrefix() << ".\n";
        return false;
    }
    return true;
}

bool COffline::CheckStarted(std::ostream& out) const
{
    if (IsStarted()) {
        out << "Error: Can not change when started.\n";
        return false;
    }
    return true;
}

CLineUpNode* COffline::CheckNode(std::ostream& out, std::uint8_t index)
{
    if (index == 0 || index > m_nodes.size()) {
        out << "Error: Invalid node number.\n";
        return nullptr;
    }
    return &m_nodes[index - 1u];
}

void COffline::ReadCpsIpAddress(std::ostream& out)
{
    if (!CheckSlice(out)) {
        return;
    }
    PrintIpEndpoint(m_ip_address, out, m_ip_port);
    out << "\n";
}

void COffline::WriteCpsIpAddress(std::ostream& out, const std::string& value)
{
    if (!CheckSlice(out) || !CheckStarted(out)) {
        return;
    }
    ParseIpEndpoint(out, value, m_ip_address, m_ip_port);
}

void COffline::ReadCpsMacAddress(std::ostream& out)
{
    if (!CheckSlice(out)) {
        return;
    }
    out << MacAddressToString(m_mac_address.data());
    out << "\n";
}

void COffline::WriteCpsMacAddress(std::ostream& out, const std::string& value)
{
    if (!CheckSlice(out) || !CheckStarted(out)) {
        return;
    }
    ParseMacAddress(out, value, m_mac_address);
}

void COffline::ReadNodeEoeAddress(std::ostream& out, std::uint8_t index)
{
    if (!CheckSupply(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        PrintIpEndpoint(node->eoe_ip_address, out, 23);
        out << "\n";
    }
}

void COffline::WriteNodeEoeAddress(std::ostream& out, const std::string& value, std::uint8_t index)
{
    if (!CheckSupply(out) || !CheckStarted(out)) {
        return;
    }
    CLineUpNode* node = CheckNode(out, index);
    if (node == nullptr) {
        return;
    }
    in_addr address{};
    if (inet_pton(AF_INET, value.c_str(), &address) != 1) {
        out << "Error: Invalid value.\n";
        return;
    }
    node->eoe_ip_address = address.s_addr;
}

void COffline::ReadNodeIpAddress(std::ostream& out, std::uint8_t index)
{
    if (!CheckSupply(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        PrintIpEndpoint(node->ip_address, out, node->port);
        out << "\n";
    }
}

void COffline::WriteNodeIpAddress(std::ostream& out, const std::string& value, std::uint8_t index)
{
    if (!CheckSupply(out) || !CheckStarted(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        ParseIpEndpoint(out, value, node->ip_address, node->port);
    }
}

void COffline::ReadNodeMacAddress(std::ostream& out, std::uint8_t index)
{
    if (!CheckSupply(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        out << MacAddressToString(node->mac_address.data());
        out << "\n";
    }
}

void COffline::WriteNodeMacAddress(std::ostream& out, const std::string& value, std::uint8_t index)
{
    if (!CheckSupply(out) || !CheckStarted(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        ParseMacAddress(out, value, node->mac_address);
    }
}

void COffline::ReadNodeModel(std::ostream& out, std::uint8_t index)
{
    if (!CheckSupply(out)) {
        return;
    }
    if (CLineUpNode* node = CheckNode(out, index)) {
        out << node->model << "\n";
    }
}

void COffline::WriteNodeModel(std::ostream& out, const std::string& value, std::uint8_t index)
{
    if (!CheckSupply(out) || !CheckStarted(out)) {
        return;
    }
    CLineUpNode* node = CheckNode(out, index);
    if (node == nullptr) {
        return;
    }
    const std::string model = ToUpperAscii(value);
    if (!StartsWith(model, "VRX7T-")) {
        out << "Error: Invalid value.\n";
        return;
    }
    node->model = model;
}

void COffline::AddNode(std::ostream& out)
{
    if (!CheckStarted(out) || !CheckSupply(out)) {
        return;
    }
    CLineUpNode node;
    node.model = kDefaultNodeModel;
    node.mac_address = {kMakerOui[0], kMakerOui[1], kMakerOui[2], 0, 0, 0};
    m_nodes.push_back(node);
}

void COffline::RemoveNodes(std::ostream& out)
{
    if (!CheckStarted(out) || !CheckSupply(out)) {
        return;
    }
    m_nodes.clear();
}

void COffline::ReadError(std::ostream& out)
{
    out << m_last_start_error << "\n";
}

void COffline::Exit(std::ostream& out)
{
    if (IsStarted()) {
        Stop(out);
    }
    m_exit = 1;
    out << "bye\n";
}

void COffline::ReadFailed(std::ostream& out)
{
    out << (Failed() ? "1" : "0") << "\n";
}

void COffline::ReadFeedbackType(std::ostream& out, std::uint8_t index)
{
    if (!CheckFeedbackChannel(out, index)) {
        return;
    }
    out << m_feedback_simulation.GetIdentified(index).Value() << "\n";
}

void COffline::WriteFeedbackType(std::ostream& out, const std::string& value, std::uint8_t index)
{
    const FeedbackTypeResult type = FeedbackTypeFromText(value);
    if (!type.valid) {
        out << "Error: Invalid value.\n";
        return;
    }
    if (!CheckFeedbackChannel(out, index)) {
        return;
    }
    m_feedback_simulation.SetIdentified(index, type.type);
}

void COffline::ReadMemoryVersion(std::ostream& out, std::uint8_t index)
{
    if (!CheckFeedbackChannel(out, index)) {
        return;
    }
    out << "0." << static_cast<int>(m_feedback_simulation.GetMemoryVersion(index).Value()) << "\n";
}

void COffline::WriteMemoryVersion(std::ostream& out, const std::string& value, std::uint8_t index)
{
    if (value.size() != 3 || value[0] != '0' || value[1] != '.' || value[2] < '0' || value[2] > '4') {
        out << "Error: Invalid value.\n";
        return;
    }
    if (!CheckFeedbackChannel(out, index)) {
        return;
    }
    m_feedback_simulation.SetMemoryVersion(index, static_cast<std::uint8_t>(value[2] - '0'));
}

void COffline::ReadHiddenModels(std::ostream& out)
{
    for (const auto& model : m_hidden_model_list) {
        out << model << "\n";
    }
}

void COffline::ReadInfo(std::ostream& out)
{
    out << "ver: " << kVersion << "\n";
    out << "model: " << m_model << "\n";
    out << "serial: " << m_serial << "\n";
    out << "port: " << m_port << "\n";
    out << "loopback: " << (m_loopback != 0 ? "1" : "0") << "\n";
    const std::size_t safety = ModelCodes::kSafetyCharacterIndex;
    if (m_model.size() > safety && m_model[safety] != ModelCodes::kSafetyCodes[0] &&
        m_model[safety] != ModelCodes::kSafetyCodes[1]) {
        out << "safety.fw.ver: " << m_safety_version << "\n";
    }
    auto type = [this](std::uint16_t channel) { return m_feedback_simulation.GetIdentified(channel).Value(); };
    auto version = [this](std::uint16_t channel) {
        return static_cast<int>(m_feedback_simulation.GetMemoryVersion(channel).Value());
    };
    if (StartsWith(m_model, ModelCodes::StandardDrivePrefix()) || StartsWith(m_model, ModelCodes::SliceDrivePrefix())) {
        for (std::uint16_t n = 1; n <= CFeedbackMemorySimulation::CHANNEL_COUNT; ++n) {
            out << "fb" << n << ".identified: " << type(n) << "\n";
        }
        for (std::uint16_t n = 1; n <= CFeedbackMemorySimulation::CHANNEL_COUNT; ++n) {
            out << "fb" << n << ".memver: 0." << version(n) << "\n";
        }
    } else if (StartsWith(m_model, ModelCodes::OrvaneDrivePrefix())) {
        out << "fb1.identified: " << type(1) << "\n";
        out << "fb2.identified: " << type(2) << "\n";
        out << "fb1.memver: 0." << version(1) << "\n";
    }
    if (StartsWith(m_model, ModelCodes::CentralSupplyPrefix())) {
        out << "cps.nodecount: " << static_cast<int>(static_cast<std::uint8_t>(m_nodes.size())) << "\n";
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            const CLineUpNode& node = m_nodes[i];
            const std::size_t n = i + 1;
            out << "cps.node" << n << ".model: " << node.model << "\n";
            out << "cps.node" << n << ".ip.address: ";
            PrintIpEndpoint(node.ip_address, out, node.port);
            out << "\n";
            out << "cps.node" << n << ".ip.macaddress: ";
            out << MacAddressToString(node.mac_address.data());
            out << "\n";
            out << "cps.node" << n << ".eoe.ipaddress: ";
            PrintIpEndpoint(node.eoe_ip_address, out, 23);
            out << "\n";
        }
    } else if (StartsWith(m_model, ModelCodes::SliceDrivePrefix())) {
        out << "string: " << static_cast<int>(m_string_number) << "\n";
        out << "node: " << static_cast<int>(m_node_number) << "\n";
        out << "cps.ip.address: ";
        PrintIpEndpoint(m_ip_address, out, m_ip_port);
        out << "\n";
        out << "cps.ip.macaddress: ";
        out << MacAddressToString(m_mac_address.data());
        out << "\n";
    }
    if (IsStarted()) {
        WriteServerInfo(out);
    }
    out << "started: " << (IsStarted() ? "1" : "0") << "\n";
}

void COffline::ReadLoopback(std::ostream& out)
{
    out << (m_loopback != 0 ? "1" : "0") << "\n";
}

void COffline::WriteLoopback(std::ostream& out, const std::string& value)
{
    if (IsStarted()) {
        out << "Error: Can not change loopback when started.\n";
        return;
    }
    if (value != "0" && value != "1") {
        out << "Error: Invalid value.\n";
        return;
    }
    m_loopback = value == "1" ? 1 : 0;
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: loopback changed to %d", m_loopback);
}

void COffline::ReadModel(std::ostream& out)
{
    out << m_model << "\n";
}

void COffline::WriteModel(std::ostream& out, const std::string& value)
{
    if (IsStarted()) {
        out << "Error: Can not change the model when started.\n";
        return;
    }
    const std::string model = ToUpperAscii(value);
    bool known = false;
    for (const auto* list : {&m_model_list, &m_hidden_model_list}) {
        for (const auto& entry : *list) {
            known = known || entry == model;
        }
    }
    if (!known) {
        out << "Error: Invalid value.\n";
        return;
    }
    m_model = model;
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: model changed to %s", m_model.c_str());
}

void COffline::ReadModels(std::ostream& out)
{
    for (const auto& model : m_model_list) {
        out << model << "\n";
    }
}

void COffline::ReadNode(std::ostream& out)
{
    if (CheckSlice(out)) {
        out << static_cast<int>(m_node_number) << "\n";
    }
}

void COffline::WriteNode(std::ostream& out, const std::string& value)
{
    WriteSliceNumber(out, value, m_node_number);
}

void COffline::ReadPort(std::ostream& out)
{
    out << m_port << "\n";
}

void COffline::WritePort(std::ostream& out, const std::string& value)
{
    if (IsStarted()) {
        out << "Error: Can not change the port when started.\n";
        return;
    }
    std::uint32_t port = 0;
    if (!ParseWholeNumber(value, 65535, port)) {
        out << "Error: Invalid value.\n";
        return;
    }
    m_port = static_cast<std::uint16_t>(port);
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: port changed to %d", static_cast<int>(m_port));
}

void COffline::ReadSafetyVersion(std::ostream& out)
{
    out << m_safety_version << "\n";
}

void COffline::WriteSafetyVersion(std::ostream& out, const std::string& value)
{
    if (IsStarted()) {
        out << "Error: Can not change the model when started.\n";
        return;
    }
    if (!IsShortVersionText(value) && !IsLongVersionText(value)) {
        out << "Error: Invalid value.\n";
        return;
    }
    m_safety_version = value;
    VRX_LOG(COffline::LOG_PATH, Log::Thread, Log::Info, "Offline: SMM firmware version %s", m_safety_version.c_str());
}

void COffline::ReadSerial(std::ostream& out)
{
    out << m_serial << "\n";
}

void COffline::WriteSerial(std::ostream& out, const std::string& value)
{
    if (IsStarted()) {
        out << "Error: Can not change the serial number when started.\n";
        return;
    }
    for (char c : value) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
            out << "Error: Invalid value.\n";
            return;
        }
    }
    m_serial = value;
}

void COffline::ReadStarted(std::ostream& out)
{
    out << (IsStarted() ? "1" : "0") << "\n";
}

void COffline::ReadString(std::ostream& out)
{
    if (CheckSlice(out)) {
        out << static_cast<int>(m_string_number) << "\n";
    }
}

void COffline::WriteString(std::ostream& out, const std::string& value)
{
    WriteSliceNumber(out, value, m_string_number);
}

void COffline::WriteSliceNumber(std::ostream& out, const std::string& value, std::uint8_t& number)
{
    if (!CheckSlice(out) || !CheckStarted(out)) {
        return;
    }
    std::uint32_t parsed = 0;
    if (!ParseWholeNumber(value, 255, parsed)) {
        out << "Error: Invalid value.\n";
        return;
    }
    number = static_cast<std::uint8_t>(parsed);
}

void COffline::ReadVersion(std::ostream& out)
{
    out << kVersion << "\n";
}

void COffline::GetLog(std::ostream& out)
{
    if (!WriteDriveLog(out)) {
        out << m_failed_start_log;
    }
}

bool COffline::WriteDriveLog(std::ostream& out)
{
    CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
    if (publisher == nullptr) {
        return false;
    }
    const std::uint64_t dropped = publisher->GetDroppedCount();
    if (dropped != 0U) {
        out << "(" << dropped << " older log lines dropped)\n";
    }
    publisher->ForEachLine([&out](const std::string& line) { out << line << "\n"; });
    return true;
}

}  // namespace offline
