// Writes a byte image given as hex text ("01 00 00 00 54 59 ...") into the
// first 1024 bytes of a register window, padded with 0xFF, as 256 32-bit
// little-endian writes.
#pragma once

#include <string_view>

#include "EStatus.h"

class CFpgaModule;

// Throws std::invalid_argument ("invalid stoi argument") for a token that is
// no hexadecimal number, std::out_of_range ("stoi argument out of range") for
// one beyond a signed 32-bit number, and std::length_error for an image of
// more than 1024 bytes; nothing is written then. Otherwise returns the status
// of the first window write that fails (the rest is not written), or 0.
EStatus LoadHexImage(CFpgaModule& window, std::string_view imageText);
