// What a software timer would call when it expires.
#pragma once

class ITimerHandler
{
public:
    virtual ~ITimerHandler() = default;
    virtual void OnTimer() = 0;
};
