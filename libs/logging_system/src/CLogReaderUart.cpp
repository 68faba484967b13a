#include "CLogReaderUart.h"

#include <cstdio>

#include "CLogEntry.h"
#include "ConsolePrintf.h"

void CLogReaderUart::QueueOverrun(std::uint32_t lost)
{
    char text[256];
    std::snprintf(text, CLogEntry::TEXT_SIZE, OVERRUN_FORMAT, static_cast<int>(lost));
    ConsolePrintf("%s", text);
}

void CLogReaderUart::Write(const CLogEntry& entry)
{
    char text[256];
    CLogEntry::Format(entry, text);
    // The entry text may hold '%': it is printed as a text, never as a format.
    ConsolePrintf("%s", text);
}
