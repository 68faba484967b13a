// What a position feedback calls back when it is reset, re-identified or
// faulted: each party that uses a feedback hands it a registration of its
// reset functions and the kind of its use.
#pragma once

#include <cstdint>

namespace FeedbackResetNotifier {

class IResetFunctions
{
public:
    virtual ~IResetFunctions() = default;
    // The motor parameters are to be read again from the feedback's memory.
    virtual void ReloadMotorParameters() = 0;
    virtual void OnFeedbackReset() = 0;
    virtual void OnFeedbackFault() = 0;
    virtual void OnFeedbackReserved() = 0;
};

// Kinds: 0 current loop, 1 position loop, 2 velocity loop, 3 gearing.
struct SRegistration
{
    IResetFunctions* functions = nullptr;
    std::uint32_t kind = 0;
};

}  // namespace FeedbackResetNotifier
