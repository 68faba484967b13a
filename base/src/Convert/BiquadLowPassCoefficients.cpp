#include "BiquadLowPassCoefficients.h"

#include <cmath>

#include "CmdStatus.h"
#include "ConvertRounding.h"
#include "Log.h"

namespace {

constexpr const char* BIQUAD_LOW_PASS_COEFFICIENTS_SOURCE = "base/src/Convert/BiquadLowPassCoefficients";
constexpr std::uint32_t LOW_PASS_TYPE = 6;
constexpr double TWO_LN_2 = 1.3862943611198906;

void SetUnity(CBiquadCoefficients& record)
{
    record.b0 = 1.0;
    record.b1 = 0.0;
    record.b2 = 0.0;
    record.a1 = 0.0;
    record.a2 = 0.0;
}

}  // namespace

EStatus BiquadLowPassCoefficients(CBiquadCoefficients& record, double cutoff, double sample_frequency)
{
    if (cutoff > sample_frequency * 0.983 * 0.5) {
        SetUnity(record);
        return cutoff == sample_frequency ? STATUS_SUCCESS : CmdStatus::FilterFrequencyTooHigh;
    }
    record.type = LOW_PASS_TYPE;
    const double w = ConvertRounding::TWO_PI * cutoff / sample_frequency;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double alpha = s * std::sinh(TWO_LN_2 * w / (2.0 * s));
    // A zero cut-off or sample frequency gives an undefined (NaN) term; it
    // is refused like an infinite one rather than left in the coefficients.
    if (!std::isfinite(alpha)) {
        VRX_LOG(BIQUAD_LOW_PASS_COEFFICIENTS_SOURCE, Log::Thread, Log::Error, "Biquad resolves to infinity, set to unity (%f)", alpha);
        SetUnity(record);
        return CmdStatus::UnknownFault;
    }
    const double n = 1.0 + alpha;
    record.b0 = (1.0 - c) * 0.5 / n;
    record.b1 = (1.0 - c) / n;
    record.b2 = (1.0 - c) * 0.5 / n;
    record.a1 = 2.0 * c / n;
    record.a2 = -(1.0 - alpha) / n;
    return STATUS_SUCCESS;
}
