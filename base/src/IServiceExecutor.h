// The executor of command lines that the service thread hands every message
// to: it runs the line and writes the reply into the message's reply buffer.
// The command-line interpreter implements it.
#pragma once

#include <cstdint>

class CMessageServiceObject;

class IServiceExecutor
{
public:
    virtual ~IServiceExecutor() = default;

    // Executes one line. The command time-out is the normal one times
    // timeout_multiplier. The message stays the caller's.
    virtual void ExecuteLine(CMessageServiceObject& message, std::uint32_t timeout_multiplier) = 0;
};
