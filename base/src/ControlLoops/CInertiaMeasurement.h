// The inertia measurement of one axis: the axis's Bode excitation sweeps a
// chirp from 0.1 Hz to 1 kHz over 2 s while a private recorder captures the
// Bode current command and the open-loop velocity; the velocity/current
// response from Welch spectra is fitted with a 1/w slope and a biquad by grid
// search, and the total inertia follows from the fitted plant gain and the
// motor's torque constant. The load inertia goes to AXIS#.LOAD.INERTIA.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <vector>

#include "CCommand.h"
#include "CRecorder.h"
#include "EStatus.h"
#include "EnumDescription.h"

class CAxisCommandData;
class CBodePlot;
class CCharBuf;
class CCommandList;
class CMotorParameters;
class IAxis;

namespace ControlLoops {

class CInertiaMeasurement
{
public:
    using Complex = std::complex<double>;

    static constexpr const char* SOURCE_PATH = "base/src/ControlLoops/CInertiaMeasurement";
    static constexpr std::size_t BINS = 128;
    static constexpr std::size_t FFT_SIZE = 2048;
    static constexpr std::size_t INPUT_POINTS = 32000;
    static constexpr std::uint32_t WORKING_SIZE = 32768;
    static constexpr std::uint32_t INPUT_SIZE = 512000;
    static constexpr std::uint32_t RECORDER_BUFFER_SIZE = 192000;

    enum MeasurementState : std::int8_t
    {
        ErrorBadData = -2,
        Error = -1,
        Idle = 0,
        Measuring = 1,
        Processing = 2,
        Done = 3,
        DoneMaxInertia = 4,
    };
    static const EnumDescription STATE_DESCRIPTION;

    // An antiresonance (antinode) and the resonance above it (node), in Hz.
    struct SResonancePair
    {
        double node = 0.0;
        double antinode = 0.0;
    };
    struct SResonances
    {
        std::uint16_t count = 0;
        double valid_start = 0.0;
        std::vector<SResonancePair> pairs;
    };
    struct SFitResult
    {
        std::array<double, BINS> frequency{};
        std::array<double, BINS> gain{};
        std::array<double, BINS> phase{};
        double gain_start = 0.0;
        double gain_end = 0.0;
        double gain_step = 0.0;
        double best_plant_gain = 0.0;
        double filter_gain = 0.0;
        double numerator_frequency = 0.0;
        double denominator_frequency = 0.0;
        double solution_error = 0.0;
        double load_inertia = 0.0;
        double load_ratio = 0.0;
        double motor_inertia = 0.0;
        double torque_constant = 0.0;
        std::uint16_t iterations = 0;
    };

    CInertiaMeasurement(IAxis& axis, std::pmr::memory_resource& memory);
    ~CInertiaMeasurement();
    CInertiaMeasurement(const CInertiaMeasurement&) = delete;
    CInertiaMeasurement& operator=(const CInertiaMeasurement&) = delete;

    // The axis's Bode object and motor parameters, and the check of its
    // motion protection that runs before a measurement starts. Set by the
    // axis constructor.
    void Connect(CBodePlot* bode, CMotorParameters* motor, std::function<EStatus(std::uint16_t)> motion_protection);

    // The recorder's keywords (prefix AXIS#.INERTIA, not listed; a channel
    // bound by numeric address asks `users` for the session's role) and the
    // six AXIS#.INERTIA.* keywords. Runs at start-up.
    void RegisterCommands(CCommandList& list, CAxisCommandData& data, UserMgmt::CDriveUserManager* users);
    EStatus ConfigureRecorder();
    // AXIS#.INERTIA.MEASURE. Runs on the keyword thread.
    EStatus Start();
    EStatus IsMeasuring() const { return m_state == Measuring || m_state == Processing ? CmdStatus::Measuring : 0; }
    // Evaluates a finished recording (state 2 only). Runs in the context
    // that reports the recording complete.
    void Process();
    void ClearResults();
    void ReleaseBuffers();
    void FitModel(double df);
    void ComputeInertia();
    EStatus PrintRetrieveFft(CCharBuf& out) const;

    MeasurementState GetState() const { return m_state; }
    CRecorder& GetRecorder() { return m_recorder; }
    SFitResult& FitResult() { return m_fit; }
    const SResonances& Resonances() const { return m_resonances; }
    std::array<Complex, BINS>& Response() { return m_response; }
    bool IsRecorderConfigured() const { return m_recorder_configured; }

private:
    enum class SearchKind
    {
        Coarse,
        Fine
    };
    double FitError(double gain, double t, double u, double f_end, double& cutoff) const;
    void Search(SearchKind kind, double start, double end, double step);
    void DetectResonances();
    template <typename T>
    T* Allocate(std::size_t bytes);

    std::uint16_t m_axis_id;
    IAxis& m_axis;
    CBodePlot* m_bode = nullptr;
    CMotorParameters* m_motor = nullptr;
    std::function<EStatus(std::uint16_t)> m_motion_protection;
    std::uint32_t m_chirp_start = 100;
    std::uint32_t m_chirp_end = 1000000;
    std::uint32_t m_chirp_time = 2000;
    CRecorder m_recorder;
    CCommandList* m_command_list = nullptr;
    bool m_recorder_configured = false;
    MeasurementState m_state = Idle;
    std::uint32_t m_working_size = WORKING_SIZE;
    Complex* m_working = nullptr;
    std::uint32_t m_input_size = INPUT_SIZE;
    Complex* m_current = nullptr;
    Complex* m_velocity = nullptr;
    std::array<Complex, BINS> m_response{};
    SResonances m_resonances;
    std::array<double, BINS> m_frequency{};
    std::array<double, BINS> m_gain{};
    std::array<double, BINS> m_phase{};
    SFitResult m_fit;
    double m_mismatch_maximum = 500.0;
    double m_error_maximum = 150.0;
    std::pmr::memory_resource& m_memory;
};

// AXIS#.INERTIA.RETRIEVEFFT: the measured and fitted curves and the results
// as CSV text.
class RetrieveFFTCommand : public CCommand
{
public:
    RetrieveFFTCommand(std::uint16_t instance, CInertiaMeasurement& measurement);
    EStatus Execute(CCommandRequest& request) override;

private:
    CInertiaMeasurement& m_measurement;
};

}  // namespace ControlLoops
