// The keyword a recordable-parameter source reads: the keyword object and,
// for an array keyword, the element. The source block's record points at it.
#pragma once

#include <cstdint>

class CCommand;

namespace ActionTable {

struct SourceBinding
{
    CCommand* command = nullptr;  // null when nothing is bound
    std::uint8_t has_index = 0;   // non-zero when an element is meant
    std::uint16_t index = 0;
};

}  // namespace ActionTable
