// One CiA 402 touch probe of an axis: it latches positions through two
// capture channels (roles 1 and 2). Offline it only keeps its channels.
#pragma once

#include <cstdint>

class CCaptureChannel;

namespace CanOpen {

class CTouchProbe
{
public:
    explicit CTouchProbe(std::uint8_t number) : m_number(number) {}
    CTouchProbe(const CTouchProbe&) = delete;
    CTouchProbe& operator=(const CTouchProbe&) = delete;

    // The channels of roles 1 and 2 (either may be null).
    void SetCaptureChannels(CCaptureChannel* first, CCaptureChannel* second)
    {
        m_first = first;
        m_second = second;
    }
    CCaptureChannel* GetFirstChannel() const { return m_first; }
    CCaptureChannel* GetSecondChannel() const { return m_second; }
    std::uint8_t GetNumber() const { return m_number; }

private:
    std::uint8_t m_number;
    CCaptureChannel* m_first = nullptr;
    CCaptureChannel* m_second = nullptr;
};

}  // namespace CanOpen
