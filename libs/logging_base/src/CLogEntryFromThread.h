// A log entry that owns its message (at most 254 characters) and source file
// name (at most 49 characters); the flash log reader fills these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CLogEntry.h"

class CLogEntryFromThread : public CLogEntry
{
public:
    static constexpr std::size_t MESSAGE_SIZE = 255;
    static constexpr std::size_t PATH_SIZE = 50;

    CLogEntryFromThread() = default;
    CLogEntryFromThread(const CLogEntryFromThread&) = default;
    CLogEntryFromThread& operator=(const CLogEntryFromThread&) = default;
    ~CLogEntryFromThread() override = default;

    const char* GetMessage() const override { return m_message; }
    const char* GetPath() const override { return m_path; }

    // Copy at most `length` characters (and never more than fits, leaving room
    // for the NUL); the text stops early at a NUL.
    void SetMessage(const char* text, std::size_t length);
    void SetPath(const char* text, std::size_t length);

    // Fills the entry from a flash log record of at most `available` bytes;
    // false when the bytes do not hold a valid record. An invalid source or
    // level is logged and the previous value kept.
    bool Deserialize(const std::uint8_t* bytes, std::size_t available);

private:
    char m_message[MESSAGE_SIZE] = {};
    char m_path[PATH_SIZE] = {};
};
