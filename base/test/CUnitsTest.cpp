#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "CUnits.h"

namespace {

std::string UnitsLabel(const CUnits& units, CUnits::ELabel label) { return units.GetLabel(label); }

TEST(CUnitsTest, NewUnitsAreRotaryCounts16BitRpmAndRpmPerSecond)
{
    CUnits units;
    EXPECT_EQ(units.GetAxisKind(), CUnits::AXIS_KIND_ROTARY);
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION), " [Counts16Bit]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION_PER_VOLT), " [Counts16Bit/V]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VOLT_PER_POSITION), " [V/Counts16Bit]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY), " [rpm]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY_PER_VOLT), " [rpm/V]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VOLT_PER_VELOCITY), " [V/rpm]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_ACCELERATION), " [rpm/s]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_LINEAR_POSITION), " [mm]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_LINEAR_VELOCITY), " [mm/s]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_LINEAR_ACCELERATION), " [mm/s^2]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VRMS_PER_KRPM), " [Vrms/k-rpm]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_NM_PER_ARMS), " [Nm/Arms]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_KG_CM2), " [kg*cm^2]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_RPM), " [rpm]");
    EXPECT_STREQ(units.GetUserUnitName(), "PIN/POUT");

    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    ASSERT_EQ(units.GetVelocityLimits(minimum, maximum), 0);
    EXPECT_EQ(minimum, -30000000);
    EXPECT_EQ(maximum, 30000000);
}

TEST(CUnitsTest, LabelsAreRewrittenInPlace)
{
    CUnits units;
    const char* velocity = units.GetLabel(CUnits::LABEL_VELOCITY);
    units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);
    units.UpdateLinearVelocityLabels();
    EXPECT_STREQ(velocity, " [mm/s]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY_PER_VOLT), " [(mm/s)/V]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VOLT_PER_VELOCITY), " [V/(mm/s)]");
    // Position was not updated yet: the current text still shows the rotary unit.
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION), " [Counts16Bit]");

    // A rotary update no longer touches the current texts.
    units.SetRotaryVelocityMode(2);
    units.UpdateRotaryVelocityLabels();
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_ROTARY_VELOCITY), " [deg/s]");
    EXPECT_STREQ(velocity, " [mm/s]");
}

struct SModeText
{
    std::uint8_t kind;
    std::uint8_t mode;
    const char* position;
    const char* position_per_volt;
    const char* velocity;
    const char* velocity_per_volt;
    const char* volt_per_velocity;
    const char* acceleration;
};

TEST(CUnitsTest, TextsOfEveryMode)
{
    const SModeText cases[] = {
        {1, 0, " [Counts]", " [Counts/V]", " [Counts/s]", " [(Counts/s)/V]", " [V/(Counts/s)]", " [Counts/s^2]"},
        {1, 2, " [um]", " [um/V]", " [um/s]", " [(um/s)/V]", " [V/(um/s)]", " [um/s^2]"},
        {1, 3, " [PIN/POUT]", " [(PIN/POUT)/V]", " [(PIN/POUT)/s]", " [((PIN/POUT)/s)/V]", " [V/((PIN/POUT)/s)]",
         " [(PIN/POUT)/s^2]"},
        {1, 4, " [Counts16Bit]", " [Counts16Bit/V]", "", "", "", ""},
        {0, 1, " [rad]", " [rad/V]", " [rps]", " [rps/V]", " [V/rps]", " [rps/s]"},
        {0, 2, " [deg]", " [deg/V]", " [deg/s]", " [(deg/s)/V]", " [V/(deg/s)]", " [deg/s^2]"},
        {0, 4, " [Counts16Bit]", " [Counts16Bit/V]", " [rad/s]", " [(rad/s)/V]", " [V/(rad/s)]", " [rad/s^2]"},
        {0, 5, "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " mode " << int(c.mode));
        CUnits units;
        units.SetAxisKind(c.kind);
        units.SetLinearPositionMode(c.mode);
        units.SetRotaryPositionMode(c.mode);
        units.SetLinearVelocityMode(c.mode);
        units.SetRotaryVelocityMode(c.mode);
        units.SetLinearAccelerationMode(c.mode);
        units.SetRotaryAccelerationMode(c.mode);
        units.UpdateLinearAccelerationLabels();
        units.UpdateLinearVelocityLabels();
        units.UpdateLinearPositionLabels();
        units.UpdateRotaryAccelerationLabels();
        units.UpdateRotaryVelocityLabels();
        units.UpdateRotaryPositionLabels();
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION), c.position);
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION_PER_VOLT), c.position_per_volt);
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY), c.velocity);
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY_PER_VOLT), c.velocity_per_volt);
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VOLT_PER_VELOCITY), c.volt_per_velocity);
        EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_ACCELERATION), c.acceleration);
    }
}

