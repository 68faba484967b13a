// A device on the FPGA's universal feedback interface. It drives the
// channel's FPGA feedback module through numbered commands: data and command
// registers, a bounded poll of the busy bit, error bits in the status
// register and a response in the data window. Every configuration of the
// module happens inside setup mode.
#pragma once

#include <cstdint>
#include <functional>

#include "Feedback/CFeedback.h"
#include "Feedback/CFeedbackParameterObserver.h"
#include "Log.h"

class CFpgaFeedback;

class CUniFeedback : public CFeedback
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Feedback/CUniFeedback";
    // Registers of the feedback module.
    static constexpr std::uint32_t REG_STATUS = 24;
    static constexpr std::uint32_t REG_COMMAND = 36;
    static constexpr std::uint32_t REG_DATA = 40;
    static constexpr std::uint32_t REG_OFFSET_CALIBRATION = 64;
    static constexpr std::uint32_t REG_GAIN_CALIBRATION = 68;
    static constexpr std::uint32_t REG_PHASE_CALIBRATION = 72;
    static constexpr std::uint32_t REG_CALIBRATION_BANDWIDTH = 116;
    static constexpr std::uint32_t STATUS_BUSY = 0x1;
    static constexpr std::uint32_t STATUS_ERRORS = 0x3C;

    // Commands and their busy-test counts.
    static constexpr std::uint32_t CMD_READ_MEMORY = 2;
    static constexpr std::uint32_t CMD_SET_TYPE = 6;
    static constexpr std::uint32_t CMD_CALIBRATION_THRESHOLD = 11;
    static constexpr std::uint32_t CMD_TRACKING_CALIBRATION = 18;
    static constexpr std::uint32_t CMD_SETUP_MODE = 45;
    static constexpr std::uint32_t CMD_POSITION_BITS = 7;
    static constexpr std::uint32_t CMD_RESOLUTION = 14;
    static constexpr std::uint32_t CMD_INCREMENTAL_RESOLUTION = 43;
    static constexpr std::uint32_t CMD_RESOLUTION_FORMAT = 47;
    static constexpr std::uint32_t TIMEOUT_SET_TYPE = 1600;
    static constexpr std::uint32_t TIMEOUT_DEFAULT = 1000;
    static constexpr std::uint32_t TIMEOUT_SHORT = 1;

    CUniFeedback(CFpgaFeedback& fpga, std::int16_t type, std::uint8_t resolution_format = 1);

    // Setup mode, the type command, leaving setup mode; true when all passed.
    // A failure after entering setup mode still leaves it.
    bool Initialize() override;
    EStatus ExecuteFpgaCommand(std::uint32_t command, std::uint32_t data, std::uint16_t length, std::uint8_t* buffer,
                               std::uint32_t timeout) override;
    EStatus SetTrackingCalibration(bool on) override;
    EStatus SetCalibrationThreshold(std::uint16_t value, std::uint16_t second) override;
    std::uint16_t GetSineGainCalibration() override;
    std::uint16_t GetCosineGainCalibration() override;
    std::uint16_t GetCosineOffsetCalibration() override;
    std::uint16_t GetSineOffsetCalibration() override;
    std::uint16_t GetPhaseOffsetCalibration() override;

    virtual EStatus SetResolution() { return STATUS_SUCCESS; }
    virtual EStatus EnterSetupMode();
    virtual EStatus ExitSetupMode();

    std::int16_t GetType() const { return m_type; }
    std::uint8_t GetResolutionFormat() const { return m_resolution_format; }
    void SetResolutionFormat(std::uint8_t format) { m_resolution_format = format; }

protected:
    // How a device that follows the channel's user parameters begins its
    // initialisation; the devices differ only in these.
    struct SObservedSetup
    {
        const char* log_path;
        // An observer this device registered before is kept; otherwise a
        // second initialisation fails at the registration.
        bool keep_observer;
        // Logged when no observer can be registered; null: nothing is logged.
        const char* observer_failure_text;
        Log::ELevel observer_failure_level;
        std::uint32_t type_timeout;
        // Logged with the status when the type command fails.
        Log::ELevel type_failure_level;
        const char* type_failure_text;
    };

    // Registers the observer of the user parameters, enters setup mode, sends
    // the type command, runs the device's own `configure` steps and leaves
    // setup mode; false at the first failure.
    bool InitializeObserved(CFeedbackParameterObserver& observer, const SObservedSetup& setup,
                            const std::function<EStatus()>& configure);

    CFpgaFeedback& Fpga() { return m_fpga; }
    // Command 47 with the resolution-format flag (its result is not used),
    // then `command` with the value as that flag says: unchanged with 1,
    // shifted left by 8 bits with 0.
    EStatus SendResolution(std::uint32_t command, std::uint32_t value, std::uint32_t timeout);
    // Command 7 with multi-turn << 8 | single-turn bits, timeout 1.
    EStatus SendPositionBits(std::uint8_t multiturn, std::uint8_t singleturn);
    // Setup mode, `SetResolution`, leaving setup mode; failures are not
    // reported (the next change or identification tries again).
    void ResendResolution();
    // Ends an initialisation begun in setup mode: leaves setup mode when the
    // steps passed (a failed step leaves the module as it was); true only
    // when the steps and the leaving passed.
    bool FinishSetup(EStatus status);
    // Half of a register (upper or lower 16 bits); a failing read gives its status.
    std::uint16_t ReadRegisterHalf(std::uint32_t offset, bool upper);

private:
    // The first test and at most `timeout` more until the busy bit is clear.
    EStatus WaitReady(std::uint32_t timeout);

    CFpgaFeedback& m_fpga;
    std::int16_t m_type;
    std::uint8_t m_resolution_format;
};
