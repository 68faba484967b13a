#include "Safety/CSafetyTxFrame.h"

#include <cstring>

#include "AssertException.h"

namespace Safety {

namespace {
constexpr const char* SAFETY_TX_FRAME_SOURCE_PATH = "base/src/Safety/CSafetyTxFrame";
}

void CSafetyTxFrame::BuildReadParameterRequest(std::uint16_t id)
{
    SetChannel(CHANNEL_CYCLIC);
    const std::uint8_t payload[] = {0, 3, 1, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0};
    std::memcpy(Payload(), payload, sizeof(payload));
    SetLength(sizeof(payload));
}

void CSafetyTxFrame::BuildStartUpDone()
{
    SetChannel(CHANNEL_CYCLIC);
    const std::uint8_t payload[] = {0, 4, 2, 0x00, 0x01, 0x00, 0};
    std::memcpy(Payload(), payload, sizeof(payload));
    SetLength(sizeof(payload));
}

void CSafetyTxFrame::BuildWriteVersionText(const char* text)
{
    SetChannel(CHANNEL_CYCLIC);
    std::uint8_t* p = Payload();
    const std::uint8_t head[] = {0, 23, 2, 0x00, 0x09};
    std::memcpy(p, head, sizeof(head));
    std::uint8_t* field = p + sizeof(head);
    std::memset(field, 0, VERSION_TEXT_SIZE);
    if (text != nullptr) {
        std::memcpy(field, text, strnlen(text, VERSION_TEXT_SIZE));
    }
    p[sizeof(head) + VERSION_TEXT_SIZE] = 0;
    SetLength(static_cast<std::uint8_t>(sizeof(head) + VERSION_TEXT_SIZE + 1));
}

void CSafetyTxFrame::BuildProcessData(const std::uint8_t* process_image)
{
    SetChannel(CHANNEL_CYCLIC);
    std::memcpy(Payload(), process_image, 1u + MODULE_PROCESS_DATA_LENGTH);
    SetLength(1u + MODULE_PROCESS_DATA_LENGTH);
}

void CSafetyTxFrame::Append(std::uint8_t byte)
{
    Append(&byte, 1);
}

void CSafetyTxFrame::Append(const std::uint8_t* data, std::size_t length)
{
    VRX_ASSERT_AT(Length() + length <= MAX_PAYLOAD, SAFETY_TX_FRAME_SOURCE_PATH, __LINE__);
    std::memcpy(Payload() + Length(), data, length);
    SetLength(static_cast<std::uint8_t>(Length() + length));
}

}  // namespace Safety
