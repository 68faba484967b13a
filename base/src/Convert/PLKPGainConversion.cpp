#include "PLKPGainConversion.h"

#include "CConvertCommandData.h"

double PLKPGainConversion::ToInternal(double user) const { return user / m_fs; }

double PLKPGainConversion::ToUser(double internal) const { return internal * m_fs; }

std::shared_ptr<CConvertCommandData> PLKPGainConversion::MakeConverter(double sample_rate)
{
    return std::make_shared<CConvertCommandDataObjectReturnsValue<PLKPGainConversion, double, double>>(
        std::make_shared<PLKPGainConversion>(sample_rate),
        [](PLKPGainConversion* c, double user) { return c->ToInternal(user); },
        [](PLKPGainConversion* c, double internal) { return c->ToUser(internal); });
}
