// The one request the safety module raises in its cyclic data (read or write
// a drive parameter, a brake test request, the STO pulse counters) while the
// drive answers it in every frame. Used on the thread that runs the link.
#pragma once

#include <cstdint>

#include "Safety/CRequest.h"

namespace Safety {

// The commands of a brake test block (request 7). The drive sends the start
// and the abort; the module asks to prepare a brake, to test it (the drive
// applies the test torque), reports it tested, ends the test torque, reports
// a brake done, or aborts with an error.
namespace BrakeTestCommand {
inline constexpr std::uint8_t START = 1;
inline constexpr std::uint8_t PREPARE = 2;
inline constexpr std::uint8_t TEST_BRAKE = 3;
inline constexpr std::uint8_t TESTED = 4;
inline constexpr std::uint8_t END_TORQUE = 5;
inline constexpr std::uint8_t BRAKE_DONE = 6;
inline constexpr std::uint8_t ABORT = 0xFF;
}  // namespace BrakeTestCommand

namespace Cyclic::Req::Brake::Test {
// A brake test request of the module, or the result of a brake test command
// of the drive, as the cyclic handler's notifiers hand it to observers.
struct Data
{
    std::uint8_t command = 0;
    // Axis number, starting at 1.
    std::uint16_t axis = 1;
    std::uint8_t value = 0;
    std::uint8_t flag = 0;
    std::uint8_t mapped_value = 0;
    std::uint8_t result = 0;
};
}  // namespace Cyclic::Req::Brake::Test

class CCyclicRequestFromSmm final : public CRequest
{
public:
    static constexpr std::uint8_t KIND_READ = 1;
    static constexpr std::uint8_t KIND_WRITE = 2;
    static constexpr std::uint8_t KIND_BRAKE_TEST = 7;
    static constexpr std::uint8_t KIND_STO_PULSES = 8;

    CCyclicRequestFromSmm() { CCyclicRequestFromSmm::Reset(false); }

    void Reset(bool silent) override
    {
        CRequest::Reset(silent);
        pending = false;
        kind = 0;
        parameter_id = 0;
        brake_test = Cyclic::Req::Brake::Test::Data{};
    }
    // An answer code is due: the request stays pending until the module
    // takes it back.
    void Complete(std::uint8_t answer) override
    {
        CRequest::Complete(answer);
        pending = true;
    }
    bool IsPending() const override { return pending; }

    bool pending = false;
    std::uint8_t kind = 0;
    std::uint16_t parameter_id = 0;
    Cyclic::Req::Brake::Test::Data brake_test;
};

}  // namespace Safety
