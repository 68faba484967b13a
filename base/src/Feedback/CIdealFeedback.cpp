#include "Feedback/CIdealFeedback.h"

#include "CIdealMotorDataFile.h"
#include "Feedback/FeedbackType.h"

static_assert(sizeof(CIdealFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

CIdealFeedback::CIdealFeedback(CFpgaFeedback& fpga, const std::uint32_t& simulated_hardware_bits)
    : CMemoryFeedback(fpga, FEEDBACK_IDEAL)
{
    SetMotorDataFile(std::make_unique<CIdealMotorDataFile>(simulated_hardware_bits));
}
