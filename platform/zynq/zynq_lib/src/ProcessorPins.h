// The process-wide state of the processor's pins, one byte per pin number,
// all 0 at program start. Pins used: 10 push button 1, 47 push button 2,
// 68 safety module present, 69 safety module ready.
#pragma once

#include <cstdint>

namespace ProcessorPins {

constexpr std::uint16_t PIN_COUNT = 128;

// The state of a pin; 0 for a number outside the table.
std::uint8_t Get(std::uint16_t pin);
// Sets a pin's state; a number outside the table changes nothing.
void Set(std::uint16_t pin, std::uint8_t state);

}  // namespace ProcessorPins
