// Counting semaphore of the drive: starts at 0, refuses posts at its maximum.
#pragma once

#include <cstdint>
#include <memory>

namespace vrx {

class CCountingSemaphore;

class CSemaphore
{
public:
    CSemaphore(const char* name, std::uint32_t maximum_count);
    virtual ~CSemaphore();
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    virtual bool IsInvalid() const { return m_handle == nullptr; }
    virtual bool Post();
    virtual bool PostFromIsr() { return Post(); }
    virtual bool PostFromAny() { return Post(); }
    // 0 waits without limit; otherwise the limit in milliseconds.
    virtual bool Wait(std::uint32_t timeout_ms);
    virtual bool IsBinary() const { return false; }

private:
    std::unique_ptr<CCountingSemaphore> m_handle;
};

// Binary semaphore (maximum count 1).
class CFastSemaphore
{
public:
    CFastSemaphore();
    virtual ~CFastSemaphore();
    CFastSemaphore(const CFastSemaphore&) = delete;
    CFastSemaphore& operator=(const CFastSemaphore&) = delete;

    virtual bool IsValid() const { return true; }
    virtual bool Wait(std::uint32_t timeout_ms);
    virtual bool Post();
    virtual bool PostFromIsr() { return Post(); }

private:
    std::uint32_t m_word = 1;
    std::unique_ptr<CCountingSemaphore> m_handle;
};

}  // namespace vrx
