#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "AssertException.h"
#include "CConvert.h"
#include "CConvertAcceleration.h"
#include "CConvertPosition.h"
#include "CConvertVelocity.h"
#include "CUnits.h"
#include "IConvertFactory.h"

namespace {

// Rounds halves away from zero, independently of the code under test.
std::int64_t RoundAway(double x) { return x < 0 ? -static_cast<std::int64_t>(-x + 0.5) : static_cast<std::int64_t>(x + 0.5); }

TEST(CConvertVelocityTest, RpmRoundsInSinglePrecision)
{
    CUnits units;  // rotary rpm
    std::int64_t user = 0;
    ASSERT_EQ(ConvertVelocityToUser(1000000, &user, units), 0);
    EXPECT_EQ(user, 223517);
    std::int32_t internal = 0;
    ASSERT_EQ(ConvertVelocityToInternal(223517, &internal, units), 0);
    EXPECT_EQ(internal, 999998);
    ASSERT_EQ(ConvertVelocityToUser(-1000000, &user, units), 0);
    EXPECT_EQ(user, -223517);

    // The same through an independent single-precision computation, on a
    // value where double and single precision differ in the last digit.
    const std::int32_t raw = 123456789;
    const double product = static_cast<double>(static_cast<float>(raw * 0.22351741790771484));
    ASSERT_EQ(ConvertVelocityToUser(raw, &user, units), 0);
    EXPECT_EQ(user, RoundAway(product));
    EXPECT_NE(user, RoundAway(raw * 0.22351741790771484));

    double value = 0.0;
    ASSERT_EQ(ConvertVelocityToUserDouble(1000000.4, &value, units), 0);
    EXPECT_DOUBLE_EQ(value, 223.517);
}

TEST(CConvertVelocityTest, ModesScalesAndFailures)
{
    CUnits units;
    units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);
    units.SetLinearVelocityMode(2);  // um/s, p = 0.2
    EXPECT_DOUBLE_EQ(GetVelocityScaleFactor(units), 0.268435456 / 0.2);

    units.SetLinearVelocityMode(4);
    std::int64_t user = 0;
    std::int32_t internal = 0;
    double scale = 1.0;
    EXPECT_EQ(ConvertVelocityToUser(1, &user, units), 9);
    EXPECT_EQ(ConvertVelocityToInternal(1, &internal, units), 9);
    EXPECT_EQ(GetVelocityScaleFactor(units), 0.0);
    EXPECT_EQ(VelocityUserScale(&scale, units), 9);
    EXPECT_EQ(scale, 0.0);

    // A user value beyond the 32-bit internal range saturates instead of wrapping.
    CUnits rpm;
    ASSERT_EQ(ConvertVelocityToInternal(1000000000000000LL, &internal, rpm), 0);
    EXPECT_EQ(internal, std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(ConvertVelocityToInternal(-1000000000000000LL, &internal, rpm), 0);
    EXPECT_EQ(internal, std::numeric_limits<std::int32_t>::min());
}

TEST(CConvertPositionTest, RevolutionInEveryRotaryMode)
{
    struct SCase
    {
        std::uint8_t mode;
        std::int64_t internal;
        std::int64_t user;
    };
    const SCase cases[] = {
        {0, 3, 3000},
        {1, 4294967296LL, 6283},       // one revolution in milliradians
        {2, 4294967296LL, 360000},     // one revolution in thousandths of a degree
        {3, 4294967296LL, 5000},       // user ratio 5 per revolution
        {4, 65536, 1000},              // one 16-bit count
        {4, -65536, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode));
        CUnits units;
        units.SetRotaryPositionMode(c.mode);
        std::int64_t user = 0;
        ASSERT_EQ(PositionToUserUnits(c.internal, &user, units), 0);
        EXPECT_EQ(user, c.user);
        if (c.mode != 1) {
            std::int64_t internal = 0;
            ASSERT_EQ(PositionToInternalUnits(c.user, &internal, units), 0);
            EXPECT_EQ(internal, c.internal);
        }
    }
}

