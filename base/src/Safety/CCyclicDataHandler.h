// The handler of the cyclic channel (0xC4) of the safety link. Every frame
// carries, both ways, three length-prefixed blocks: the sender's cyclic data,
// its current request and its answer to the peer's request. The handler
// serialises the drive's cyclic record, carries the drive's short requests
// (parameter read and write, brake and brake test commands, reboot), stores
// the module's block in the card's CCyclicData and answers the request the
// module raises (drive parameter read and write, brake test, STO pulses).
#pragma once

#include <cstdint>

#include "CNotifier.h"
#include "EStatus.h"
#include "Safety/CCyclicData.h"
#include "Safety/CCyclicRequestFromSmm.h"
#include "Safety/CDataHandler.h"

class CCommandList;

namespace Safety {

class CDriveParameters;

// The drive's cyclic record, filled by the card before each cycle.
struct SafetyDriveValues
{
    // Value A of axis 1 and 2: the position within one turn.
    std::int32_t position[2] = {0, 0};
    // Value B of axis 1 and 2.
    std::int32_t current[2] = {0, 0};
    // Status bytes 1 and 2.
    std::uint8_t input_bits = 0;
    std::uint8_t input_pin = 0;
};

class CCyclicDataHandler : public CDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CCyclicDataHandler";
    static constexpr const char* CLASS_NAME = "CCyclicDataHandler";
    static constexpr Timing TIMING = {30, 20, 10};
    static constexpr std::uint8_t DRIVE_BLOCK_LENGTH = 18;
    static constexpr std::uint8_t MODULE_BLOCK_LENGTH = 33;
    static constexpr std::uint8_t MIN_PAYLOAD = 3;
    static constexpr std::uint8_t MAX_PAYLOAD = 153;
    // Longest drive request the channel carries.
    static constexpr std::uint8_t MAX_REQUEST = 64;
    // Request codes.
    static constexpr std::uint8_t REQUEST_BRAKE = 5;
    static constexpr std::uint8_t REQUEST_BRAKE_TEST = 7;
    static constexpr std::uint8_t REQUEST_STO_PULSES = 8;
    // Answer block codes.
    static constexpr std::uint8_t ANSWER_VALUE = 0x13;
    static constexpr std::uint8_t ANSWER_REFUSED = 0x15;
    static constexpr std::uint8_t ANSWER_DONE = 0x1A;
    static constexpr std::uint8_t ANSWER_BUSY = 0x20;
    // Module answer codes the drive gives.
    static constexpr std::uint8_t CODE_INVALID_DATA = 2;
    static constexpr std::uint8_t CODE_READ_ONLY = 3;
    static constexpr std::uint8_t CODE_LENGTH_MISMATCH = 6;
    static constexpr std::uint8_t CODE_BUFFER_OVERFLOW = 20;
    static constexpr std::uint8_t CODE_INVALID_REQUEST = 41;

    using BrakeTestData = Cyclic::Req::Brake::Test::Data;
    using BrakeTestNotifier = CNotifier<BrakeTestData&, 1>;

    // `list` serves the STO pulse counters (none: both read 0);
    // `wait_timeout_ms` replaces the 20 ms wait (tests).
    CCyclicDataHandler(CDriveParameters& drive_parameters, CCyclicData& cyclic_data, const SafetyDriveValues& values,
                       CCommandList* list = nullptr, std::uint32_t wait_timeout_ms = TIMING.wait_timeout_ms);

    int ReceiveFrame(const std::uint8_t* payload, std::uint8_t length) override;
    int BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length) override;
    void OnCycle() override { CountDown(); }
    void Reset(bool silent) override;

    // Request 15; only in link state 2 or 3 (else 52). Runs on the caller's thread.
    EStatus RequestReboot();
    // Request 5 for an axis (1 or 2); only in link state 2 or 3 (else 52).
    EStatus RequestBrakeCommand(std::uint16_t axis, std::uint8_t command);
    // Whether a value of the type code fits `length` bytes on the channel.
    static bool IsValidParameterSize(std::uint32_t type, std::uint8_t length);

    // Observers run on the link's thread. The first hears the module's brake
    // test requests (a non-zero result becomes the answer code), the second
    // the results of the drive's brake test commands.
    BrakeTestNotifier& GetBrakeTestRequestNotifier() { return m_brake_test_request_notifier; }
    BrakeTestNotifier& GetBrakeTestResultNotifier() { return m_brake_test_result_notifier; }
    const CCyclicRequestFromSmm& GetModuleRequest() const { return m_module_request; }

private:
    void HandleModuleRequest(const std::uint8_t* block, std::uint8_t length);
    void HandleBrakeTestRequest(const std::uint8_t* block, std::uint8_t length);
    void HandleAnswer(const std::uint8_t* block, std::uint8_t length);
    void NotifyResult(const CRequestFromDrive& request, std::uint8_t code);
    // Appends block 3; returns the new position.
    std::uint8_t AppendModuleAnswer(std::uint8_t* payload, std::uint8_t position, std::uint8_t max_length);
    std::uint16_t ReadStoPulseCounter(std::uint16_t instance) const;
    void Refuse(std::uint8_t code);

    CDriveParameters& m_drive_parameters;
    CCyclicData& m_cyclic_data;
    const SafetyDriveValues& m_values;
    CCommandList* m_command_list;
    CCyclicRequestFromSmm m_module_request;
    BrakeTestNotifier m_brake_test_request_notifier;
    BrakeTestNotifier m_brake_test_result_notifier;
};

}  // namespace Safety
