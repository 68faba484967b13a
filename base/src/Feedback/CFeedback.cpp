#include "Feedback/CFeedback.h"

#include "CCharBuf.h"

namespace {
constexpr const char* NO_MOTOR_MEMORY = "No motor memory available\r\n";
}  // namespace

CFeedback::CFeedback() : m_motor_data_file(std::make_unique<CMotorDataFileNone>()) {}

CFeedback::~CFeedback() = default;

EStatus CFeedback::ExecuteFpgaCommand(std::uint32_t /*command*/, std::uint32_t /*data*/, std::uint16_t /*length*/,
                                      std::uint8_t* /*buffer*/, std::uint32_t /*timeout*/)
{
    return CmdStatus::InvalidData;
}

EStatus CFeedback::PrintMotorMemory(CCharBuf& out)
{
    out << NO_MOTOR_MEMORY;
    return STATUS_SUCCESS;
}
