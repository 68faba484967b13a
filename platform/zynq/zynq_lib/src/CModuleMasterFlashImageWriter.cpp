#include "CModuleMasterFlashImageWriter.h"

#include "CModuleMasterFlash.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH = "platform/zynq/zynq_lib/src/CModuleMasterFlashImageWriter";
}  // namespace

EStatus CModuleMasterFlashImageWriter::Prepare(const SImage& image)
{
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    const EStatus status = m_files.FindFile(image.name, size, address);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Unknown image %s", image.name.c_str());
        return status;
    }
    if (size < image.size) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Image %s exceeds memory space. image size %d available size %d",
                image.name.c_str(), static_cast<int>(image.size), static_cast<int>(size));
        return CmdStatus::AboveMaximum;
    }
    m_image_name = image.name;
    return STATUS_SUCCESS;
}

EStatus CModuleMasterFlashImageWriter::Begin(const std::string& name)
{
    const EStatus begin = m_files.BeginFileAccess();
    if (begin != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "File access begin failed %d", static_cast<int>(begin));
        return begin;
    }
    const EStatus erased = m_files.EraseFile(name, &GetProgress());
    if (erased != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Failed deleting file %s %d", name.c_str(),
                static_cast<int>(erased));
        if (!m_files.WasResidentAtBegin() && m_files.GetFlash().ReconfigureOperational() != STATUS_SUCCESS) {
            VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "End file access error after delete failed");
        }
        if (!m_files.WasAccessActiveAtBegin()) {
            m_files.GetFlash().EndFlashAccess();
        }
    }
    return erased;
}

EStatus CModuleMasterFlashImageWriter::WriteChunk(std::uint32_t offset, const std::uint8_t* data,
                                                  std::uint32_t length)
{
    if (offset == 0) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Info, "Writing image");
    }
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    if (m_files.FindFile(m_image_name, size, address) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Unknown file %s", m_image_name.c_str());
        return CmdStatus::DataNotFound;
    }
    return m_files.GetFlash().WriteFile(address + offset, data, length, &GetProgress());
}

EStatus CModuleMasterFlashImageWriter::Finish(const std::string& temporary_path, int handle)
{
    const EStatus status = m_files.EndFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "File access end failed %d", static_cast<int>(status));
    }
    const EStatus base = CImageWriter::Finish(temporary_path, handle);
    return status != STATUS_SUCCESS ? status : base;
}
