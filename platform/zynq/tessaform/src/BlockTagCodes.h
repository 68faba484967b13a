// The process-wide table from block tag text to block type code. The model
// loader fills it once when it is created with the table empty and empties it
// again when it is destroyed; the model parsers look tags up in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace BlockTagCodes {

// The number of tags in the fixed tag table.
inline constexpr std::size_t TAG_COUNT = 141;

// Fills the table from the fixed tag list when it is empty (else nothing).
void Fill();
// Empties the table and marks it unfilled, so that the next Fill fills it.
void Clear();
bool IsFilled();
std::size_t Size();

// Exact, case-sensitive lookup: true with the code when the tag is known.
bool Find(std::string_view tag, std::int16_t& code);

}  // namespace BlockTagCodes
