// The log reader that prints entry texts on the debug console.
#pragma once

#include <cstdint>

#include "CLogReader.h"

class CLogReaderUart : public CLogReader
{
public:
    void QueueOverrun(std::uint32_t lost) override;
    void Attach() override {}
    void Flush() override {}
    void Write(const CLogEntry& entry) override;
};
