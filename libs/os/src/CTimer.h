// Software timer. No timer fires in this program: every operation answers
// true and the handler is never called.
#pragma once

#include <cstdint>

class ITimerHandler;

class CTimer
{
public:
    explicit CTimer(ITimerHandler* /*handler*/ = nullptr) {}
    virtual ~CTimer() = default;
    virtual bool Start() { return true; }
    virtual bool Stop() { return true; }
    virtual bool Reset() { return true; }
    virtual bool SetPeriod(std::uint32_t /*period_ms*/) { return true; }
};
