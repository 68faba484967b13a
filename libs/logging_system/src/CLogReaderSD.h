// The log reader that appends entry texts to the SD-card log file.
#pragma once

#include <cstdint>

#include "CLogReader.h"

class ISDCardLogTarget;

class CLogReaderSD : public CLogReader
{
public:
    // Without a target the reader drops every text.
    explicit CLogReaderSD(ISDCardLogTarget* target) : m_target(target) {}

    void QueueOverrun(std::uint32_t lost) override;
    // Nothing to attach: the target given at construction is the card.
    void Attach() override {}
    void Flush() override;
    void Write(const CLogEntry& entry) override;

private:
    ISDCardLogTarget* m_target;
};
