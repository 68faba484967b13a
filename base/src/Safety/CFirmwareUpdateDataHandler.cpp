#include "Safety/CFirmwareUpdateDataHandler.h"

#include <cstring>

#include "CProgressNotifier.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "Safety/CDataLinkLayer.h"

namespace Safety {

namespace {

constexpr std::uint8_t FIRMWARE_UPDATE_DATA_HANDLER_REFUSED = 0x80;
constexpr std::uint8_t NAMES_COMMAND = 0x60;
constexpr std::uint8_t COMMAND_MASK = 0x0F;
constexpr std::size_t VERIFY_LENGTH = 1 + CSimulatedModuleParameters::USER_SIZE +
                                      CSimulatedModuleParameters::PASSWORD_SIZE + 4;

}  // namespace

CFirmwareUpdateDataHandler::CFirmwareUpdateDataHandler(CVerifyFirmwareInformation& information,
                                                       std::uint32_t wait_timeout_ms)
    : CSmmFileDataHandler(CLASS_NAME, Timing{TIMING.lock_timeout_ms, wait_timeout_ms, TIMING.timeout_cycles}, 1),
      m_information(information)
{
}

void CFirmwareUpdateDataHandler::OnCycle()
{
    if (GetLinkState() != CDataLinkLayer::FirmwareUpdate) {
        ResetQueue(false);
    }
}

void CFirmwareUpdateDataHandler::Reset(bool /*silent*/)
{
    ResetQueue(false);
}

int CFirmwareUpdateDataHandler::BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length,
                                                   std::uint8_t& length)
{
    return TransmitServedRequest(payload, max_length, length);
}

int CFirmwareUpdateDataHandler::ReceiveFrame(const std::uint8_t* payload, std::uint8_t length)
{
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    if (payload == nullptr || length == 0 || !request.IsPending() ||
        request.finished.load(std::memory_order_relaxed) != 0) {
        ++m_diagnostics_reject_response;
        return RECEIVE_ACCEPTED;
    }
    const std::uint8_t header = payload[0];
    const std::uint8_t command = request.Bytes()[0];
    if ((header & FIRMWARE_UPDATE_DATA_HANDLER_REFUSED) != 0) {
        request.Complete(length == 2 && (header & COMMAND_MASK) == command ? payload[1]
                                                                           : CRequestFromDrive::CODE_BAD_ANSWER);
    } else if ((header & NAMES_COMMAND) != 0 && (header & COMMAND_MASK) != command) {
        // An acknowledge of another command: the request stays open.
        return RECEIVE_ACCEPTED;
    }
    EndServedRequest(request);
    return RECEIVE_ACCEPTED;
}

EStatus CFirmwareUpdateDataHandler::StartTransfer()
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Starting SMM Firmware Download");
    m_information.StopTimer();
    if (!m_information.IsReady()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Firmware verification information is not present or not ready to be used");
        return CmdStatus::AccessDenied;
    }
    m_information.state = CVerifyFirmwareInformation::IN_USE;
    const std::uint8_t start = COMMAND_START;
    EStatus status = CreateRequest(&start, 1, nullptr, 0, nullptr, false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint8_t verify[VERIFY_LENGTH] = {COMMAND_VERIFY};
    std::memcpy(verify + 1, m_information.user_name.data(), CSimulatedModuleParameters::USER_SIZE);
    std::memcpy(verify + 1 + CSimulatedModuleParameters::USER_SIZE, m_information.password.data(),
                CSimulatedModuleParameters::PASSWORD_SIZE);
    WriteU32(verify + VERIFY_LENGTH - 4, m_information.checksum);
    status = CreateRequest(verify, sizeof(verify), nullptr, 0, nullptr, false);
    std::memset(verify, 0, sizeof(verify));
    return status;
}

EStatus CFirmwareUpdateDataHandler::SendBlocks(CProgressNotifier* progress)
{
    std::uint32_t offset = 0;
    while (offset < m_file_size) {
        const int read = ReadBytes(m_block.data() + 5, BLOCK_DATA);
        if (read <= 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed reading firmware update file");
            break;
        }
        m_block[0] = COMMAND_BLOCK;
        WriteU32(m_block.data() + 1, offset);
        const EStatus status =
            CreateRequest(m_block.data(), static_cast<std::uint8_t>(read + 5), nullptr, 0, nullptr, false);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed sending transmit software block command - %d",
                    static_cast<int>(status));
            break;
        }
        offset += static_cast<std::uint32_t>(read);
        if (progress != nullptr) {
            progress->AddProgress(static_cast<double>(read));
        }
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "SMM Downloaded binary size: %d", static_cast<int>(m_file_size));
    // The module judges the download as a whole.
    const std::uint8_t end = COMMAND_END;
    return CreateRequest(&end, 1, nullptr, 0, nullptr, false);
}

}  // namespace Safety
