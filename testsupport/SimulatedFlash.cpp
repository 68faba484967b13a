#include "SimulatedFlash.h"

#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "IFile.h"
#include "IFileFactory.h"

SimulatedFlash::SimulatedFlash()
{
    CFlashDirectory::ResetSharedState();
    m_driver = CFlashDriverFactory::CreateFlashDriver(m_flash);
}

SimulatedFlash::~SimulatedFlash()
{
    CFlashDirectory::ResetSharedState();
}

bool SimulatedFlash::Exists(const char* name)
{
    auto file = IFileFactory::CreateFile(*m_driver, name);
    return file && file->Exists() == 0;
}

EStatus SimulatedFlash::WriteFile(const char* name, const std::vector<std::uint8_t>& data, const char* version)
{
    return WriteFileTo(*m_driver, name, data, version);
}

EStatus SimulatedFlash::WriteFileTo(CFlashDriver& driver, const char* name, const std::vector<std::uint8_t>& data,
                                    const char* version)
{
    auto file = version != nullptr ? IFileFactory::CreateVersionedFile(driver, name, version)
                                   : IFileFactory::CreateFile(driver, name);
    if (!file) {
        return NO_FILE;
    }
    const auto size = static_cast<std::uint32_t>(data.size());
    EStatus status = file->OpenWithSize(IFile::ModeWriteNew, size, true);
    if (status != 0) {
        return status;
    }
    status = file->Write(0, data.data(), size);
    const EStatus close = file->Close(status != 0);
    return status != 0 ? status : close;
}

std::vector<std::uint8_t> SimulatedFlash::ReadFile(const char* name, EStatus* status_out)
{
    return ReadFileFrom(*m_driver, name, status_out);
}

std::vector<std::uint8_t> SimulatedFlash::ReadFileFrom(CFlashDriver& driver, const char* name, EStatus* status_out)
{
    std::vector<std::uint8_t> data;
    auto file = IFileFactory::CreateFile(driver, name);
    EStatus status = file ? file->Open(IFile::ModeRead, true) : NO_FILE;
    if (status == 0) {
        std::uint32_t size = 0;
        status = file->GetSize(size);
        if (status == 0) {
            data.resize(size);
            status = file->Read(0, data.data(), size);
        }
        const EStatus close = file->Close(false);
        if (status == 0) {
            status = close;
        }
    }
    if (status != 0) {
        data.clear();
    }
    if (status_out != nullptr) {
        *status_out = status;
    }
    return data;
}
