#include "CPowerdown.h"

namespace {
constexpr const char* POWERDOWN_SEMAPHORE_NAME = "CPowerdown.m_semaphore";
constexpr std::uint32_t POWERDOWN_SEMAPHORE_MAXIMUM = 1;
}  // namespace

CPowerdown::CPowerdown()
    : m_semaphore(POWERDOWN_SEMAPHORE_NAME, POWERDOWN_SEMAPHORE_MAXIMUM)
{
}
