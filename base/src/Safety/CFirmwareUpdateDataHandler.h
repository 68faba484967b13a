// The handler of the safety link's firmware channel (0x84): it sends a
// firmware file to the module in blocks of 200 bytes, after presenting the
// verification information the user entered with SAFE.VERIFYFW. The link
// serves this channel only in its firmware-update state.
#pragma once

#include <cstdint>

#include "EStatus.h"
#include "Safety/CSmmFileDataHandler.h"
#include "Safety/CVerifyFirmwareInformation.h"

namespace Safety {

class CFirmwareUpdateDataHandler : public CSmmFileDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CFirmwareUpdateDataHandler";
    static constexpr const char* CLASS_NAME = "CFirmwareUpdateDataHandler";
    static constexpr Timing TIMING = {30, 10000, 10};
    static constexpr std::uint8_t BLOCK_DATA = 200;
    // Commands of the channel.
    static constexpr std::uint8_t COMMAND_START = 1;
    static constexpr std::uint8_t COMMAND_END = 3;
    static constexpr std::uint8_t COMMAND_VERIFY = 7;
    static constexpr std::uint8_t COMMAND_BLOCK = 9;

    // `wait_timeout_ms` replaces the 10 s wait (tests).
    explicit CFirmwareUpdateDataHandler(CVerifyFirmwareInformation& information,
                                        std::uint32_t wait_timeout_ms = TIMING.wait_timeout_ms);

    int ReceiveFrame(const std::uint8_t* payload, std::uint8_t length) override;
    int BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length) override;
    void OnCycle() override;
    void Reset(bool silent) override;

protected:
    EStatus StartTransfer() override;
    EStatus SendBlocks(CProgressNotifier* progress) override;
    void OnTransferEnd() override { m_information.Clear(); }

private:
    CVerifyFirmwareInformation& m_information;
};

}  // namespace Safety
