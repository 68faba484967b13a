#include "CInertiaMeasurement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CBodePlot.h"
#include "CCharBuf.h"
#include "CCheckBlockedStatusFunction.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CConvert.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Fft.h"
#include "IAxis.h"
#include "Log.h"

namespace ControlLoops {
namespace {


constexpr double INERTIA_MEASUREMENT_TWO_PI = 2.0 * std::numbers::pi;
constexpr double RADIANS_PER_SECOND = INERTIA_MEASUREMENT_TWO_PI * CHwInterface::SAMPLE_RATE_HZ;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr int SEGMENT_OVERLAP = 50;

// The model of a numerator frequency t and a denominator frequency u (Hz):
// the gain (dB) and phase (degrees) of the biquad at angular frequency w.
void Model(double w, double t, double u, double& gain, double& phase)
{
    const double p0 = INERTIA_MEASUREMENT_TWO_PI * t / 3.0;
    const double p1 = (INERTIA_MEASUREMENT_TWO_PI * t) * (INERTIA_MEASUREMENT_TWO_PI * t);
    const double p2 = INERTIA_MEASUREMENT_TWO_PI * u / 5.0;
    const double p3 = (INERTIA_MEASUREMENT_TWO_PI * u) * (INERTIA_MEASUREMENT_TWO_PI * u);
    const double w2 = w * w;
    const double w4 = w2 * w2;
    const double d = w4 + (p2 * p2 - 2.0 * p3) * w2 + p3 * p3;
    const double x = -((p0 - p2) * w2 - p0 * p3 + p2 * p1) / d;
    const double y = ((p0 * p2 - p1 - p3) * w2 - w4 + p1 * p3) / (d * w);
    gain = -20.0 * std::log10(std::sqrt(x * x + y * y));
    phase = std::atan2(x, y) * 180.0 / std::numbers::pi;
}

double ModelGain(double w, double t, double u)
{
    double gain = 0.0;
    double phase = 0.0;
    Model(w, t, u, gain, phase);
    return gain;
}

}  // namespace

const EnumDescription CInertiaMeasurement::STATE_DESCRIPTION{"State Description",
                                                              {{-2, "Error - Bad Data"},
                                                               {-1, "Error"},
                                                               {0, "Idle"},
                                                               {1, "Measuring"},
                                                               {2, "Processing"},
                                                               {3, "Done"},
                                                               {4, "Done - Max Inertia Used"}}};

CInertiaMeasurement::CInertiaMeasurement(IAxis& axis, std::pmr::memory_resource& memory)
    : m_axis_id(axis.GetAxisId()), m_axis(axis),
      m_recorder(CCommand::ExpandName("AXIS#.INERTIA", axis.GetAxisId()).c_str(),
                 static_cast<std::uint16_t>(axis.GetAxisId() + 1U), memory, 2, RECORDER_BUFFER_SIZE),
      m_memory(memory)
{
    // Runs where the recording is reported complete.
    m_recorder.AttachDataObserver([this] {
        m_state = Processing;
        Process();
    });
    // The point limit follows the buffer and the channel widths.
    m_recorder.SetFeaturesEnabled(true);
}

CInertiaMeasurement::~CInertiaMeasurement() { ReleaseBuffers(); }

void CInertiaMeasurement::Connect(CBodePlot* bode, CMotorParameters* motor,
                                  std::function<EStatus(std::uint16_t)> motion_protection)
{
    m_bode = bode;
    m_motor = motor;
    m_motion_protection = std::move(motion_protection);
}

void CInertiaMeasurement::RegisterCommands(CCommandList& list, CAxisCommandData& /*data*/,
                                           UserMgmt::CDriveUserManager* users)
{
    m_command_list = &list;
    m_recorder.RegisterCommands(list, users, 0, static_cast<std::uint32_t>(ATT_NOLIST >> 32U));
    const std::uint16_t n = m_axis_id;

    auto* measure = new CActionCommand(182, "AXIS#.INERTIA.MEASURE", n, ATT_NOLIST,
                                       std::make_shared<CSimpleActionCommandDataWithMotionProtection<CInertiaMeasurement>>(
                                           this, [](CInertiaMeasurement* c, std::uint16_t requester) {
                                               const EStatus protection =
                                                   c->m_motion_protection ? c->m_motion_protection(requester) : 0;
                                               return protection != 0 ? protection : c->Start();
                                           }));
    measure->SetCheckBlockedStatusFunction(
        std::make_shared<CCheckBlockedStatusFunctionWithNoArg<CInertiaMeasurement>>(this, [](CInertiaMeasurement* c) { return c->IsMeasuring(); }));
    list.RegisterCommand(measure);

    auto* state = new CReadOnlyCommand<std::int8_t>(
        185, "AXIS#.INERTIA.STATE", n, 0, ATT_NOLIST, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CInertiaMeasurement, std::int8_t>>(
            this, [](CInertiaMeasurement* c) { return static_cast<std::int8_t>(c->m_state); }));
    state->SetEnumDescriptions(&STATE_DESCRIPTION);
    list.RegisterCommand(state);

    list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(
        181, "AXIS#.INERTIA.ITERATIONCOUNT", n, 0, ATT_NOLIST, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CInertiaMeasurement, std::uint16_t>>(this, [](CInertiaMeasurement* c) { return c->m_fit.iterations; })));

