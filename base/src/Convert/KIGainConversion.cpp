#include "KIGainConversion.h"

#include "CConvertCommandData.h"
#include "ConvertRounding.h"

double KIGainConversion::ToInternal(double user) const { return user * ConvertRounding::TWO_PI / m_fs; }

double KIGainConversion::ToUser(double internal) const { return internal * m_fs / ConvertRounding::TWO_PI; }

std::shared_ptr<CConvertCommandData> KIGainConversion::MakeConverter(double sample_rate)
{
    return std::make_shared<CConvertCommandDataObjectReturnsValue<KIGainConversion, double, double>>(
        std::make_shared<KIGainConversion>(sample_rate),
        [](KIGainConversion* c, double user) { return c->ToInternal(user); },
        [](KIGainConversion* c, double internal) { return c->ToUser(internal); });
}
