// Typed reads and writes of single values at a memory address, for the
// memory-access keywords. Callers hand in addresses of registered debug
// variables only (the interpreter checks them first).
#pragma once

#include <cstdint>

class CMemoryAccess
{
public:
    static constexpr const char* ASSERT_PATH = "base/src/CMemoryAccess";

    // Type codes 1 and 2 at any address, 3 and 4 at even addresses, 5 to 8,
    // 13 and 14 at multiples of 4; false for every other code.
    static bool IsAligned(std::uintptr_t address, std::uint8_t type);
    // The value of the type at the address; signed types sign-extended, 13 the
    // bits of a single-precision number sign-extended, 14 those of a double. Any other code
    // asserts.
    static std::uint64_t Read(std::uint8_t type, std::uintptr_t address);
    // Stores 1, 2, 4 or 8 bytes of the value by the type code; false for any
    // other code.
    static bool Write(std::uint64_t value, std::uint8_t type, std::uintptr_t address);
    // Bytes of a type code (0 for codes without a value of their own).
    static std::uint32_t Size(std::uint8_t type);
    // Bytes of one element of a keyword data-type code as the recorder stores
    // it: 1 for 1, 2, 9, 15, 17, 18; 2 for 3, 4, 19, 20; 4 for 5, 6, 13, 21,
    // 22; 8 for 7, 8, 12, 14, 16, 23; 0 for every other code.
    static std::uint32_t ElementSize(std::uint8_t type);
    // True for the codes ReadElement reads (every code with an element size
    // except 9 and 15).
    static bool HasElementValue(std::uint8_t type);
    // Element `index` of an array of the type at `base`: signed types (1, 3,
    // 5, 17, 19, 21) sign-extended, unsigned types zero-extended, 13 its 32
    // bits sign-extended, 8-byte types their 64 bits. Any code without an
    // element value asserts.
    static std::uint64_t ReadElement(std::uint8_t type, std::uintptr_t base, std::uint16_t index);
};
