// The handler of the cyclic channel (0xC4) of the safety link: it builds the
// drive's cyclic payload (process data, the drive's open request, the answer
// to the module's open request) and takes the module's payload apart into
// the card's cyclic data image. It carries one drive request at a time.
// Waiting for the module's answer to a request with an answer buffer joins
// with the safety thread; until then such a request times out at once.
#pragma once

#include <array>
#include <cstdint>

#include "Safety/CDataHandler.h"

namespace Safety {

class CDriveParameters;

// What the drive sends the module in its process data.
struct SafetyDriveValues
{
    std::int32_t position[2] = {0, 0};
    std::int32_t current[2] = {0, 0};
    std::uint8_t input_bits = 0;
    std::uint8_t input_pin = 0;
};

class CCyclicDataHandler : public CDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CCyclicDataHandler";
    static constexpr std::size_t CYCLIC_DATA_SIZE = 34;
    static constexpr std::uint8_t DRIVE_PROCESS_DATA_LENGTH = 18;
    static constexpr std::uint8_t MODULE_PROCESS_DATA_LENGTH = 33;
    static constexpr std::uint8_t MIN_PAYLOAD = 3;
    static constexpr std::uint8_t MAX_PAYLOAD = 153;
    static constexpr std::uint8_t REQUEST_READ = 1;
    static constexpr std::uint8_t REQUEST_WRITE = 2;
    static constexpr std::uint8_t REQUEST_REBOOT = 15;
    static constexpr std::uint8_t ANSWER_VALUE = 19;
    static constexpr std::uint8_t ANSWER_ERROR = 21;
    static constexpr std::uint8_t ANSWER_DONE = 26;
    static constexpr std::uint16_t STATUS_LINK_STATE = 52;
    static constexpr std::uint16_t STATUS_TIMEOUT = 125;
    static constexpr std::uint16_t STATUS_BUSY = 19;
    static constexpr std::size_t MAX_REQUEST = 64;

    using CyclicData = std::array<std::uint8_t, CYCLIC_DATA_SIZE>;

    CCyclicDataHandler(CDriveParameters& drive_parameters, CyclicData& cyclic_data, const SafetyDriveValues& values);

    // A request to the module (its bytes from the request code on); with an
    // answer buffer the caller wants the module's answer. Runs on the thread
    // of the keyword or card operation that asks.
    virtual std::uint16_t Request(const std::uint8_t* data, std::uint8_t length, std::uint8_t* answer,
                                  std::uint8_t answer_length);

    std::uint8_t ReceivePayload(const std::uint8_t* payload, std::uint8_t length) override;
    std::uint8_t FillPayload(std::uint8_t* buffer, std::size_t capacity, std::uint8_t& length) override;
    void Reset(std::uint8_t value) override;
    bool IsRequestPending() const override { return m_request_length != 0; }

private:
    // Appends the answer block to the module's open request.
    std::uint8_t AppendModuleAnswer(std::uint8_t* buffer, std::uint8_t position);

    CDriveParameters& m_drive_parameters;
    CyclicData& m_cyclic_data;
    const SafetyDriveValues& m_values;
    std::array<std::uint8_t, MAX_REQUEST> m_request{};
    std::uint8_t m_request_length = 0;
    std::array<std::uint8_t, MAX_REQUEST> m_module_request{};
    std::uint8_t m_module_request_length = 0;
};

}  // namespace Safety
