// Reading a file of the flash file system whole, the way a careful reader
// does: in pieces of one sector, so a size that an entry merely claims costs
// no memory, stopping at the first refused read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "IFile.h"

namespace FuzzFiles {

inline void ReadInPieces(IFile& file)
{
    if (file.Open(IFile::ModeRead, true) != 0) {
        return;
    }
    std::uint32_t size = 0;
    if (file.GetSize(size) == 0) {
        std::vector<std::uint8_t> piece(0x10000);
        for (std::uint32_t at = 0; at < size;) {
            const std::uint32_t count = std::min<std::uint32_t>(static_cast<std::uint32_t>(piece.size()), size - at);
            if (file.Read(at, piece.data(), count) != 0) {
                break;
            }
            at += count;
        }
    }
    (void)file.Close(false);
}

}  // namespace FuzzFiles
