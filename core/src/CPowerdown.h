// The drive's power-down handler: the semaphore its reaction to a loss of
// supply waits on. The simulated supply never fails, so nothing in this
// program posts the semaphore; the handler lives and dies with the core.
#pragma once

#include "CSemaphore.h"

class CPowerdown
{
public:
    CPowerdown();
    CPowerdown(const CPowerdown&) = delete;
    CPowerdown& operator=(const CPowerdown&) = delete;

private:
    // Empty at first, at most one count.
    vrx::CSemaphore m_semaphore;
};
