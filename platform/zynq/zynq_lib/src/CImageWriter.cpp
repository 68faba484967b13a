#include "CImageWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CFlashDriver.h"
#include "CmdStatus.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"

namespace {
constexpr const char* IMAGE_WRITER_LOG_PATH = "platform/zynq/zynq_lib/src/CImageWriter";
constexpr std::uint32_t MESSAGE_SIZE = 8;
constexpr std::uint32_t MESSAGE_DEPTH = 10;
constexpr std::size_t CHUNK_SIZE = 4096;
constexpr std::size_t MAX_FLASH_NAME = 31;
constexpr EStatus STATUS_EMPTY = CmdStatus::BelowMinimum;
}  // namespace

CImageWriter::CImageWriter(CFlashDriver* flash) : m_flash(flash), m_messages(MESSAGE_SIZE, MESSAGE_DEPTH) {}

CImageWriter::~CImageWriter()
{
    Cancel();
}

bool CImageWriter::IsMyImage(const std::string& name)
{
    return m_flash != nullptr && !name.empty() && name.size() <= MAX_FLASH_NAME;
}

std::uint32_t CImageWriter::GetProgressTotal(const SImage& image)
{
    if (!IsMyImage(image.name)) {
        return 0;
    }
    constexpr std::uint64_t sector_size = CFlashDriver::SECTOR_SIZE;
    const std::uint64_t sectors = (image.size + sector_size - 1) / sector_size;
    return static_cast<std::uint32_t>(image.size + sectors * sector_size);
}

EStatus CImageWriter::Prepare(const SImage& image)
{
    Cancel();
    if (m_flash == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (image.size == 0) {
        return STATUS_EMPTY;
    }
    m_file = IFileFactory::CreateVersionedFile(*m_flash, image.name.c_str(), image.version.c_str());
    if (!m_file) {
        return CmdStatus::DataNotFound;
    }
    const EStatus status = m_file->OpenWithSize(IFile::ModeWriteNew, image.size, true);
    if (status != STATUS_SUCCESS) {
        m_file.reset();
    }
    return status;
}

EStatus CImageWriter::Begin(const std::string& /*name*/)
{
    return m_file ? STATUS_SUCCESS : CmdStatus::InvalidAccess;
}

EStatus CImageWriter::WriteChunk(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length)
{
    return m_file ? m_file->Write(offset, data, length) : CmdStatus::InvalidAccess;
}

EStatus CImageWriter::Finish(const std::string& temporary_path, int handle)
{
    EStatus committed = STATUS_SUCCESS;
    if (m_file) {
        committed = m_file->Close(false);
        m_file.reset();
    }
    if (close(handle) != 0) {
        VRX_LOG(IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Failed closing mfs file [%s]", temporary_path.c_str());
        (void)std::remove(temporary_path.c_str());
        return CmdStatus::UnknownFault;
    }
    (void)std::remove(temporary_path.c_str());
    return committed;
}

void CImageWriter::Cancel()
{
    if (m_file) {
        (void)m_file->Close(true);
        m_file.reset();
    }
}

bool CImageWriter::PostWrite(const SImage& image, CProgressNotifier& progress)
{
    if (!IsMyImage(image.name)) {
        return false;
    }
    progress.NotifyFinalStatus(RunJob(image, progress));
    return true;
}

EStatus CImageWriter::RunJob(const SImage& image, CProgressNotifier& progress)
{
    const int handle = ::open(image.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        VRX_LOG(IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Failed opening mfs file [%s]", image.name.c_str());
        return CmdStatus::DataNotFound;
    }
    EStatus status = Prepare(image);
    if (status == STATUS_SUCCESS) {
        status = Begin(image.name);
    }
    std::vector<std::uint8_t> chunk(CHUNK_SIZE);
    std::uint32_t offset = 0;
    while (status == STATUS_SUCCESS && offset < image.size) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), image.size - offset);
        const ssize_t got = ::pread(handle, chunk.data(), want, offset);
        if (got <= 0) {
            VRX_LOG(IMAGE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Failed reading mfs file [%s]", image.name.c_str());
            status = CmdStatus::UnknownFault;
            break;
        }
        status = WriteChunk(offset, chunk.data(), static_cast<std::uint32_t>(got));
        offset += static_cast<std::uint32_t>(got);
        progress.AddProgress(static_cast<double>(got));
    }
    if (status != STATUS_SUCCESS) {
        Cancel();
    }
    const EStatus finished = Finish(image.name, handle);
    if (status == STATUS_SUCCESS) {
        status = finished;
        progress.AddProgress(static_cast<double>(GetProgressTotal(image)) - image.size);
    }
    return status;
}
