#include "Safety/CSafetyImageWriter.h"

#include <algorithm>
#include <cstring>

#include "CmdStatus.h"
#include "Log.h"
#include "Safety/CSafetyDevice.h"

namespace Safety {

namespace {

// Names are compared on at most this many characters (the longer name and
// its terminator).
constexpr std::size_t COMPARED = 17;

bool NameIs(const char* name, const char* image) { return std::strncmp(name, image, COMPARED) == 0; }

}  // namespace

CSafetyImageWriter::CSafetyImageWriter(CSafetyDevice& card) : m_card(card) {}

bool CSafetyImageWriter::IsValidImage(const std::string& name)
{
    return NameIs(name.c_str(), PARAMETER_IMAGE) || NameIs(name.c_str(), FIRMWARE_IMAGE);
}

std::uint32_t CSafetyImageWriter::GetProgressTotal(const SImage& image)
{
    return IsValidImage(image.name) ? image.size : 0;
}

EStatus CSafetyImageWriter::Begin(const std::string& name)
{
    m_image_name.fill('\0');
    std::memcpy(m_image_name.data(), name.c_str(), std::min(name.size(), NAME_SIZE));
    return STATUS_SUCCESS;
}

EStatus CSafetyImageWriter::Finish(const std::string& temporary_path, int handle)
{
    const char* name = m_image_name.data();
    EStatus status = STATUS_SUCCESS;
    if (NameIs(name, PARAMETER_IMAGE)) {
        status = m_card.DownloadParameters(temporary_path.c_str(), 0);
    } else if (NameIs(name, FIRMWARE_IMAGE)) {
        status = m_card.UpgradeFirmware(temporary_path.c_str(), 0);
    } else {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unknown safety file saved: %s", name);
        status = CmdStatus::UnknownFault;
    }
    const EStatus closed = CImageWriter::Finish(temporary_path, handle);
    return status != STATUS_SUCCESS ? status : closed;
}

}  // namespace Safety
