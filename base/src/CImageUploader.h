// The image upload counterpart of the image loader: a table of image readers
// (the drive's modules add theirs while the drive is built), each of which
// serves the images whose names it accepts. Reading an image asks the first
// reader that accepts its name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "EStatus.h"

class CImageReader;

class CImageUploader
{
public:
    // Room for the readers of the drive's modules.
    static constexpr std::size_t MAX_READERS = 4;

    // Adds a reader (not owned; it must outlive its entry); false when the
    // table is full or the reader is there already. Runs on main while the
    // drive is built.
    bool AddReader(CImageReader& reader);
    // Removes the reader's entry, if any (before the reader goes).
    void RemoveReader(const CImageReader& reader);
    std::size_t GetReaderCount() const { return m_count; }

    // Reads the named image into `buffer` (capacity `size`) through the
    // first reader that accepts the name; `read` is the number of bytes
    // stored (0 on every failure). Data not found when no reader serves the name.
    EStatus ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& read);

private:
    std::array<CImageReader*, MAX_READERS> m_readers{};
    std::size_t m_count = 0;
};