    const auto limit = [&list, n](std::uint16_t id, const char* name, double* value, double minimum, double maximum) {
        list.RegisterCommand(new CReadWriteCommand<double>(
            id, name, n, *value, ATT_NOLIST, 0, FieldbusDataType::Real, true, std::make_shared<CGetCmdDataDirect<double>>(value),
            std::make_shared<CSetCmdDataDirect<double>>(value),
            std::make_shared<CCommandLimitsMinMax<double>>(minimum, maximum)));
    };
    limit(183, "AXIS#.INERTIA.MISMATCHMAX", &m_mismatch_maximum, 0.0, 1000.0);
    limit(180, "AXIS#.INERTIA.ERRORMAX", &m_error_maximum, 1.0, 300.0);

    list.RegisterCommand(new RetrieveFFTCommand(n, *this));
    (void)ConfigureRecorder();
}

EStatus CInertiaMeasurement::ConfigureRecorder()
{
    if (m_command_list == nullptr) {
        return STATUS_SUCCESS;
    }
    bool current_set = false;
    const CExpected<CCommand*> current =
        m_command_list->FindCommand(CCommand::ExpandName("AXIS#.BODE.ICMDINTERNAL", m_axis_id));
    if (current.GetStatus() == STATUS_SUCCESS) {
        EStatus status = m_recorder.SetChannel(1, current.Value(), m_axis_id);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        status = m_recorder.SetChannel(m_recorder.GetTriggerChannelNumber(), current.Value(), m_axis_id);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        current_set = true;
    }
    const CExpected<CCommand*> velocity =
        m_command_list->FindCommand(CCommand::ExpandName("AXIS#.VL.OPENLOOPFBINTERNAL", m_axis_id));
    if (velocity.GetStatus() != STATUS_SUCCESS) {
        return velocity.GetStatus();
    }
    const EStatus status = m_recorder.SetChannel(2, velocity.Value(), m_axis_id);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint8_t state = m_recorder.GetState();
    if (current_set && (state == CRecorder::IDLE || state == CRecorder::DONE || state == CRecorder::OFF)) {
        (void)m_recorder.SetGap(1);
        if (m_recorder.GetMaxPoints() >= INPUT_POINTS) {
            (void)m_recorder.SetNumPoints(INPUT_POINTS);
            (void)m_recorder.SetStopType(CRecorder::STOP_WHEN_DONE);
            (void)m_recorder.SetTriggerPosition(0);
            const EStatus trigger = m_recorder.SetTriggerValue(-1.0);
            if (trigger != STATUS_SUCCESS) {
                return trigger;
            }
            (void)m_recorder.SetTriggerSlope(CRecorder::SLOPE_NEGATIVE);
            (void)m_recorder.SetTriggerType(2);
            m_recorder_configured = true;
        }
    }
    return STATUS_SUCCESS;
}

