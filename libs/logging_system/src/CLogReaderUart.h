// The log reader that prints entry texts on the debug console.
#pragma once

#include <cstdint>

#include "CLogReader.h"

class CLogReaderUart : public CLogReader
{
public:
    void QueueOverrun(std::uint32_t lost) override;
    // Nothing to attach or write out: the console prints each entry at once.
    void Attach() override {}
    void Flush() override {}
    void Write(const CLogEntry& entry) override;
};
