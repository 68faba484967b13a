#include "Feedback/CTessaformFeedback.h"

#include "AssertException.h"
#include "Feedback/FeedbackType.h"
#include "Tessaform/IModelHost.h"

static_assert(sizeof(CTessaformFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* TESSAFORM_FEEDBACK_ASSERT_PATH = "base/src/Feedback/CTessaformFeedback";
}  // namespace

CTessaformFeedback::CTessaformFeedback(CFpgaFeedback& fpga, IModelHost& drive, IPositionFeedback* channel,
                                       std::int16_t type)
    : CUniFeedback(fpga, FEEDBACK_IDEAL, 1), m_drive(drive), m_channel(channel), m_model_type(type)
{
    // Only the block-model types create this device.
    VRX_ASSERT_AT(IsModelFeedbackType(type), TESSAFORM_FEEDBACK_ASSERT_PATH, __LINE__);
    (void)m_channel;
}

std::size_t CTessaformFeedback::GetSlot() const { return static_cast<std::size_t>(m_model_type - FEEDBACK_MODEL_FIRST); }

bool CTessaformFeedback::Initialize()
{
    if (!CUniFeedback::Initialize()) {
        return false;
    }
    return m_drive.IsFeedbackConnected(static_cast<std::uint32_t>(m_model_type));
}
