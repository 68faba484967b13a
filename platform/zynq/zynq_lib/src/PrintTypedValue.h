// Turns one typed hardware-description value into text, so that a value reads
// the same in every listing and text answer.
#pragma once

#include <cstdint>

class CCharBuf;

// Appends the value of the type code (binary parameter-file codes) to the
// reply: numbers in the reply's current number format, floats and doubles
// with "%f", a MAC address from its last byte to its first. Appends nothing
// for FixShift, an unknown code or missing value bytes.
void PrintTypedValue(std::int32_t type, const void* value, CCharBuf& reply);
