#include "ProcessorPins.h"

#include <array>
#include <atomic>

namespace {
std::array<std::atomic<std::uint8_t>, ProcessorPins::PIN_COUNT> g_pins{};
}

std::uint8_t ProcessorPins::Get(std::uint16_t pin)
{
    return pin < PIN_COUNT ? g_pins[pin].load() : 0;
}

void ProcessorPins::Set(std::uint16_t pin, std::uint8_t state)
{
    if (pin < PIN_COUNT) {
        g_pins[pin].store(state);
    }
}
