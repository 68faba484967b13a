#include "OfflineCommands.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <ostream>
#include <stdexcept>

#include "COffline.h"

namespace {

using offline::COffline;

OfflineCommandEntry Plain(const char* name, OfflineCommandEntry::ReadFn read, OfflineCommandEntry::WriteFn write)
{
    OfflineCommandEntry entry;
    entry.name = name;
    if (entry.name.find('#') != std::string::npos) {
        throw std::runtime_error("Keyword contained a #.");
    }
    entry.read = read;
    entry.write = write;
    return entry;
}

OfflineCommandEntry Indexed(const char* name, OfflineCommandEntry::IndexedReadFn read,
                            OfflineCommandEntry::IndexedWriteFn write)
{
    OfflineCommandEntry entry;
    entry.name = name;
    const std::size_t hash = entry.name.find('#');
    if (hash == std::string::npos) {
        throw std::runtime_error("Indexed keyword does not contain a #.");
    }
    entry.index_position = static_cast<int>(hash);
    entry.indexed_read = read;
    entry.indexed_write = write;
    return entry;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

OfflineCommandTable BuildOfflineCommandTable()
{
    OfflineCommandTable table = {
        Plain("cps.ip.address", &COffline::ReadCpsIpAddress, &COffline::WriteCpsIpAddress),
        Plain("cps.ip.macaddress", &COffline::ReadCpsMacAddress, &COffline::WriteCpsMacAddress),
        Indexed("cps.node#.eoe.ipaddress", &COffline::ReadNodeEoeAddress, &COffline::WriteNodeEoeAddress),
        Indexed("cps.node#.ip.address", &COffline::ReadNodeIpAddress, &COffline::WriteNodeIpAddress),
        Indexed("cps.node#.ip.macaddress", &COffline::ReadNodeMacAddress, &COffline::WriteNodeMacAddress),
        Indexed("cps.node#.model", &COffline::ReadNodeModel, &COffline::WriteNodeModel),
        Plain("cps.node.add", &COffline::AddNode, nullptr),
        Plain("cps.nodes.remove", &COffline::RemoveNodes, nullptr),
        Plain("err", &COffline::ReadError, nullptr),
        Plain("exit", &COffline::Exit, nullptr),
        Plain("failed", &COffline::ReadFailed, nullptr),
        Indexed("fb#.identified", &COffline::ReadFeedbackType, &COffline::WriteFeedbackType),
        Indexed("fb#.memver", &COffline::ReadMemoryVersion, &COffline::WriteMemoryVersion),
        Plain("hidden_models", &COffline::ReadHiddenModels, nullptr),
        Plain("info", &COffline::ReadInfo, nullptr),
        Plain("log", &COffline::GetLog, nullptr),
        Plain("loopback", &COffline::ReadLoopback, &COffline::WriteLoopback),
        Plain("model", &COffline::ReadModel, &COffline::WriteModel),
        Plain("models", &COffline::ReadModels, nullptr),
        Plain("node", &COffline::ReadNode, &COffline::WriteNode),
        Plain("port", &COffline::ReadPort, &COffline::WritePort),
        Plain("safety.fw.ver", &COffline::ReadSafetyVersion, &COffline::WriteSafetyVersion),
        Plain("serial", &COffline::ReadSerial, &COffline::WriteSerial),
        Plain("start", &COffline::Start, nullptr),
        Plain("started", &COffline::ReadStarted, nullptr),
        Plain("stop", &COffline::Stop, nullptr),
        Plain("string", &COffline::ReadString, &COffline::WriteString),
        Plain("ver", &COffline::ReadVersion, nullptr),
    };
    std::sort(table.begin(), table.end(),
              [](const OfflineCommandEntry& a, const OfflineCommandEntry& b) { return a.name < b.name; });
    return table;
}

void DispatchOfflineCommand(const OfflineCommandTable& table, std::string line, COffline& offline_object,
                            std::ostream& out)
{
    TrimWhitespace(line);
    const std::size_t equals = line.find('=');
    const std::size_t name_end = equals == std::string::npos ? line.size() : equals;
    for (std::size_t i = 0; i < name_end; ++i) {
        line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    }
    if (line.empty()) {
        return;
    }
    if (line == "help") {
        for (const auto& entry : table) {
            out << entry.name << "\n";
        }
        return;
    }

    const OfflineCommandEntry* found = nullptr;
    for (const auto& entry : table) {
        std::string copy = line;
        if (entry.index_position >= 0 && static_cast<std::size_t>(entry.index_position) < copy.size()) {
            copy[static_cast<std::size_t>(entry.index_position)] = '#';
        }
        const std::size_t cut = copy.find_first_of(" =");
        if (cut != std::string::npos) {
            copy.resize(cut);
        }
        if (copy == entry.name) {
            found = &entry;
            break;
        }
    }
    if (found == nullptr) {
        out << "Error: Unknown command.\n";
        return;
    }

    std::uint8_t index = 0;
    if (found->index_position >= 0) {
        const char digit = line[static_cast<std::size_t>(found->index_position)];
        if (digit < '0' || digit > '9') {
            out << "Error: Invalid index.\n";
            return;
        }
        index = static_cast<std::uint8_t>(digit - '0');
    }

    if (line.size() == found->name.size()) {
        if (found->index_position >= 0) {
            if (found->indexed_read != nullptr) {
                (offline_object.*found->indexed_read)(out, index);
            }
        } else if (found->read != nullptr) {
            (offline_object.*found->read)(out);
        }
        return;
    }
    if (equals == std::string::npos || equals + 1 == line.size()) {
        out << "Error: Invalid value.\n";
        return;
    }
    std::string value = line.substr(equals + 1);
    TrimWhitespace(value);
    if (found->index_position >= 0) {
        if (found->indexed_write == nullptr) {
            out << "Error: Invalid value.\n";
            return;
        }
        (offline_object.*found->indexed_write)(out, value, index);
    } else {
        if (found->write == nullptr) {
            out << "Error: Invalid value.\n";
            return;
        }
        (offline_object.*found->write)(out, value);
    }
}

void PrintIpEndpoint(std::uint32_t address_network_order, std::ostream& out, std::uint16_t port)
{
    in_addr addr{};
    addr.s_addr = address_network_order;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &addr, text, sizeof(text)) != nullptr) {
        out << text;
    }
    if (port != 23) {
        out << ":" << port;
    }
}

