// The readers that the package upload asks for an image's bytes: each reader
// says which image names it serves and reads such an image into a buffer.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CImageReader
{
public:
    virtual ~CImageReader() = default;

    // Reads the named image into `buffer` (capacity `size`); `read` is the
    // number of bytes stored. Runs on the thread of the upload.
    virtual EStatus ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& read) = 0;
    virtual bool IsValidImage(const char* name) = 0;

protected:
    CImageReader() = default;
};
