#include "Feedback/CSfdFeedback.h"

#include <cstring>

#include "CFpgaFeedback.h"
#include "CMotorDataFile.h"
#include "Feedback/FeedbackType.h"
#include "Feedback/CUniFeedback.h"
#include "Log.h"

static_assert(sizeof(CSfdFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* SFD_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed setting feedback type (%d)";

// The memory lies in the data window's first 384 bytes and fills the image
// from byte 128; the bytes before it are not presented.
constexpr std::uint32_t MEMORY_WINDOW_BYTES = 384;
constexpr std::uint32_t IMAGE_OFFSET = 128;

// The reference resistance of the SFD temperature sensor in ohms.
constexpr std::uint32_t SENSOR_REFERENCE_OHMS = 6810;
}  // namespace

bool CSfdFeedback::Initialize()
{
    if (!EnterSetupAndSetType(TIMEOUT_SET_TYPE_SFD, CUniFeedback::SOURCE_PATH, SFD_FEEDBACK_LOG_SET_TYPE_FAILED)) {
        return false;
    }
    LoadMotorMemory();
    return ExitSetupMode() == STATUS_SUCCESS;
}

EStatus CSfdFeedback::ReadMotorMemory()
{
    std::memset(Image(), 0xFF, m_length);
    for (std::uint32_t offset = 0; offset < MEMORY_WINDOW_BYTES; offset += 4) {
        std::uint32_t word = 0;
        const EStatus status = Fpga().ReadData32(offset, word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        std::uint8_t bytes[4];
        std::memcpy(bytes, &word, 4);
        // The memory holds 16-bit words with the other byte order.
        const std::uint8_t swapped[4] = {bytes[1], bytes[0], bytes[3], bytes[2]};
        if (IMAGE_OFFSET + offset + 4U <= m_buffer.size()) {
            std::memcpy(Image() + IMAGE_OFFSET + offset, swapped, 4);
        }
    }
    return STATUS_SUCCESS;
}

void CSfdFeedback::ConfigureMotorDataLayout() { MotorDataFile().SetLayout(CMotorDataFile::SFD_LAYOUT); }

void CSfdFeedback::ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported)
{
    valid = false;
    supported = false;
    if (GetType() != FEEDBACK_SFD && GetType() != FEEDBACK_SFD3) {
        return;
    }
    supported = true;
    std::uint32_t word = 0;
    if (Fpga().ReadRegister32(REG_TEMPERATURE, word) != STATUS_SUCCESS) {
        return;
    }
    if (GetType() == FEEDBACK_SFD3) {
        value = word & 0xFFFFU;
        valid = true;
        return;
    }
    const std::uint32_t x = (word >> 8) & 0xFFU;
    if (x >= 128) {
        return;
    }
    value = x * SENSOR_REFERENCE_OHMS / (128U - x);
    valid = true;
}
