// The offline control protocol: the command table and the dispatcher of one
// line ("name" reads, "name=value" writes, "#" is a one-digit index).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Utilities.h"  // TrimWhitespace

namespace offline {
class COffline;
}

struct OfflineCommandEntry
{
    using ReadFn = void (offline::COffline::*)(std::ostream&);
    using WriteFn = void (offline::COffline::*)(std::ostream&, const std::string&);
    using IndexedReadFn = void (offline::COffline::*)(std::ostream&, std::uint8_t);
    using IndexedWriteFn = void (offline::COffline::*)(std::ostream&, const std::string&, std::uint8_t);

    std::string name;
    int index_position = -1;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    IndexedReadFn indexed_read = nullptr;
    IndexedWriteFn indexed_write = nullptr;
};

using OfflineCommandTable = std::vector<OfflineCommandEntry>;

OfflineCommandTable BuildOfflineCommandTable();
void DispatchOfflineCommand(const OfflineCommandTable& table, std::string line, offline::COffline& offline_object,
                            std::ostream& out);

// Dotted-decimal address (network byte order) and, unless the port is 23, ":port".
void PrintIpEndpoint(std::uint32_t address_network_order, std::ostream& out, std::uint16_t port);

// "a.b.c.d[:port]" into address (network order) and port (23 when absent);
// false after writing "Error: Invalid value.".
bool ParseIpEndpoint(std::ostream& out, const std::string& value, std::uint32_t& address_network_order,
                     std::uint16_t& port);
