// Installs a global log publisher that stores every level for the life of a
// test, and hands back the stored lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CLogPublisherThreadOffline.h"

class ScopedLogCapture
{
public:
    ScopedLogCapture()
        : m_publisher(std::make_unique<CLogPublisherThreadOffline>(0, 14, 10, 5)),
          m_previous(CLogPublisherThreadOffline::GetGlobal())
    {
        CLogPublisherThreadOffline::SetGlobal(m_publisher.get());
    }
    ~ScopedLogCapture() { CLogPublisherThreadOffline::SetGlobal(m_previous); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    CLogPublisherThreadOffline& Publisher() { return *m_publisher; }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        m_publisher->ForEachLine([&](const std::string& line) { lines.push_back(line); });
        return lines;
    }

    // True when some stored line contains the text.
    bool Contains(const std::string& text) { return Count(text) != 0; }

    // The number of stored lines that contain the text.
    std::size_t Count(const std::string& text)
    {
        std::size_t count = 0;
        for (const auto& line : Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    std::unique_ptr<CLogPublisherThreadOffline> m_publisher;
    CLogPublisherThreadOffline* m_previous;
};
