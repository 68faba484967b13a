// Low-pass biquad coefficients of the block-model filter blocks, from the
// cut-off and sample frequencies.
#pragma once

#include <cstdint>

#include "EStatus.h"

// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 (a1 and a2 carry the sign that
// adds them to the output).
struct CBiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    std::uint32_t type = 0;
};

// Fills the record. A cut-off above 98.3 % of the Nyquist frequency leaves a
// unity filter and answers 337 (0 when the cut-off equals the sample
// frequency); coefficients that cannot be formed (infinite or undefined
// bandwidth term) are logged, leave a unity filter and answer 1.
EStatus BiquadLowPassCoefficients(CBiquadCoefficients& record, double cutoff, double sample_frequency);
