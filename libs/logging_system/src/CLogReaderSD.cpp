#include "CLogReaderSD.h"

#include <cstdio>

#include "CLogEntry.h"
#include "ISDCardLogTarget.h"

namespace {

constexpr std::size_t TEXT_BUFFER_SIZE = 256;

}  // namespace

void CLogReaderSD::QueueOverrun(std::uint32_t lost)
{
    char text[TEXT_BUFFER_SIZE];
    std::snprintf(text, CLogEntry::TEXT_SIZE, OVERRUN_FORMAT, static_cast<int>(lost));
    if (m_target != nullptr) {
        m_target->AppendLogText(text);
    }
}

void CLogReaderSD::Flush()
{
    if (m_target != nullptr) {
        m_target->CloseLogFile();
    }
}

void CLogReaderSD::Write(const CLogEntry& entry)
{
    char text[TEXT_BUFFER_SIZE];
    CLogEntry::Format(entry, text);
    if (m_target != nullptr) {
        m_target->AppendLogText(text);
    }
}
