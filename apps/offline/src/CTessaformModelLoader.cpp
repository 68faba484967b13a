#include "CTessaformModelLoader.h"

#include <memory>
#include <utility>

#include "BuiltInModels.h"
#include "CFlashDriver.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"

namespace {

constexpr const char* SOURCE_PATH = "apps/offline/src/CTessaformModelLoader";
constexpr int OPEN_FAILED_LINE = 110;
constexpr int PRELOADED_LINE = 120;

}  // namespace

EStatus CTessaformModelLoader::PreloadModel(CFlashDriver& flash, const char* name, const std::string& text)
{
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(flash, name);
    if (!file) {
        return STATUS_OPEN_FAILED;
    }
    // The text alone is stored, without a terminator: the model readers take
    // every byte of the file as model text.
    const auto size = static_cast<std::uint32_t>(text.size());
    EStatus status = file->OpenWithSize(IFile::ModeWriteNew, size, false);
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(OPEN_FAILED_LINE, SOURCE_PATH, Log::Thread, Log::Error, "Failed to open model file [%d]", status);
        return STATUS_OPEN_FAILED;
    }
    status = file->Write(0, text.data(), size);
    (void)file->Close(false);
    VRX_LOG_AT(PRELOADED_LINE, SOURCE_PATH, Log::Thread, Log::Info, "Model [%s] pre-loaded [%d] bytes", name,
               static_cast<int>(size));
    return status;
}

EStatus CTessaformModelLoader::PreloadModels(CFlashDriver& flash)
{
    const std::pair<const char*, std::string> models[] = {
        {"ModelActionFactory", BuiltInModels::ActionModelText("ModelActionFactory", 0)},
        {"ModelLoopsFactory1", BuiltInModels::LoopModelText(1)},
        {"ModelLoopsFactory2", BuiltInModels::LoopModelText(2)},
        {"ModelSequencerFactory", BuiltInModels::ActionModelText("ModelSequencerFactory", 9)},
    };
    EStatus status = STATUS_SUCCESS;
    for (const auto& [name, text] : models) {
        status = PreloadModel(flash, name, text);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return status;
}
