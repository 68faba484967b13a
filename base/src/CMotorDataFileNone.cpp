#include "CMotorDataFileNone.h"

#include <cmath>

#include "CCharBuf.h"

double MotorDataFloat::ToDouble() const
{
    // ldexp keeps every shift exact, also those beyond a 64-bit shift.
    return mantissa == 0 ? 0.0 : std::ldexp(static_cast<double>(mantissa), -static_cast<std::int16_t>(shift));
}

void CMotorDataFileNone::Print(CCharBuf& out) const
{
    out << "No data file for feedback device.\r\n";
}
