#include "IFileFactory.h"

#include <cstring>
#include <new>

#include "CFlashFile.h"
#include "CPackageDirectory.h"
#include "CPackageFile.h"
#include "Log.h"

namespace {
constexpr const char* I_FILE_FACTORY_LOG_PATH = "IFileFactory";
}

std::unique_ptr<IFile> IFileFactory::CreateFile(IBlockDevice& device, const char* name)
{
    if (name == nullptr || std::strlen(name) > 32) {
        VRX_LOG_AT(54, I_FILE_FACTORY_LOG_PATH, Log::Thread, Log::Error, "Cannot create a file instance. Invalid name");
        return nullptr;
    }
    std::unique_ptr<CFlashFile> file(new (std::nothrow) CFlashFile(device));
    if (!file) {
        VRX_LOG_AT(48, I_FILE_FACTORY_LOG_PATH, Log::Thread, Log::Error, "Cannot create a file instance. Memory allocation failed");
        return nullptr;
    }
    if (file->SetName(name) != 0) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<IFile> IFileFactory::CreateVersionedFile(IBlockDevice& device, const char* name, const char* version)
{
    std::unique_ptr<IFile> file = CreateFile(device, name);
    if (!file) {
        return nullptr;
    }
    if (version == nullptr || std::strlen(version) > 64 ||
        static_cast<CFlashFile&>(*file).SetVersion(version) != 0) {
        VRX_LOG_AT(70, I_FILE_FACTORY_LOG_PATH, Log::Thread, Log::Error, "Cannot create a file instance. Invalid version");
        return nullptr;
    }
    return file;
}

std::unique_ptr<IFile> IFileFactory::CreateFile(const CPackageDirectory* package, IBlockDevice& device,
                                                const char* name)
{
    if (package == nullptr || !package->IsIndexed()) {
        return CreateFile(device, name);
    }
    if (name == nullptr) {
        VRX_LOG_AT(90, I_FILE_FACTORY_LOG_PATH, Log::Thread, Log::Error, "Cannot create a file instance. Invalid name");
        return nullptr;
    }
    return std::make_unique<CPackageFile>(*package, name);
}
