#include "Safety/CSafetyImageReader.h"

#include <cstring>

#include "CmdStatus.h"
#include "Log.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSafetyImageWriter.h"

namespace Safety {

bool CSafetyImageReader::IsValidImage(const char* name)
{
    return name != nullptr && std::strncmp(name, CSafetyImageWriter::PARAMETER_IMAGE, 13) == 0;
}

EStatus CSafetyImageReader::ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size,
                                      std::uint32_t& read)
{
    read = 0;
    if (buffer == nullptr || size == 0) {
        return CmdStatus::InvalidData;
    }
    {
        vrx::CMutexLock guard(m_mutex);
        if (m_reading.load(std::memory_order_relaxed)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Safety: Reader is already in progress");
            return CmdStatus::ProcessActive;
        }
        m_reading.store(true, std::memory_order_relaxed);
    }
    EStatus status = STATUS_SUCCESS;
    if (!IsValidImage(name)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Image %s is not valid for this image reader",
                name != nullptr ? name : "");
        status = CmdStatus::AccessDenied;
    } else {
        status = m_card.UploadParameters(buffer, size, read);
        if (status != STATUS_SUCCESS) {
            read = 0;
        }
    }
    // Cleared on every path, the refusal included, so the next read can run.
    m_reading.store(false, std::memory_order_relaxed);
    return status;
}

}  // namespace Safety
