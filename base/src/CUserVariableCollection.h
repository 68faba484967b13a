// The ten user variables USER.INT1 to USER.INT10 (signed 16-bit, saved with
// the non-volatile parameters). The drive core owns one collection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CUserVariable.h"

class CCommandList;

class CUserVariableCollection
{
public:
    static constexpr std::size_t COUNT = 10;
    static constexpr std::uint16_t COMMAND_ID = 291;
    static constexpr const char* NAME_PATTERN = "USER.INT#";

    CUserVariableCollection() = default;
    virtual ~CUserVariableCollection() = default;
    CUserVariableCollection(const CUserVariableCollection&) = delete;
    CUserVariableCollection& operator=(const CUserVariableCollection&) = delete;

    // Registers USER.INT1 to USER.INT10 (id 291, instances 1 to 10).
    void RegisterCommands(CCommandList& list);

    // Variable of instance 1 to 10 at index 0 to 9.
    CUserVariable<short>& Variable(std::size_t index) { return m_variables.at(index); }

private:
    std::array<CUserVariable<short>, COUNT> m_variables;
};
