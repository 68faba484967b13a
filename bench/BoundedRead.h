// Reading a socket or pipe until an awaited ending, every wait bounded.
#pragma once

#include <poll.h>
#include <cstddef>
#include <unistd.h>

#include <string>
#include <string_view>

// Reads from the descriptor into `received` (cleared first) until it ends
// with `end`; false when nothing arrives within wait_ms or the peer closes.
inline bool ReadUntilEnd(int descriptor, std::string_view end, std::string& received, int wait_ms)
{
    received.clear();
    char chunk[65536];
    while (received.size() < end.size() || received.compare(received.size() - end.size(), end.size(), end) != 0) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, wait_ms) != 1) {
            return false;
        }
        const ssize_t count = ::read(descriptor, chunk, sizeof(chunk));
        if (count <= 0) {
            return false;
        }
        received.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
}

// Reads from the descriptor into `received` (cleared first) until it holds
// `count` bytes; false when nothing arrives within wait_ms or the peer closes.
inline bool ReadCount(int descriptor, std::size_t count, std::string& received, int wait_ms)
{
    received.clear();
    char chunk[65536];
    while (received.size() < count) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, wait_ms) != 1) {
            return false;
        }
        const ssize_t got = ::read(descriptor, chunk, sizeof(chunk));
        if (got <= 0) {
            return false;
        }
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return received.size() == count;
}
