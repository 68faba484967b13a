// A countdown that supervises a thread or a running keyword: each tick counts
// down and answers what the supervisor must do (0 nothing, 1 crash, 2 fault).
#pragma once

#include <cstdint>

class CThreadMonitor
{
public:
    enum EAction : std::uint8_t
    {
        ActionNone = 0,
        ActionCrash = 1,
        ActionFault = 2
    };

    virtual ~CThreadMonitor() = default;
    virtual std::uint8_t Tick() = 0;
    virtual std::uint8_t Id() const = 0;
    virtual std::uint8_t State() const = 0;
    virtual std::uint32_t LowestCount() const = 0;
    virtual void ResetLowest() = 0;
    virtual std::uint32_t Reload() const = 0;
    virtual std::uint32_t Count() const = 0;
};
