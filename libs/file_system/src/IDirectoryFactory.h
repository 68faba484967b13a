// Builds the directory object of a flash device.
#pragma once

#include <memory>

class IBlockDevice;
class IDirectory;

class IDirectoryFactory
{
public:
    // A new directory on the device (entries not loaded yet); null when it
    // cannot be created (logged).
    static std::unique_ptr<IDirectory> CreateDirectory(IBlockDevice& device);
};
