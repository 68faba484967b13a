// The bits of two words the hardware interface holds for the whole drive:
// the simulated-hardware word (the control board's "SimulatedHwBits") and the
// safety-option word of the hardware description.
#pragma once

#include <cstdint>

namespace SimulatedHardware {
// The power-board FPGA is simulated: its configuration faults are not raised.
constexpr std::uint32_t POWER_FPGA = 0x1;
// The power board is simulated: its ADC blocks are off, its faults and its
// fan are not watched.
constexpr std::uint32_t POWER_BOARD = 0x2;
// Either of the two: the drive has no real power board.
constexpr std::uint32_t ANY_POWER_BOARD = POWER_FPGA | POWER_BOARD;
// The power stage is simulated.
constexpr std::uint32_t POWER_STAGE = 0x8;
// The bus voltage is simulated (also with a simulated power board).
constexpr std::uint32_t BUS_VOLTAGE = 0x20;
constexpr std::uint32_t ANY_BUS_VOLTAGE = POWER_BOARD | BUS_VOLTAGE;
// The brake is simulated.
constexpr std::uint32_t BRAKE = 0x40;
// The safety module is simulated.
constexpr std::uint32_t SAFETY_MODULE = 0x80;
// The supply monitor takes a substitute (also with a simulated power board).
constexpr std::uint32_t SUPPLY = 0x100;
constexpr std::uint32_t ANY_SUPPLY = POWER_BOARD | SUPPLY;
// The safety module's certified pair is not checked.
constexpr std::uint32_t NO_CERTIFIED_PAIR_CHECK = 0x400;
}  // namespace SimulatedHardware

namespace SafetyOption {
// Bit 0: the safe motion monitor module (with safety over EtherCAT); a stop
// request goes to the safety card first.
constexpr std::uint32_t MODULE = 0x1;
// Bit 1: the pass-through-plus card.
constexpr std::uint32_t PASS_THROUGH_PLUS = 0x2;
}  // namespace SafetyOption