TEST(CUnitsTest, UserUnitNameUpToSixteenCharacters)
{
    CUnits units;
    units.SetRotaryVelocityMode(3);
    units.SetRotaryAccelerationMode(3);
    units.SetRotaryPositionMode(3);
    ASSERT_EQ(units.SetUserUnitName("ABCDEFGHIJKLMNOP"), 0);
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION), " [ABCDEFGHIJKLMNOP]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VELOCITY), " [(ABCDEFGHIJKLMNOP)/s]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_ACCELERATION), " [(ABCDEFGHIJKLMNOP)/s^2]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_VOLT_PER_VELOCITY), " [V/((ABCDEFGHIJKLMNOP)/s)]");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_LINEAR_VELOCITY), " [mm/s]");

    EXPECT_EQ(units.SetUserUnitName("ABCDEFGHIJKLMNOPQ"), 5);
    EXPECT_STREQ(units.GetUserUnitName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(UnitsLabel(units, CUnits::LABEL_POSITION), " [ABCDEFGHIJKLMNOP]");
    EXPECT_EQ(units.SetUserUnitName(nullptr), 1);
}

struct SLimitCase
{
    std::uint8_t kind;
    std::uint8_t mode;
    std::int64_t position;  // maximum; 0 = status 9
    std::int64_t velocity;
};

TEST(CUnitsTest, PositionAndVelocityLimitsPerMode)
{
    // Pitch 0.2 mm, user ratio 100 / 20 = 5 (the defaults).
    const SLimitCase cases[] = {
        {1, 0, 9007199254740992000LL, 2147483648000000LL},
        {1, 1, 419430400, 100000},
        {1, 2, 419430400000LL, 100000000},
        {1, 3, 10485760000LL, 2500000},
        {1, 4, 137438953472000LL, 0},
        {0, 0, 9007199254740992000LL, 30000000},
        {0, 1, 13176794633LL, 500000},
        {0, 2, 754974720000LL, 180000000},
        {0, 3, 10485760000LL, 2500000},
        {0, 4, 137438953472000LL, 3141593},
        {0, 5, 0, 0},
        {2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " mode " << int(c.mode));
        CUnits units;
        units.SetAxisKind(c.kind);
        units.SetLinearPositionMode(c.mode);
        units.SetRotaryPositionMode(c.mode);
        units.SetLinearVelocityMode(c.mode);
        units.SetRotaryVelocityMode(c.mode);
        std::int64_t minimum = 1;
        std::int64_t maximum = 1;
        EXPECT_EQ(units.GetPositionLimits(minimum, maximum), c.position == 0 ? 9 : 0);
        if (c.position != 0) {
            EXPECT_EQ(maximum, c.position);
            EXPECT_EQ(minimum, -c.position);
        }
        EXPECT_EQ(units.GetVelocityLimits(minimum, maximum), c.velocity == 0 ? 9 : 0);
        if (c.velocity != 0) {
            EXPECT_EQ(maximum, c.velocity);
            EXPECT_EQ(minimum, -c.velocity);
        }
    }
}

TEST(CUnitsTest, AccelerationLimits)
{
    CUnits units;  // rotary rpm/s
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    ASSERT_EQ(units.GetAccelerationLimits(minimum, maximum), 0);
    // One internal unit is 223.517... thousandths of rpm/s; 2^30 units are
    // 240000000000 reduced to single precision.
    EXPECT_EQ(minimum, 224);
    EXPECT_EQ(maximum, static_cast<std::int64_t>(static_cast<float>(240000000000.0)));

    double low = 0.0;
    double high = 0.0;
    ASSERT_EQ(units.GetAccelerationLimitsDouble(low, high), 0);
    EXPECT_DOUBLE_EQ(low, 0.22351741790771484);
    EXPECT_DOUBLE_EQ(high, 240000000.0);

    units.SetRotaryAccelerationMode(4);
    ASSERT_EQ(units.GetAccelerationLimitsDouble(low, high), 0);
    EXPECT_DOUBLE_EQ(low, 0.023406689268274553);
    EXPECT_DOUBLE_EQ(high, 25132741.228718344);

    units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);  // mm/s^2, p = 0.2
    ASSERT_EQ(units.GetAccelerationLimitsDouble(low, high), 0);
    EXPECT_DOUBLE_EQ(low, 0.2 * 0.003725290298461914);
    EXPECT_DOUBLE_EQ(high, 800000.0);
    units.SetLinearAccelerationMode(4);
    EXPECT_EQ(units.GetAccelerationLimitsDouble(low, high), 9);
    EXPECT_EQ(units.GetAccelerationLimits(minimum, maximum), 9);

    // User-defined unit with ratio 3/2: internal 1 and 2^30 scaled by the ratio.
    units.SetUserNumerator(3);
    units.SetUserDenominator(2);
    for (const std::uint8_t kind : {CUnits::AXIS_KIND_LINEAR, CUnits::AXIS_KIND_ROTARY}) {
        units.SetAxisKind(kind);
        units.SetLinearAccelerationMode(3);
        units.SetRotaryAccelerationMode(3);
        ASSERT_EQ(units.GetAccelerationLimits(minimum, maximum), 0);
        EXPECT_EQ(minimum, 6);
        EXPECT_EQ(maximum, 6000000000);
    }
}

}  // namespace
