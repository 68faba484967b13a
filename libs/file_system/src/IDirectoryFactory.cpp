#include "IDirectoryFactory.h"

#include <new>

#include "CFlashDirectory.h"
#include "Log.h"

std::unique_ptr<IDirectory> IDirectoryFactory::CreateDirectory(IBlockDevice& device)
{
    std::unique_ptr<IDirectory> directory(new (std::nothrow) CFlashDirectory(device));
    if (!directory) {
        VRX_LOG_AT(19, "IDirectoryFactory", Log::Thread, Log::Error, "Memory allocation failed for flash directory");
    }
    return directory;
}
