#include "CSemaphore.h"

#include "AssertException.h"
#include "CCountingSemaphore.h"

namespace vrx {

namespace {
constexpr const char* kSemaphoreSource = "libs/os/src/windows/CSemaphore_windows";
}

CSemaphore::CSemaphore(const char* /*name*/, std::uint32_t maximum_count)
    : m_handle(std::make_unique<CCountingSemaphore>(0, maximum_count))
{
    VRX_ASSERT_AT(m_handle != nullptr, kSemaphoreSource, 18);
}

CSemaphore::~CSemaphore() = default;

bool CSemaphore::Post()
{
    return m_handle && m_handle->Release();
}

bool CSemaphore::Wait(std::uint32_t timeout_ms)
{
    return m_handle && m_handle->Acquire(timeout_ms);
}

CFastSemaphore::CFastSemaphore() : m_handle(std::make_unique<CCountingSemaphore>(0, 1))
{
    (void)m_word;
    VRX_ASSERT_AT(m_handle != nullptr, kSemaphoreSource, 68);
}

CFastSemaphore::~CFastSemaphore() = default;

bool CFastSemaphore::Wait(std::uint32_t timeout_ms)
{
    return m_handle && m_handle->Acquire(timeout_ms);
}

bool CFastSemaphore::Post()
{
    VRX_ASSERT_AT(m_handle != nullptr, kSemaphoreSource, 86);
    return m_handle->Release();
}

}  // namespace vrx