bool ParseIpEndpoint(std::ostream& out, const std::string& value, std::uint32_t& address_network_order,
                     std::uint16_t& port)
{
    // Four dot-separated digit groups, optionally ":" and a digit group.
    const std::size_t colon = value.find(':');
    const std::string address_text = value.substr(0, colon);
    int dots = 0;
    bool shape_ok = !address_text.empty();
    char previous = '.';
    for (char c : address_text) {
        if (c == '.') {
            shape_ok = shape_ok && previous != '.';
            ++dots;
        } else if (!IsDigit(c)) {
            shape_ok = false;
        }
        previous = c;
    }
    shape_ok = shape_ok && dots == 3 && previous != '.';
    std::string digits;
    if (colon != std::string::npos) {
        digits = value.substr(colon + 1);
        shape_ok = shape_ok && !digits.empty() &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return IsDigit(c); });
    }
    in_addr addr{};
    if (!shape_ok || inet_pton(AF_INET, address_text.c_str(), &addr) != 1) {
        out << "Error: Invalid value.\n";
        return false;
    }
    std::uint16_t parsed_port = 23;
    if (colon != std::string::npos) {
        if (digits.size() > 5 || std::stoul(digits) > 65535) {
            out << "Error: Invalid value.\n";
            return false;
        }
        parsed_port = static_cast<std::uint16_t>(std::stoul(digits));
    }
    address_network_order = addr.s_addr;
    port = parsed_port;
    return true;
}