template <typename T>
T* CInertiaMeasurement::Allocate(std::size_t bytes)
{
    try {
        return static_cast<T*>(m_memory.allocate(bytes, 8));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EStatus CInertiaMeasurement::Start()
{
    if (m_state == Measuring || m_state == Processing) {
        return CmdStatus::Measuring;
    }
    if (!m_axis.IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    struct SBuffer
    {
        Complex** buffer;
        std::uint32_t size;
        const char* text;
    };
    for (const SBuffer& entry : {SBuffer{&m_working, m_working_size, "Failed to allocate working fft data"},
                                 SBuffer{&m_current, m_input_size, "Failed to allocate fft input data"},
                                 SBuffer{&m_velocity, m_input_size, "Failed to allocate fft output data"}}) {
        if (*entry.buffer == nullptr) {
            *entry.buffer = Allocate<Complex>(entry.size);
        }
        if (*entry.buffer == nullptr) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", entry.text);
            ReleaseBuffers();
            return CmdStatus::NotEnoughMemory;
        }
    }
    try {
        m_recorder.AllocateBuffer();
    } catch (const std::bad_alloc&) {
        // The recorder's start answers 32 without a buffer.
    }
    m_state = Measuring;
    if (m_bode != nullptr) {
        m_bode->SetChirpStartFrequency(m_chirp_start);
        m_bode->SetChirpEndFrequency(m_chirp_end);
        m_bode->SetChirpTime(m_chirp_time);
        m_bode->SetInjectionPoint(1);
        if (*m_bode->GetCurrentAmplitudeAddress() == 0 && m_motor != nullptr) {
            const auto milliamps = static_cast<std::int32_t>(m_motor->GetContinuousCurrent() >> 2U);
            m_bode->SetCurrentAmplitude(CConvert::ConvertCurrentToInternal(CId(m_axis_id), milliamps));
        }
    }
    EStatus status = ConfigureRecorder();
    if (status == STATUS_SUCCESS) {
        status = m_recorder.Arm();
    }
    if (status != STATUS_SUCCESS) {
        m_state = Idle;
        ReleaseBuffers();
        return status;
    }
    if (m_bode != nullptr) {
        m_bode->SetMode(CBodePlot::ModeChirp);
        m_bode->UpdateChirp();
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Inertia Measurement Started. Axis %d", m_axis_id);
    return STATUS_SUCCESS;
}

void CInertiaMeasurement::ClearResults()
{
    m_response.fill(Complex());
    m_gain.fill(0.0);
    m_phase.fill(0.0);
    if (m_working != nullptr) {
        std::fill_n(m_working, FFT_SIZE, Complex());
    }
    if (m_current != nullptr) {
        std::fill_n(m_current, INPUT_POINTS, Complex());
    }
    if (m_velocity != nullptr) {
        std::fill_n(m_velocity, INPUT_POINTS, Complex());
    }
}

void CInertiaMeasurement::ReleaseBuffers()
{
    for (auto [buffer, size] : {std::pair{&m_working, m_working_size}, std::pair{&m_current, m_input_size},
                                std::pair{&m_velocity, m_input_size}}) {
        if (*buffer != nullptr) {
            m_memory.deallocate(*buffer, size, 8);
            *buffer = nullptr;
        }
    }
    m_recorder.ReleaseBuffer();
}

void CInertiaMeasurement::Process()
{
    if (m_state != Processing) {
        return;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Inertia Recorder Done. Axis %d", m_axis_id);
    if (m_working == nullptr || m_current == nullptr || m_velocity == nullptr) {
        // A completion report without a started measurement.
        m_state = Error;
        ReleaseBuffers();
        return;
    }
    ClearResults();

    // The recording: channel 1 the 16-bit current command, channel 2 the
    // 32-bit velocity, at most as many points as the input buffers hold.
    CRecorder::RecordingInfo info;
    std::uint32_t points = 0;
    if (m_recorder.GetRecordingInfo(info) == STATUS_SUCCESS && info.channels.size() >= 2 && info.points != 0 &&
        CRecorder::SampleWidth(info.channels[0].keyword->GetDataType()) == sizeof(std::int16_t) &&
        CRecorder::SampleWidth(info.channels[1].keyword->GetDataType()) == sizeof(std::int32_t)) {
        points = std::min<std::uint32_t>(info.points, INPUT_POINTS);
    }
    const double amps_per_count = -CConvert::GetDriveData(CId(m_axis_id)).peak_current * 1000.0 /
                                  CHwInterface::CURRENT_COMMAND_FULL_SCALE / 1000.0;
    const double counts_per_radian = 4294967296.0 / RADIANS_PER_SECOND;
    const auto* current = reinterpret_cast<const std::int16_t*>(points != 0 ? info.channels[0].data : nullptr);
    const auto* velocity = reinterpret_cast<const std::int32_t*>(points != 0 ? info.channels[1].data : nullptr);
    for (std::uint32_t i = 0; i < points; ++i) {
        const std::uint32_t index = (info.start + i) % info.points;
        m_current[i] = Complex(current[index] * amps_per_count, 0.0);
        m_velocity[i] = Complex(velocity[index] / counts_per_radian, 0.0);
    }

    // A recording too short for one segment, or none that could be read, has
    // no spectra: the working buffer stays cleared, and the fit of that zero
    // response fails below.
    std::vector<Complex> sxx(FFT_SIZE), sxy(FFT_SIZE);
    const int count = static_cast<int>(points);
    const int n = static_cast<int>(FFT_SIZE);
    if (AutoSpectrum(count, n, SEGMENT_OVERLAP, m_current, sxx.data()) == 0 &&
        CrossSpectrum(count, n, SEGMENT_OVERLAP, m_current, m_velocity, sxy.data()) == 0) {
        TransferFunction(n, sxy.data(), sxx.data(), m_working);
    }
    for (std::size_t i = 0; i < BINS; ++i) {
        m_response[i] = m_working[i + 1];
    }
    ReleaseBuffers();

    const double df = CHwInterface::SAMPLE_RATE_HZ / ((m_recorder.GetGap() + 1.0) * 2.0) / 1024.0;
    FitModel(df);
    if (m_fit.solution_error > m_error_maximum) {
        m_state = ErrorBadData;
        if (m_motor != nullptr) {
            (void)m_motor->SetLoadInertia(0);
        }
        return;
    }
    ComputeInertia();
}

void CInertiaMeasurement::DetectResonances()
{
    m_resonances = SResonances{};
    bool dip = true;
    int n = 0;
    std::size_t c = 0;
    std::size_t c2 = 0;
    std::size_t b = 2;
    while (b < BINS) {
        const double d = m_gain[b] - m_gain[b - 1];
        if (dip) {
            if (d < 0) {
                ++n;
                if (m_resonances.valid_start == 0.0 && m_resonances.count == 0) {
                    m_resonances.valid_start = m_frequency[b];
                }
                if (n >= 3) {
                    c = b;
                }
                n = std::min(n, 3);
            } else if (--n <= 0) {
                n = 0;
                if (c != 0) {
                    ++m_resonances.count;
                    m_resonances.pairs.push_back({0.0, m_frequency[c]});
                    dip = false;
                    b = c + 1;
                    c = 0;
                    continue;
                }
            }
        } else {
            if (d > 0) {
                ++n;
                if (n >= 3) {
                    c2 = b;
                }
                n = std::min(n, 3);
            } else if (--n <= 0) {
                n = 0;
                if (c2 != 0 && m_resonances.count != 0) {
                    m_resonances.pairs.back().node = m_frequency[c2];
                    dip = true;
                    b = c2 + 1;
                    c2 = 0;
                    continue;
                }
            }
        }
        ++b;
    }
}

double CInertiaMeasurement::FitError(double gain, double t, double u, double f_end, double& cutoff) const
{
    double error = 0.0;
    cutoff = 0.0;
    for (std::size_t i = 0; i < BINS && m_frequency[i] <= f_end; ++i) {
        if (std::abs(m_response[i].real()) + std::abs(m_response[i].imag()) < 4.0 && cutoff == 0.0) {
            cutoff = m_frequency[i];
        }
        error += std::abs(gain - ModelGain(INERTIA_MEASUREMENT_TWO_PI * m_frequency[i], t, u) - m_gain[i]) / std::log10(m_frequency[i]);
    }
    return error;
}

void CInertiaMeasurement::Search(SearchKind kind, double start, double end, double step)
{
    const double f_end = m_resonances.count > 0 ? m_resonances.pairs.front().antinode : 600.0;
    double best = std::numeric_limits<double>::max();
    double best_gain = 0.0;
    double best_t = 0.0;
    double best_u = 0.0;
    double cutoff = 0.0;
    for (double g = start; g < end; g += step) {
        ++m_fit.iterations;
        if (kind == SearchKind::Coarse) {
            for (double t = 10.0; t < 1000.0; t *= 1.2) {
                for (double u = 1.1 * t; u < 3000.0; u *= 1.25) {
                    const double error = FitError(g, t, u, f_end, cutoff);
                    if (cutoff * 1.5 > t) {
                        break;
                    }
                    if (error < best) {
                        best = error;
                        best_gain = g;
                        best_t = t;
                        best_u = u;
                    }
                    if (u > 10.0 * t) {
                        break;
                    }
                }
            }
        } else {
            const double error = FitError(g, m_fit.numerator_frequency, m_fit.denominator_frequency, f_end, cutoff);
            if (error < best) {
                best = error;
                best_gain = g;
            }
        }
    }
    if (kind == SearchKind::Coarse) {
        m_fit.numerator_frequency = best_t;
        m_fit.denominator_frequency = best_u;
    }
    m_fit.solution_error = best;
    m_fit.best_plant_gain = best_gain;
}

void CInertiaMeasurement::FitModel(double df)
{
    for (std::size_t i = 0; i < BINS; ++i) {
        m_frequency[i] = static_cast<double>(i + 1) * df;
        m_gain[i] = 20.0 * std::log10(std::abs(m_response[i]));
        m_phase[i] = std::atan2(m_response[i].imag(), m_response[i].real()) * DEGREES_PER_RADIAN;
        if (m_phase[i] > 0.0) {
            m_phase[i] -= 360.0;
        }
    }
    DetectResonances();
    m_fit.iterations = 0;
    const double g0 = m_gain[0] + 20.0 * std::log10(INERTIA_MEASUREMENT_TWO_PI * m_frequency[0]);
    m_fit.gain_start = g0;
    m_fit.gain_end = g0 + 45.0;
    m_fit.gain_step = 2.0;
    Search(SearchKind::Coarse, g0, g0 + 45.0, 2.0);
    const double coarse = m_fit.best_plant_gain;
    m_fit.gain_start = coarse - 1.5;
    m_fit.gain_end = coarse + 1.5;
    m_fit.gain_step = 0.1;
    Search(SearchKind::Fine, coarse - 1.5, coarse + 1.5, 0.1);
    m_fit.filter_gain = ModelGain(1.0, m_fit.numerator_frequency, m_fit.denominator_frequency);
    for (std::size_t i = 0; i < BINS; ++i) {
        double gain = 0.0;
        double phase = 0.0;
        Model(INERTIA_MEASUREMENT_TWO_PI * m_frequency[i], m_fit.numerator_frequency, m_fit.denominator_frequency, gain, phase);
        m_fit.frequency[i] = m_frequency[i];
        m_fit.gain[i] = m_fit.best_plant_gain - gain;
        m_fit.phase[i] = phase > 0.0 ? phase - 360.0 : phase;
    }
}

void CInertiaMeasurement::ComputeInertia()
{
    const std::uint32_t kt = m_motor != nullptr ? m_motor->GetKt() : 0;
    const std::uint32_t inertia = m_motor != nullptr ? m_motor->GetInertia() : 0;
    // A motor inertia of 0 makes the ratio infinite (or undefined when the
    // load is 0 too): the cap below then gives a load of 0.
    const double torque_constant = kt / 1000.0;
    const double motor_inertia = inertia / 1e7;
    m_fit.torque_constant = torque_constant;
    m_fit.motor_inertia = motor_inertia;
    const double total = torque_constant / std::pow(10.0, (m_fit.best_plant_gain - m_fit.filter_gain) / 20.0);
    double load = total - motor_inertia;
    const double ratio = load / motor_inertia;
    m_state = Done;
    if (ratio > m_mismatch_maximum) {
        load = m_mismatch_maximum * motor_inertia;
        m_state = DoneMaxInertia;
    }
    m_fit.load_inertia = load;
    m_fit.load_ratio = ratio;
    const double counts = load * 1000.0 * 10000.0;
    if (std::isfinite(counts) && std::abs(counts) < 9.2e18) {
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(counts)));
        if (low <= 1000000000U) {
            (void)m_motor->SetLoadInertia(low);
        }
    }
}

EStatus CInertiaMeasurement::PrintRetrieveFft(CCharBuf& out) const
{
    out << "Frequency (Hz),Gain (dB),Phase (deg),Real,Imaginary(j),Biq Gain(dB)\r\n";
    for (std::size_t i = 0; i < BINS; ++i) {
        out << m_frequency[i] << "," << m_gain[i] << "," << m_phase[i] << "," << m_response[i].real() << ","
            << m_response[i].imag() << "," << m_fit.gain[i] << "\r\n";
    }
    out << "\r\nValid Start Freq: " << m_resonances.valid_start;
    out << "\r\nResonances Count: " << m_resonances.count;
    out << "\r\nAntiNode (Hz),Node (Hz)\r\n";
    for (const SResonancePair& pair : m_resonances.pairs) {
        out << pair.antinode << "," << pair.node << "\r\n";
    }
    out << "\r\nStart Gain (dB): " << m_fit.gain_start;
    out << "\r\nEnd Gain (dB): " << m_fit.gain_end;
    out << "\r\nDetermined Plant Gain (dB): " << m_fit.best_plant_gain;
    out << "\r\nDetermined Filter Gain (dB): " << m_fit.filter_gain;
    out << "\r\nSearch Iterations: " << m_fit.iterations;
    out << "\r\nSolution Error: " << m_fit.solution_error;
    out << "\r\nBiq Num F: " << m_fit.numerator_frequency;
    out << "\r\nBiq Den F: " << m_fit.denominator_frequency;
    out << "\r\n\r\nLoad Inertia (kg-m2): " << m_fit.load_inertia;
    out << "\r\nLoadRatio: " << m_fit.load_ratio;
    out << "\r\nJm used: " << m_fit.motor_inertia;
    out << "\r\nKt used: " << m_fit.torque_constant;
    return STATUS_SUCCESS;
}

RetrieveFFTCommand::RetrieveFFTCommand(std::uint16_t instance, CInertiaMeasurement& measurement)
    : CCommand(184, "AXIS#.INERTIA.RETRIEVEFFT", instance, ATT_INFO | ATT_NOLIST, 0, FieldbusDataType::Info),
      m_measurement(measurement)
{
}

EStatus RetrieveFFTCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read && request.operation != CmdOperation::ReadInternal) {
        return CmdStatus::InvalidData;
    }
    const EStatus measuring = m_measurement.IsMeasuring();
    if (measuring != STATUS_SUCCESS) {
        return measuring;
    }
    if (request.output == nullptr) {
        return CmdStatus::UnknownFault;
    }
    CCharBuf::CNumberFormatGuard decimal(*request.output, CCharBuf::kModeDecimal);
    return m_measurement.PrintRetrieveFft(*request.output);
}

}  // namespace ControlLoops
