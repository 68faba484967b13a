#include "Feedback/CUniFeedbackNone.h"

#include "Log.h"

static_assert(sizeof(CUniFeedbackNone) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* LOG_SET_NONE_FAILED = "Failed setting FB type to None (%d)";
}  // namespace

bool CUniFeedbackNone::Initialize()
{
    const EStatus status = ExecuteFpgaCommand(CMD_SET_TYPE, FEEDBACK_NO_ENCODER, 0, nullptr, TIMEOUT_SET_TYPE);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CUniFeedback::SOURCE_PATH, Log::Thread, Log::Info, LOG_SET_NONE_FAILED, static_cast<int>(status));
        return false;
    }
    return true;
}
