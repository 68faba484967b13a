#include "Feedback/CMemoryFeedback.h"

#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CMotorDataFile.h"
#include "Log.h"

namespace {
constexpr const char* MEMORY_FEEDBACK_ASSERT_PATH = "base/src/Feedback/CMemoryFeedback";
}  // namespace

CMemoryFeedback::CMemoryFeedback(CFpgaFeedback& fpga, std::int16_t type)
    : CUniFeedback(fpga, type)
{
    m_image = m_buffer.data();
    SetMotorDataFile(std::make_unique<CMotorDataFile>());
    m_image_length = DEFAULT_IMAGE_LENGTH;
}

void CMemoryFeedback::SetMemorySize(std::uint16_t length)
{
    VRX_ASSERT_AT(length <= IMAGE_CAPACITY, MEMORY_FEEDBACK_ASSERT_PATH, __LINE__);
    m_length = length;
    m_image_length = length;
    std::memset(m_buffer.data(), 0, length);
}

void CMemoryFeedback::LoadMotorMemory()
{
    m_memory_read = 0;
    m_motor_data_valid = 0;
    m_decode_result = 0;
    ConfigureMotorDataLayout();
    if (IsSil2() || IsSil3()) {
        (void)ReadSafetyData();
    }
    if (ReadMotorMemory() != STATUS_SUCCESS) {
        return;
    }
    m_memory_read = 1;
    m_decode_result = MotorDataFile().Decode(m_length, m_image, m_checksum_mode == 1);
    if (m_decode_result == 0) {
        m_motor_data_valid = 1;
    }
    (void)OnMotorMemoryLoaded();
}

EStatus CMemoryFeedback::PrintMotorMemory(CCharBuf& out)
{
    const CCharBuf::CNumberFormatGuard hex(out, CCharBuf::kModeHex);
    out.HexDump(m_image, m_length, true);
    return STATUS_SUCCESS;
}

void CMemoryFeedback::PrintDiagnostics(CCharBuf& out)
{
    out << "Read Motor Memory Error Code: " << m_decode_result << "\r\n";
    out << "Checksum: " << GetMotorDataFile().GetComputedChecksum() << "\r\n";
}

void CMemoryFeedback::PrintIdentity(CCharBuf& out)
{
    out << "Safety: ";
    if (IsSil3()) {
        out << "SIL3\r\n";
    } else if (IsSil2()) {
        out << "SIL2\r\n";
    } else {
        out << "None\r\n";
    }
}

bool CMemoryFeedback::EnterSetupAndSetType(std::uint32_t timeout, const char* log_path, const char* text)
{
    if (EnterSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    const EStatus status = ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), 0, nullptr, timeout);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(log_path, Log::Thread, Log::Info, text, static_cast<int>(status));
        return false;
    }
    return true;
}
