// Field weakening's filter coefficients, integrator gain and availability,
// and the PWM limiting temperatures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CFieldWeakening.h"
#include "CPwmFrequencyControl.h"

TEST(FieldWeakeningTest, FilterPairsHaveUnitGainAtDc)
{
    CFieldWeakening fw(1, nullptr, nullptr);
    fw.SetCurrentFilterBandwidth(1500);
    for (const CFieldWeakening::SFilter& f : fw.GetCurrentFilters()) {
        EXPECT_NEAR(f.c0, 0.34698f, 1e-5f);
        EXPECT_NEAR(f.c1, 0.82190f, 1e-5f);
        EXPECT_NEAR(f.c2, -0.16888f, 1e-5f);
    }
    // The voltage pair is computed from its own bandwidth only.
    EXPECT_FLOAT_EQ(fw.GetVoltageFilters()[0].c0, 1.0f);
    for (const int hz : {1, 15, 500, 1500, 5000}) {
        SCOPED_TRACE(hz);
        fw.SetVoltageFilterBandwidth(hz);
        for (const CFieldWeakening::SFilter& f : fw.GetVoltageFilters()) {
            EXPECT_NEAR(f.c0, 1.0f - f.c1 - f.c2, 4 * std::numeric_limits<float>::epsilon() * (1.0f + std::fabs(f.c2)));
        }
    }
}

TEST(FieldWeakeningTest, IntegratorGainAndSwitchOffWithoutModel)
{
    CFieldWeakening fw(1, nullptr, nullptr);
    fw.SetFeatureEnable(true);
    fw.SetNominalVoltage(230.0f);
    fw.SetMotorModel(0.05f, 0.002f);
    fw.SetLoopBandwidth(15);
    const double expected = std::sqrt(1.5) * 2.0 * std::numbers::pi * 15.0 * 0.05f /
                            static_cast<double>(230.0f * 0.002f * 16000.0f);
    EXPECT_FLOAT_EQ(fw.GetIntegratorGain(), static_cast<float>(expected));
    EXPECT_TRUE(fw.IsFeatureEnabled());
    // Without attached motor parameters the keywords are not available.
    EXPECT_FALSE(fw.IsAvailable());
    // A zero Ld switches the feature off and keeps the gain.
    fw.SetMotorModel(0.05f, 0.0f);
    fw.SetLoopBandwidth(30);
    EXPECT_FALSE(fw.IsFeatureEnabled());
    EXPECT_FLOAT_EQ(fw.GetIntegratorGain(), static_cast<float>(expected));
    fw.SetBusMarginPercent(95);
    EXPECT_EQ(fw.GetBusMarginPercent(), 95);
    fw.SetMotorIdLimits(10.0f);
    EXPECT_FLOAT_EQ(fw.GetMotorIdMin(), -0.1f);
}

TEST(PwmFrequencyControlTest, LimitingTemperatures)
{
    struct Case
    {
        std::int32_t reading;
        std::uint8_t on;
        std::uint8_t off;
    };
    for (const Case& c : {Case{25, 60, 55}, Case{-10, 60, 55}, Case{59, 60, 55}, Case{60, 60, 55}, Case{80, 75, 70},
                          Case{81, 75, 70}, Case{100, 90, 85}}) {
        SCOPED_TRACE(c.reading);
        CPwmFrequencyControl control(1);
        control.SetLimitingTemperatures(c.reading);
        EXPECT_EQ(control.GetLimitingOnTemperature(), c.on);
        EXPECT_EQ(control.GetLimitingOffTemperature(), c.off);
        EXPECT_TRUE(control.IsQuietMode());
    }
}