TEST(CConvertPositionTest, HalvesRoundAwayFromZeroAndFailures)
{
    CUnits units;
    units.SetRotaryPositionMode(0);  // counts: user thousandths of a count
    std::int64_t internal = 0;
    const std::int64_t users[] = {1500, 2500, -1500, -2500, 1499};
    const std::int64_t expected[] = {2, 3, -2, -3, 1};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(PositionToInternalUnits(users[i], &internal, units), 0);
        EXPECT_EQ(internal, expected[i]) << users[i];
    }
    // Thousandths of a count overflow 64 bits far out: saturated and refused.
    std::int64_t user = 0;
    EXPECT_EQ(PositionToUserUnits(std::numeric_limits<std::int64_t>::max() / 100, &user, units), 4);
    EXPECT_EQ(user, std::numeric_limits<std::int64_t>::max());

    units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);
    units.SetLinearPositionMode(1);  // mm, p = 0.2: one revolution is 200 thousandths
    ASSERT_EQ(PositionToUserUnits(4294967296LL, &user, units), 0);
    EXPECT_EQ(user, 200);
    double value = 0.0;
    ASSERT_EQ(PositionToInternalDouble(0.2, &value, units), 0);
    EXPECT_EQ(value, 4294967296.0);

    units.SetLinearPositionMode(5);
    double scale = 1.0;
    EXPECT_EQ(PositionToUserUnits(1, &user, units), 9);
    EXPECT_EQ(PositionUserUnitScale(&scale, units), 9);
    EXPECT_EQ(scale, 0.0);
}

TEST(CConvertAccelerationTest, IntegerFormsAndSign)
{
    CUnits units;  // rotary rpm/s
    std::uint64_t user = 0;
    ASSERT_EQ(AccelerationToUser(1000000, &user, units), 0);
    EXPECT_EQ(static_cast<std::int64_t>(user), RoundAway(static_cast<float>(1000000 * 223.51741790771484)));
    std::uint32_t internal = 0;
    ASSERT_EQ(AccelerationToInternal(223517418, &internal, units), 0);
    EXPECT_EQ(internal, 1000000u);
    EXPECT_EQ(ConvertRpmPerSecondToInternal(223517418), 1000000u);

    std::int64_t signed_user = 0;
    ASSERT_EQ(AccelerationToUserSigned(-1000000, &signed_user, units), 0);
    EXPECT_EQ(signed_user, -static_cast<std::int64_t>(user));
    std::int32_t signed_internal = 0;
    ASSERT_EQ(AccelerationToInternalSigned(-223517418, &signed_internal, units), 0);
    EXPECT_EQ(signed_internal, -1000000);

    double scale = 0.0;
    ASSERT_EQ(AccelerationUserScale(&scale, units), 0);
    EXPECT_DOUBLE_EQ(scale, 223.51741790771484);
    ASSERT_EQ(FastAccelerationUserScale(&scale, units), 0);
    EXPECT_DOUBLE_EQ(scale, 3.5762786865234375);

    double value = 0.0;
    ASSERT_EQ(AccelerationToUserDouble(1.0, &value, units), 0);
    EXPECT_DOUBLE_EQ(value, 0.22351741790771484);
    ASSERT_EQ(FastAccelerationToInternalDouble(3.5762786865234375, &value, units), 0);
    EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST(CConvertAccelerationTest, UnknownModeIsStatusForConversionsAndAssertionForScales)
{
    CUnits units;
    units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);
    units.SetLinearAccelerationMode(4);
    std::uint64_t user = 0;
    double value = 0.0;
    EXPECT_EQ(AccelerationToUser(1, &user, units), 9);
    EXPECT_EQ(FastAccelerationToUserDouble(1.0, &value, units), 9);
    double scale = 0.0;
    try {
        AccelerationUserScale(&scale, units);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "Convert/CConvertAcceleration");
    }
    units.SetLinearAccelerationMode(1);
    units.SetAxisKind(2);
    EXPECT_THROW(FastAccelerationUserScale(&scale, units), AssertException);
}

// Records the functions the table hands over per kind.
class CRecordingFactory : public IConvertFactory
{
public:
    std::map<int, DoubleWithId> double_to_internal;
    std::map<int, IntWithId> int_to_internal;
    std::map<int, IntWithId> int_to_user;
    std::map<int, ScaleWithId> id_scale;
    std::map<int, UnitsFunction<std::int32_t, std::int64_t>> velocity_to_user;
    std::map<int, CUnits*> units_of;
    std::map<int, bool> has_scale;
    std::int32_t current_limit = 0;

