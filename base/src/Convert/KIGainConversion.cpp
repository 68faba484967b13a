#include "KIGainConversion.h"

#include "ConvertRounding.h"

double KIGainConversion::ToInternal(double user) const { return m_factor * user / ConvertRounding::TWO_PI; }

double KIGainConversion::ToUser(double internal) const { return internal * ConvertRounding::TWO_PI / m_factor; }
