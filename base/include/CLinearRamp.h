// A straight line through two points (a, c) and (b, x): the ramp that maps an
// input range onto an output range. The motor foldback reads its fold
// current off one; the fan control uses the same class.
#pragma once

#include <cstdint>

#include "AssertException.h"
#include "EStatus.h"

class CLinearRamp
{
public:
    CLinearRamp(double x, double a, double b, double c) { Set(x, a, b, c); }
    virtual ~CLinearRamp() = default;

    // Start input a, end input b, start output c, end output x. An inverted
    // input range or outputs outside the 32-bit range are broken invariants;
    // an empty input range gives slope 0 and status 3.
    EStatus Set(double x, double a, double b, double c)
    {
        VRX_ASSERT_AT(!(b < a), "base/include/CLinearRamp", 24);
        VRX_ASSERT_AT(!(c < -2147483648.0), "base/include/CLinearRamp", 25);
        VRX_ASSERT_AT(!(c > 2147483647.0), "base/include/CLinearRamp", 26);
        VRX_ASSERT_AT(!(x < -2147483648.0), "base/include/CLinearRamp", 27);
        VRX_ASSERT_AT(!(x > 2147483647.0), "base/include/CLinearRamp", 28);
        m_start_input = a;
        m_end_input = b;
        m_start_output = c;
        m_end_output = x;
        if (a == b) {
            m_slope = 0.0;
            return CmdStatus::InvalidData;
        }
        m_slope = (x - c) / (b - a);
        return STATUS_SUCCESS;
    }

    double GetSlope() const { return m_slope; }
    double GetStartInput() const { return m_start_input; }
    double GetEndInput() const { return m_end_input; }
    double GetStartOutput() const { return m_start_output; }
    double GetEndOutput() const { return m_end_output; }

private:
    double m_slope = 0.0;
    double m_start_input = 0.0;
    double m_end_input = 0.0;
    double m_start_output = 0.0;
    double m_end_output = 0.0;
};
