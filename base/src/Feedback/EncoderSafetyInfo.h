// The encoder record of one feedback channel that the safety side reads: the
// encoder's 43-byte identity with its valid flag, and a 256-byte data block
// read out of the encoder's memory. The feedback devices that own encoder
// memory fill it; the safety module reads it through the drive parameters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "EStatus.h"

struct EncoderSafetyInfo
{
    static constexpr std::size_t IDENTITY_SIZE = 43;
    static constexpr std::size_t BLOCK_SIZE = 256;
    static constexpr std::size_t TYPE_NAME_OFFSET = 2;
    static constexpr std::size_t TYPE_NAME_SIZE = 30;
    static constexpr std::size_t SERIAL_OFFSET = 32;
    static constexpr std::size_t SERIAL_SIZE = 11;

    // State of the data block.
    static constexpr std::uint8_t STATE_EMPTY = 0;
    static constexpr std::uint8_t STATE_FILLING = 1;
    static constexpr std::uint8_t STATE_COMPLETE = 2;

    // Copies `length` bytes of the data block from `offset`: 52 while the
    // block is not complete, 3 for a null destination, 34 when the range
    // passes the end of the block, else 0.
    EStatus ReadBlock(std::uint8_t* destination, std::uint32_t offset, std::uint32_t length) const;

    // Serialises the identity (byte 0 single-turn bits, byte 1 multi-turn
    // bits, bytes 2-31 the type name, bytes 32-42 the serial number; each
    // text cut to leave its terminating zero, the rest zero) and marks it valid.
    void SetIdentity(std::uint8_t singleturn_bits, std::uint8_t multiturn_bits, std::string_view type_name,
                     std::string_view serial_number);
    // Empties the whole record (a failed safety data read).
    void Clear();

    // Single-turn bits, multi-turn bits, type name (30 bytes), serial number
    // (11 bytes), packed; the valid flag directly after it.
    std::array<std::uint8_t, IDENTITY_SIZE> identity{};
    std::uint8_t identity_valid = 0;
    std::uint8_t state = STATE_EMPTY;
    std::uint32_t fill_length = 0;
    std::array<std::uint8_t, BLOCK_SIZE> data{};
};
