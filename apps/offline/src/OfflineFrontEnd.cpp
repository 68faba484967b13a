#include "OfflineFrontEnd.h"

#include <arpa/inet.h>
#include <iostream>
#include <stdexcept>
#include <string>

#include "AssertException.h"
#include "COffline.h"
#include "CTcpClient.h"
#include "CTcpException.h"
#include "CTcpServer.h"
#include "CTcpStreambuf.h"
#include "OfflineCommands.h"

namespace {

constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1
constexpr std::int32_t kAddressInUse = 10048;

}  // namespace

std::optional<std::uint16_t> ParseOfflineCommandLine(int argc, const char* const* argv)
{
    std::optional<std::uint16_t> port;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (arg.compare(0, 2, "-p") != 0) {
            throw std::runtime_error("unknown command line argument " + arg);
        }
        if (port.has_value()) {
            throw std::runtime_error("multiple -p command line arguments");
        }
        std::size_t pos = 2;
        std::uint32_t value = 0;
        bool digits = false;
        while (pos < arg.size() && arg[pos] >= '0' && arg[pos] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(arg[pos] - '0');
            digits = true;
            ++pos;
            if (value > 65535) {
                throw std::runtime_error("-p invalid number");
            }
        }
        // The whole rest is the port: "-p50o0" is a typo, not port 50.
        if (!digits || pos != arg.size()) {
            throw std::runtime_error("-p invalid number");
        }
        port = static_cast<std::uint16_t>(value);
    }
    return port;
}

void RunOfflineCommandLoop(std::istream& in, std::ostream& out)
{
    offline::COffline offline_object;
    const OfflineCommandTable table = BuildOfflineCommandTable();
    std::string line;
    while (true) {
        out << "==>";
        out.flush();
        if (!std::getline(in, line)) {
            break;
        }
        DispatchOfflineCommand(table, line, offline_object, out);
        if (offline_object.GetExitFlag()) {
            break;
        }
    }
    out.flush();
    // The offline object's destructor ends a running drive before deleting it.
}

void RunOfflineFrontEnd(int argc, const char* const* argv)
{
    const std::optional<std::uint16_t> port = ParseOfflineCommandLine(argc, argv);
    if (!port.has_value()) {
        RunOfflineCommandLoop(std::cin, std::cout);
        return;
    }
    std::cout << "VRX7T offline\n";
    std::cout.flush();
    // Announced once the listener is bound and listening: a client that
    // connects as soon as it reads the line is never refused. The port shown
    // is the bound one, also for -p0, where the kernel picks it.
    CTcpServer server(kLoopbackAddress, *port);
    std::cout << "Listening on port " << server.GetPort() << "\n";
    std::cout.flush();
    CTcpClient client;
    server.accept(client);

    char text[INET_ADDRSTRLEN] = {};
    const in_addr peer{htonl(client.GetPeerAddress())};
    if (inet_ntop(AF_INET, &peer, text, sizeof(text)) == nullptr) {
        text[0] = '\0';
    }
    std::cout << "Connection from " << text;
    if (client.GetPeerPort() != 23) {
        std::cout << ":" << client.GetPeerPort();
    }
    std::cout << "\n";
    std::cout.flush();
    server.closesocket();

    offline::CTcpStreambuf buffer(client);
    std::istream in(&buffer);
    std::ostream out(&buffer);
    RunOfflineCommandLoop(in, out);
}

int RunOfflineMain(int argc, const char* const* argv, std::ostream& err)
{
    try {
        RunOfflineFrontEnd(argc, argv);
        return 0;
    } catch (const offline::CTcpException& e) {
        err << "Error: " << e.what();
        return e.GetError() == kAddressInUse ? 2 : 1;
    } catch (const AssertException& e) {
        err << "Error: " << e.what() << " " << e.GetSourceFile() << " " << e.GetLine();
        return 1;
    } catch (const std::exception& e) {
        err << "Error: " << e.what();
        return 1;
    } catch (...) {
        err << "Error: Unknown exception";
        return 1;
    }
}
