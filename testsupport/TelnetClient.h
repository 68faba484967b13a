// A loopback TCP client for tests of the drive's command channel. Every wait
// is bounded; reads keep what arrived beyond the awaited marker for the next
// read.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TelnetClient
{
public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{2000};
    static constexpr std::string_view PROMPT = "-->";

    // A TCP port on 127.0.0.1 that was free a moment ago and that no other
    // test process has been handed.
    static std::uint16_t FindFreePort();

    TelnetClient() = default;
    ~TelnetClient();
    TelnetClient(const TelnetClient&) = delete;
    TelnetClient& operator=(const TelnetClient&) = delete;

    // Connects to 127.0.0.1:port; false on failure or time-out.
    bool Connect(std::uint16_t port, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    bool IsConnected() const { return m_socket != -1; }
    // Sends every byte; false when the connection failed.
    bool Send(std::string_view bytes);
    // Reads until the received text contains the marker; returns the text up
    // to and including it, or everything received when the time ran out or
    // the peer closed.
    std::string ReadUntil(std::string_view marker = PROMPT, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    // Everything that arrives within the duration (and was held back before).
    std::string ReadFor(std::chrono::milliseconds duration);
    // Sends a keyword line and returns its reply without the closing CR LF
    // and prompt ("<send failed>" when the line could not be sent).
    std::string Ask(std::string_view line, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    // The lines of a reply, each without its CR LF (a last line may lack it).
    static std::vector<std::string> SplitLines(std::string_view reply);
    // True when the peer closes the connection within the time-out (text that
    // arrives first is kept for the next read).
    bool WaitForClose(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    bool PeerClosed() const { return m_peer_closed; }
    // Ends the sending side only; replies still arrive.
    bool ShutdownSending();
    // Closes at once; with reset the peer sees a connection reset.
    void Close(bool reset = false);

private:
    // Waits up to the deadline for bytes; false on time-out, close or error.
    bool ReceiveSome(std::chrono::steady_clock::time_point deadline);

    int m_socket = -1;
    bool m_peer_closed = false;
    std::string m_pending;
};
