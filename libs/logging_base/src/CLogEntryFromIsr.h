// A fixed-size log entry of the interrupt-context publisher: a message number
// into the table of ISR messages, with an optional 64-bit value or a short
// frame dump text. No formatting happens until the entry is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CLogEntry.h"

class CLogEntryFromIsr : public CLogEntry
{
public:
    // Rows of the ISR message table; a number outside it reads "unknown".
    static constexpr std::uint32_t MESSAGE_COUNT = 32;
    static constexpr std::size_t TEXT_SIZE = 180;
    static constexpr std::uint32_t FRAME_MESSAGE = 26;
    static constexpr std::uint32_t FSOE_FRAME_MESSAGE = 27;

    CLogEntryFromIsr() = default;
    CLogEntryFromIsr(const CLogEntryFromIsr&) = default;
    CLogEntryFromIsr& operator=(const CLogEntryFromIsr&) = default;
    ~CLogEntryFromIsr() override = default;

    // The table text; with a value "<text> (0x<value>)"; with a dump the dump.
    // The formatted forms live in one buffer per thread, valid until the next
    // call on that thread.
    const char* GetMessage() const override;
    // The file column of the message table.
    const char* GetPath() const override;

    std::uint32_t GetMessageNumber() const { return m_message_number; }
    std::uint64_t GetValue() const { return m_value; }
    bool HasValue() const { return m_has_value; }
    bool HasText() const { return m_has_text; }
    const char* GetText() const { return m_text; }

    void SetMessageNumber(std::uint32_t number) { m_message_number = number; }
    void SetValue(std::uint64_t value) { m_value = value; }
    void SetHasValue(bool has_value) { m_has_value = has_value; }
    void SetHasText(bool has_text) { m_has_text = has_text; }
    // Copies at most TEXT_SIZE - 1 characters and a NUL.
    void SetText(const char* text);

    // Table text and file of a message number ("unknown" outside the table).
    static const char* MessageText(std::uint32_t number);
    static const char* MessageFile(std::uint32_t number);

private:
    std::uint32_t m_message_number = MESSAGE_COUNT;
    std::uint64_t m_value = 0;
    bool m_has_value = false;
    bool m_has_text = false;
    char m_text[TEXT_SIZE] = {};
};
