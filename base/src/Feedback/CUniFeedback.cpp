#include "Feedback/CUniFeedback.h"

#include <cstring>

#include "CFpgaFeedback.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"

namespace {
// The log lines below show their source line numbers; clients read them.
constexpr const char* LOG_COMMAND_FAILED =
    "Error FPGA did not complete command successfully (cmd:0x%x data:0x%x status:0x%x)";
constexpr const char* UNI_FEEDBACK_LOG_ENTER_SETUP_FAILED = "Failed to enter setup mode, status = %d";
constexpr const char* UNI_FEEDBACK_LOG_EXIT_SETUP_FAILED = "Failed to exit setup mode, status = %d";
constexpr const char* UNI_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";

constexpr std::uint32_t TRACKING_CALIBRATION_ON = 7;
constexpr double RESOLVER_THRESHOLD_DIVISOR = 0.18626;
constexpr double SINCOS_THRESHOLD_DIVISOR = 1.4901;
}  // namespace

CUniFeedback::CUniFeedback(CFpgaFeedback& fpga, std::int16_t type, std::uint8_t resolution_format)
    : m_fpga(fpga), m_type(type), m_resolution_format(resolution_format)
{
}

EStatus CUniFeedback::WaitReady(std::uint32_t timeout)
{
    bool busy = true;
    for (std::uint64_t test = 0; test <= timeout; ++test) {
        const EStatus status = m_fpga.TestRegisterMask(REG_STATUS, STATUS_BUSY, busy);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (!busy) {
            return STATUS_SUCCESS;
        }
    }
    return CmdStatus::Timeout;
}

EStatus CUniFeedback::ExecuteFpgaCommand(std::uint32_t command, std::uint32_t data, std::uint16_t length,
                                         std::uint8_t* buffer, std::uint32_t timeout)
{
    if (length != 0 && buffer == nullptr) {
        return CmdStatus::InvalidData;
    }
    EStatus status = WaitReady(timeout);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_fpga.WriteRegister32(REG_DATA, data);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_fpga.WriteRegister32(REG_COMMAND, command);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = WaitReady(timeout);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint32_t module_status = 0;
    status = m_fpga.ReadRegister32(REG_STATUS, module_status);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if ((module_status & STATUS_ERRORS) != 0) {
        VRX_LOG(CUniFeedback::SOURCE_PATH, Log::Thread, Log::Warning, LOG_COMMAND_FAILED, command, data, module_status);
        return CmdStatus::UnknownFault;
    }
    // Whole words first, then the leading bytes of the next word; the
    // module's checked reads refuse anything beyond its data window.
    for (std::uint32_t offset = 0; offset < length; offset += 4) {
        std::uint32_t word = 0;
        status = m_fpga.ReadData32(offset, word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const std::uint32_t count = length - offset < 4 ? length - offset : 4;
        std::memcpy(buffer + offset, &word, count);
    }
    return STATUS_SUCCESS;
}

EStatus CUniFeedback::EnterSetupMode()
{
    const EStatus status = ExecuteFpgaCommand(CMD_SETUP_MODE, 1, 0, nullptr, TIMEOUT_DEFAULT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CUniFeedback::SOURCE_PATH, Log::Thread, Log::Warning, UNI_FEEDBACK_LOG_ENTER_SETUP_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CUniFeedback::ExitSetupMode()
{
    const EStatus status = ExecuteFpgaCommand(CMD_SETUP_MODE, 0, 0, nullptr, TIMEOUT_DEFAULT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CUniFeedback::SOURCE_PATH, Log::Thread, Log::Warning, UNI_FEEDBACK_LOG_EXIT_SETUP_FAILED, static_cast<int>(status));
    }
    return status;
}

bool CUniFeedback::Initialize()
{
    if (EnterSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    const EStatus status =
        ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(m_type), 0, nullptr, TIMEOUT_SET_TYPE);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CUniFeedback::SOURCE_PATH, Log::Thread, Log::Info, UNI_FEEDBACK_LOG_SET_TYPE_FAILED, static_cast<int>(status));
        return false;
    }
    return ExitSetupMode() == STATUS_SUCCESS;
}

