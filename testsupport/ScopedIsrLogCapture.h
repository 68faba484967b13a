// Installs an interrupt-level log publisher for the life of a test (ISR
// source enabled) and hands back its entries as the log readers print them.
#pragma once

#include <string>
#include <vector>

#include "CLogEntry.h"
#include "CLogPublisherISR.h"
#include "Log.h"

class ScopedIsrLogCapture
{
public:
    ScopedIsrLogCapture()
        : m_publisher(0, Log::SourceBit(Log::ISR), Log::SourceBit(Log::ISR)), m_previous(CLogPublisherISR::GetGlobal())
    {
        CLogPublisherISR::SetGlobal(&m_publisher);
    }
    ~ScopedIsrLogCapture() { CLogPublisherISR::SetGlobal(m_previous); }
    ScopedIsrLogCapture(const ScopedIsrLogCapture&) = delete;
    ScopedIsrLogCapture& operator=(const ScopedIsrLogCapture&) = delete;

    CLogPublisherISR& Publisher() { return m_publisher; }

    // The entry texts posted since the last call, oldest first, each as one
    // line ending in "\n".
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        for (m_publisher.BeginRead(); !m_publisher.IsEmpty(); m_publisher.Next()) {
            char text[CLogEntry::TEXT_SIZE];
            CLogEntry::Format(m_publisher.CurrentEntry(), text);
            lines.emplace_back(text);
        }
        return lines;
    }

private:
    CLogPublisherISR m_publisher;
    CLogPublisherISR* m_previous;
};
