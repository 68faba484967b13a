// The worker of a serial-link safety card: a five-deep queue of message
// numbers. No thread of this drive runs it, so nothing takes the messages;
// a full queue refuses further posts.
#pragma once

#include <cstddef>
#include <cstdint>

#include <array>

namespace Safety {

class CSafetyThread
{
public:
    static constexpr std::size_t DEPTH = 5;

    // False when the queue is full.
    bool Post(std::uint32_t message)
    {
        if (m_count == DEPTH) {
            return false;
        }
        m_messages[(m_first + m_count) % DEPTH] = message;
        ++m_count;
        return true;
    }
    // Takes the oldest message; false when there is none.
    bool Take(std::uint32_t& message)
    {
        if (m_count == 0) {
            return false;
        }
        message = m_messages[m_first];
        m_first = (m_first + 1) % DEPTH;
        --m_count;
        return true;
    }
    std::size_t GetCount() const { return m_count; }

private:
    std::array<std::uint32_t, DEPTH> m_messages{};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

}  // namespace Safety
