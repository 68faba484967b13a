// Checks that a class's debug variables are registered at the fields they
// name, with their type codes, so a test lists only the expected table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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
