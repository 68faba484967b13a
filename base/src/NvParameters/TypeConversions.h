// Conversions between the data-type codes of keywords and the stored type
// codes of the binary parameter files, shared by the NV restore, the text
// parameter files and the block models.
#pragma once

#include <cstdint>

#include "EStatus.h"

namespace NvParameters {

// Converts a 64-bit value in place from one keyword data-type code to
// another (codes 1 to 8 integers, 13 float held in the low 32 bits, 14
// double). Integers are widened without range check; floating values are
// truncated toward zero. Any other pair gives 3.
EStatus ConvertValueByTypeCode(std::uint64_t& value, std::uint8_t from, std::uint8_t to);

// Reads a keyword value from text by the keyword's fieldbus type and data
// type: integers, thousandths (fieldbus types 2 to 9), IEEE values as their
// bits, or the text pointer itself (fieldbus type 12). 3 when the text does
// not convert or the combination is not known.
EStatus ConvertTextByTypes(const char* text, std::uint8_t fieldbus_type, std::uint8_t data_type,
                           std::uint64_t& result);

// Size in bytes of one element of a stored type (0 for an unknown type).
std::uint8_t SizeOfType(std::uint8_t stored_type);

}  // namespace NvParameters
