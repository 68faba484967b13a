#include <gtest/gtest.h>

#include <cstdint>

#include "CCommandConvertFactory.h"
#include "CCommandLimits.h"
#include "CConvert.h"
#include "CConvertCommandData.h"
#include "CUnits.h"

namespace {

// The framework's factory fills the conversion table with working converters.
TEST(CCommandConvertFactoryTest, TableConvertersConvertThroughTheAxisUnits)
{
    CCommandConvertFactory::Install();
    CConvert::SetPeakCurrent(CId(1), 20.0);
    CConvert::SetupLimits();
    CUnits units;
    CConvert::Setup(units, CId(1));

    auto velocity = CConvert::GetVelocityConverter(CId(1));
    ASSERT_TRUE(velocity);
    std::uint64_t word = 1000000;
    ASSERT_EQ(velocity->ToUserInPlace(word), 0);
    EXPECT_EQ(static_cast<std::int64_t>(word), 223517);
    double scale = 0;
    EXPECT_EQ(velocity->GetScaleFactor(&scale), 0);
    EXPECT_NE(scale, 0.0);

    // Internal velocity is 32-bit: a wider internal word is refused.
    word = 0x100000000ULL;
    EXPECT_EQ(velocity->ToUserInPlace(word), CmdStatus::AboveMaximum);

    auto current = CConvert::GetCurrentConverter(CId(1));
    ASSERT_TRUE(current);
    word = 20000;  // mA at the peak current
    ASSERT_EQ(current->ToInternalInPlace(word), 0);
    EXPECT_EQ(word, 16931U);

    auto limits = CConvert::GetCurrentLimits(CId(1));
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->Check(16931), 0);
    EXPECT_EQ(limits->Check(16932), CmdStatus::AboveMaximum);

    CConvert::Release();
    CConvert::SetFactory(nullptr);
}

}  // namespace
