// A request queued between the drive and its safety module: whether an answer
// code has been recorded, and that code in the module's code space. The drive's
// own requests and the one request the module raises in its cyclic data derive
// from it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Safety {

class CRequest
{
public:
    virtual ~CRequest() = default;

    // Forgets the answer; `silent` matters to the drive's requests only.
    virtual void Reset(bool /*silent*/)
    {
        done.store(0, std::memory_order_relaxed);
        code.store(0, std::memory_order_relaxed);
    }
    // Records the module's answer code (0 for success).
    virtual void Complete(std::uint8_t answer)
    {
        code.store(answer, std::memory_order_relaxed);
        done.store(1, std::memory_order_relaxed);
    }
    virtual bool IsPending() const = 0;

    // Written by the thread that runs the link, read by the waiting caller
    // once the request's end has been signalled.
    std::atomic<std::uint8_t> done{0};
    std::atomic<std::uint8_t> code{0};
};

}  // namespace Safety
