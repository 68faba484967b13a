// Builds file objects; the caller owns what it gets.
#pragma once

#include <memory>

class IBlockDevice;
class CPackageDirectory;
class IFile;

class IFileFactory
{
public:
    // A flash file of that name on the device; null for a null name or one
    // longer than 32 characters (logged).
    static std::unique_ptr<IFile> CreateFile(IBlockDevice& device, const char* name);
    // A member of the package when the directory holds an indexed package,
    // otherwise CreateFile(device, name); null for a null name (logged).
    static std::unique_ptr<IFile> CreateFile(const CPackageDirectory* package, IBlockDevice& device,
                                             const char* name);
    // As CreateFile, with the version text a new version is created with;
    // null for a null version or one longer than 64 characters (logged).
    static std::unique_ptr<IFile> CreateVersionedFile(IBlockDevice& device, const char* name, const char* version);
};