EStatus CUniFeedback::SendResolution(std::uint32_t command, std::uint32_t value, std::uint32_t timeout)
{
    (void)ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, m_resolution_format, 0, nullptr, TIMEOUT_SHORT);
    return ExecuteFpgaCommand(command, m_resolution_format == 0 ? value << 8 : value, 0, nullptr, timeout);
}

EStatus CUniFeedback::SendPositionBits(std::uint8_t multiturn, std::uint8_t singleturn)
{
    const std::uint32_t data = static_cast<std::uint32_t>(multiturn) << 8 | singleturn;
    return ExecuteFpgaCommand(CMD_POSITION_BITS, data, 0, nullptr, TIMEOUT_SHORT);
}

void CUniFeedback::ResendResolution()
{
    (void)EnterSetupMode();
    (void)SetResolution();
    (void)ExitSetupMode();
}

bool CUniFeedback::FinishSetup(EStatus status)
{
    // A failed step leaves the module in setup mode, as that step left it.
    if (status != STATUS_SUCCESS) {
        return false;
    }
    return ExitSetupMode() == STATUS_SUCCESS;
}

EStatus CUniFeedback::SetTrackingCalibration(bool on)
{
    return ExecuteFpgaCommand(CMD_TRACKING_CALIBRATION, on ? TRACKING_CALIBRATION_ON : 0U, 0, nullptr,
                              TIMEOUT_DEFAULT);
}

EStatus CUniFeedback::SetCalibrationThreshold(std::uint16_t value, std::uint16_t /*second*/)
{
    const double divisor = IsResolverType(m_type) ? RESOLVER_THRESHOLD_DIVISOR : SINCOS_THRESHOLD_DIVISOR;
    const auto data = static_cast<std::uint32_t>(static_cast<double>(value) / divisor);
    return ExecuteFpgaCommand(CMD_CALIBRATION_THRESHOLD, data, 0, nullptr, TIMEOUT_DEFAULT);
}

std::uint16_t CUniFeedback::ReadRegisterHalf(std::uint32_t offset, bool upper)
{
    std::uint32_t value = 0;
    const EStatus status = m_fpga.ReadRegister32(offset, value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return static_cast<std::uint16_t>(upper ? value >> 16 : value & 0xFFFFU);
}

std::uint16_t CUniFeedback::GetSineGainCalibration() { return ReadRegisterHalf(REG_GAIN_CALIBRATION, false); }
std::uint16_t CUniFeedback::GetCosineGainCalibration() { return ReadRegisterHalf(REG_GAIN_CALIBRATION, true); }
std::uint16_t CUniFeedback::GetCosineOffsetCalibration() { return ReadRegisterHalf(REG_OFFSET_CALIBRATION, true); }
std::uint16_t CUniFeedback::GetSineOffsetCalibration() { return ReadRegisterHalf(REG_OFFSET_CALIBRATION, false); }
std::uint16_t CUniFeedback::GetPhaseOffsetCalibration() { return ReadRegisterHalf(REG_PHASE_CALIBRATION, false); }

bool CUniFeedback::InitializeObserved(CFeedbackParameterObserver& observer, const SObservedSetup& setup,
                                      const std::function<EStatus()>& configure)
{
    if (!(setup.keep_observer && observer.IsAttached()) && !observer.Attach()) {
        if (setup.observer_failure_text != nullptr) {
            VRX_LOG(setup.log_path, Log::Thread, setup.observer_failure_level, "%s", setup.observer_failure_text);
        }
        return false;
    }
    if (EnterSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    EStatus status =
        ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), 0, nullptr, setup.type_timeout);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(setup.log_path, Log::Thread, setup.type_failure_level, setup.type_failure_text,
                static_cast<int>(status));
    } else {
        status = configure();
    }
    return FinishSetup(status);
}
