#include "CImageWriter.h"

#include <unistd.h>

#include <cstdio>

#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* LOG_PATH = "platform/zynq/zynq_lib/src/CImageWriter";
constexpr std::uint32_t MESSAGE_SIZE = 8;
constexpr std::uint32_t MESSAGE_DEPTH = 10;
constexpr std::uint64_t SECTOR_SIZE = 0x10000;
}  // namespace

CImageWriter::CImageWriter() : m_messages(MESSAGE_SIZE, MESSAGE_DEPTH) {}

std::uint32_t CImageWriter::GetProgressTotal(const SImage& image)
{
    if (!IsMyImage(image.name)) {
        return 0;
    }
    const std::uint64_t sectors = (image.size + SECTOR_SIZE - 1) / SECTOR_SIZE;
    return static_cast<std::uint32_t>(image.size + sectors * SECTOR_SIZE);
}

EStatus CImageWriter::Finish(const std::string& temporary_path, int handle)
{
    if (close(handle) != 0) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Failed closing mfs file [%s]", temporary_path.c_str());
        return CmdStatus::UnknownFault;
    }
    (void)std::remove(temporary_path.c_str());
    return STATUS_SUCCESS;
}
