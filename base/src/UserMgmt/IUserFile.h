// The file operations the user storage needs from the flash file system, and
// the function that creates a file object by name. The storage owns each file
// object it gets and closes it on every path out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "EStatus.h"

namespace UserMgmt {

class IUserFile
{
public:
    virtual ~IUserFile() = default;
    // Mode 4: a new version for writing, of the given size.
    virtual EStatus OpenWithSize(std::uint8_t mode, std::uint32_t size, bool verify) = 0;
    // Mode 0: the committed file for reading (verify: the data checksum must match).
    virtual EStatus Open(std::uint8_t mode, bool verify) = 0;
    // 0 exists, 2 not found, 1 unreadable directory.
    virtual EStatus Exists() = 0;
    virtual EStatus GetSize(std::uint32_t& size) = 0;
    virtual EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) = 0;
    virtual EStatus Write(std::uint32_t offset, const void* data, std::uint32_t count) = 0;
    // Without cancel a written file is committed; with cancel it is thrown away.
    virtual EStatus Close(bool cancel) = 0;
    // Deletes the committed file of this name.
    virtual EStatus Delete() = 0;
};

// Creates the file object of a name on the drive's flash; null when none can be made.
using UserFileCreator = std::function<std::unique_ptr<IUserFile>(const char* name)>;

}  // namespace UserMgmt