    std::shared_ptr<CConvertCommandData> MakeWithIdDouble(std::uint8_t kind, CId, DoubleWithId to_internal, DoubleWithId,
                                                          ScaleWithId scale) override
    {
        double_to_internal[kind] = to_internal;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CConvertCommandData> MakeWithIdInt(std::uint8_t kind, CId, IntWithId to_internal, IntWithId to_user,
                                                       ScaleWithId scale) override
    {
        int_to_internal[kind] = to_internal;
        int_to_user[kind] = to_user;
        id_scale[kind] = scale;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CConvertCommandData> MakeUnitsDouble(std::uint8_t kind, CUnits* units, UnitsFunction<double, double>,
                                                         UnitsFunction<double, double>, UnitsScale scale) override
    {
        units_of[kind] = units;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CConvertCommandData> MakeUnitsUInt64UInt32(std::uint8_t kind, CUnits* units,
                                                               UnitsFunction<std::uint64_t, std::uint32_t>,
                                                               UnitsFunction<std::uint32_t, std::uint64_t>,
                                                               UnitsScale scale) override
    {
        units_of[kind] = units;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int64(std::uint8_t kind, CUnits* units,
                                                             UnitsFunction<std::int64_t, std::int64_t>,
                                                             UnitsFunction<std::int64_t, std::int64_t>,
                                                             UnitsScale scale) override
    {
        units_of[kind] = units;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int32(std::uint8_t kind, CUnits* units,
                                                             UnitsFunction<std::int64_t, std::int32_t>,
                                                             UnitsFunction<std::int32_t, std::int64_t> to_user,
                                                             UnitsScale scale) override
    {
        units_of[kind] = units;
        velocity_to_user[kind] = to_user;
        has_scale[kind] = scale != nullptr;
        return nullptr;
    }
    std::shared_ptr<CCommandLimits> MakeLimitsInt64(std::int64_t, std::int64_t) override { return nullptr; }
    std::shared_ptr<CCommandLimits> MakeLimitsInt32(std::int32_t minimum, std::int32_t maximum) override
    {
        if (minimum == -maximum) {
            current_limit = maximum;
        }
        return nullptr;
    }
    std::shared_ptr<CCommandLimits> MakeLimitsInt16(std::int16_t, std::int16_t) override { return nullptr; }
    std::shared_ptr<CCommandLimits> MakeLimitsInt8(std::int8_t, std::int8_t) override { return nullptr; }
    std::shared_ptr<CCommandLimits> MakeLimitsDouble(double, double) override { return nullptr; }
};

class CConvertTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The drive core computes the peak current in single precision from
        // the power stage's rating and the axis' current factor.
        const float rating = 20000.0F;
        const float factor = 100.0F;
        m_peak = rating * factor / 1000.0F / 100.0F;
        CConvert::SetFactory(&m_factory);
        CConvert::SetPeakCurrent(CId(1), m_peak);
        CConvert::SetPeakCurrent(CId(2), 6.0);
    }
    void TearDown() override
    {
        CConvert::Release();
        CConvert::SetFactory(nullptr);
    }

    float m_peak = 0.0F;
    CRecordingFactory m_factory;
};

TEST_F(CConvertTableTest, DriveDataFromPeakCurrent)
{
    const auto& data = CConvert::GetDriveData(CId(1));
    EXPECT_EQ(data.peak_current, 20.0);
    EXPECT_EQ(data.peak_current_milliamps, 20000);
    EXPECT_EQ(data.peak_counts_per_amp, 847.0);  // round(846.55)
    EXPECT_EQ(data.current_limit, 16931);
    CConvert::SetupLimits();
    EXPECT_EQ(m_factory.current_limit, CConvert::GetDriveData(CId(2)).current_limit);
    EXPECT_THROW(CConvert::GetDriveData(CId(3)), AssertException);
}

TEST_F(CConvertTableTest, CurrentInMilliampsRoundsHalvesAwayFromZero)
{
    CUnits units;
    CConvert::Setup(units, CId(1));
    ASSERT_TRUE(m_factory.int_to_internal.count(CConvert::KIND_CURRENT_MILLIAMPS));
    const auto to_internal = m_factory.int_to_internal[CConvert::KIND_CURRENT_MILLIAMPS];

    // Independent computation: 16931 / (P * 1000) * x with P from single
    // precision; 8465.5 rounds up.
    const double expected = 16931.0 / (static_cast<double>(m_peak) * 1000.0) * 10000.0;
    EXPECT_EQ(expected, 8465.5);
    EXPECT_EQ(to_internal(CId(1), 10000), RoundAway(expected));
    EXPECT_EQ(to_internal(CId(1), 10000), 8466);
    EXPECT_EQ(to_internal(CId(1), -10000), -8466);
    EXPECT_EQ(m_factory.int_to_user[CConvert::KIND_CURRENT_MILLIAMPS](CId(1), 16931), 20000);
    EXPECT_DOUBLE_EQ(m_factory.id_scale[CConvert::KIND_CURRENT_MILLIAMPS](CId(1)), 20000.0 / 16931.0);

    // The rms scaling: 9775 counts at sqrt 2 times the peak current in mA.
    EXPECT_EQ(m_factory.int_to_internal[CConvert::KIND_CURRENT_RMS_MILLIAMPS](CId(1), 28284), 9775);
    EXPECT_EQ(m_factory.int_to_internal[CConvert::KIND_CURRENT_12924_MILLIAMPS](CId(1), 20000), 12924);
    EXPECT_DOUBLE_EQ(m_factory.double_to_internal[CConvert::KIND_CURRENT_AMPS](CId(1), 20.0), 16931.0);
}

// The kinds whose factors combine the full-scale counts with the 16 kHz
// sample rate or with sqrt 2, against the formulas written out (P = 20 A).
TEST_F(CConvertTableTest, CurrentKindsOfTheSampleRateAndThePhaseScale)
{
    CUnits units;
    CConvert::Setup(units, CId(1));
    const double two_pi = 6.283185307179586;
    const double two_pow_32 = 4294967296.0;
    struct SCase
    {
        int kind;
        double user;
        double internal;
    };
    const SCase cases[] = {
        {CConvert::KIND_CURRENT_PER_VELOCITY, 3.0, 270896000.0 / 20.0 * (3.0 * two_pi) / two_pow_32},
        {CConvert::KIND_CURRENT_PER_SECOND, 3.0, 16931.0 / (20.0 * 16000.0) * 3.0},
        {CConvert::KIND_ACCELERATION_PER_CURRENT, 3.0, 20.0 / 16931.0 * 3.0 * two_pow_32 / 1608495438.637974},
        {CConvert::KIND_CURRENT_GAIN_PER_SAMPLE, 3.0, 3.0 * 847.0 * two_pi * 16000.0 / 4294967296000.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(m_factory.double_to_internal.count(c.kind));
        EXPECT_DOUBLE_EQ(m_factory.double_to_internal[c.kind](CId(1), c.user), c.internal);
    }
    // 9775 phase counts back to mA: round(20 x 0.14467657927090488 x 9775).
    EXPECT_EQ(m_factory.int_to_user[CConvert::KIND_CURRENT_RMS_MILLIAMPS](CId(1), 9775), 28284);
    EXPECT_DOUBLE_EQ(m_factory.id_scale[CConvert::KIND_CURRENT_RMS_MILLIAMPS](CId(1)), 20.0 * 0.14467657927090488);
}

TEST_F(CConvertTableTest, SetupBindsEveryKindToTheAxisUnits)
{
    CUnits units;
    CConvert::Setup(units, CId(2));
    EXPECT_EQ(CConvert::GetDriveData(CId(2)).units, &units);
    EXPECT_EQ(m_factory.has_scale.size(), static_cast<std::size_t>(CConvert::KIND_COUNT));
    for (int kind : {2, 10, 11, 12, 13, 14, 15, 16}) {
        EXPECT_EQ(m_factory.units_of[kind], &units) << kind;
    }
    // Scale factors exist exactly for kinds 3, 4, 11, 13 to 18.
    for (int kind = 0; kind < CConvert::KIND_COUNT; ++kind) {
        const bool scaled = kind == 3 || kind == 4 || kind == 11 || kind >= 13;
        EXPECT_EQ(m_factory.has_scale[kind], scaled) << kind;
    }
    // The velocity kind converts in the axis' current mode.
    std::int64_t user = 0;
    ASSERT_EQ(m_factory.velocity_to_user[CConvert::KIND_VELOCITY](1000000, &user, units), 0);
    EXPECT_EQ(user, 223517);
    units.SetRotaryVelocityMode(1);
    ASSERT_EQ(m_factory.velocity_to_user[CConvert::KIND_VELOCITY](1000000, &user, units), 0);
    EXPECT_EQ(user, 3725);
}

}  // namespace
