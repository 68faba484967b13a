// Checks that a class's debug variables are registered at the fields they
// name, with their type codes, so a test lists only the expected table; and
// reads a registered variable whose field a test cannot name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CDebugVariable.h"

struct SExpectedDebugVariable
{
    const char* name;
    const void* address;
    std::uint8_t type;
};

inline void ExpectDebugVariables(const char* class_name, const std::vector<SExpectedDebugVariable>& expected)
{
    for (const SExpectedDebugVariable& variable : expected) {
        SCOPED_TRACE(variable.name);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find(class_name, variable.name, address, type));
        EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(variable.address));
        EXPECT_EQ(type, variable.type);
    }
}

// The value of a registered integer variable of up to 64 bits, read with the
// width of its type code; 0 and a test failure when it is missing or has
// another type code.
inline std::uint64_t RegisteredDebugValue(const char* class_name, const char* variable_name, std::uint8_t type)
{
    std::uintptr_t address = 0;
    std::uint8_t found_type = 0;
    if (!CDebugVariable::Find(class_name, variable_name, address, found_type)) {
        ADD_FAILURE() << class_name << "." << variable_name << " is not registered";
        return 0;
    }
    EXPECT_EQ(found_type, type) << class_name << "." << variable_name;
    const std::uint32_t size = CDebugVariable::TypeSize(type);
    if (found_type != type || size == 0 || size > sizeof(std::uint64_t)) {
        return 0;
    }
    std::uint64_t value = 0;
    std::memcpy(&value, reinterpret_cast<const void*>(address), size);
    return value;
}
