// Axis 1 on two paralleled power stages: the second stage's loop, its
// commutation module and the AXIS#.IL2 keywords exist only then.
#include <gtest/gtest.h>

#include <string>

#include "CCommand.h"
#include "CCurrentFeedback.h"
#include "CCurrentRegulator.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "OneAxisService.h"
#include "ScopedLogCapture.h"

namespace {

constexpr std::uint8_t CURRENT_REGULATOR_SECOND_STAGE_ROLE_MAINTAINER = 1;

TEST(CurrentRegulatorSecondStageTest, ParallelStagesGiveAxisOneTheSecondLoopAndItsKeywords)
{
    ScopedLogCapture log;
    svctest::OneAxisService one([](CHwInterface& hw) { hw.GetPowerBoard().m_is_parallel_mode = 1; });
    CCurrentRegulator& regulator = one.Axis().GetControl().GetCurrentRegulator();
    ASSERT_EQ(regulator.GetSecondLoop(), &one.hw.GetCurrentLoop(1));
    EXPECT_EQ(regulator.GetCurrentFeedback().GetStageCount(), 2);

    // 9 A full scale: 12924 feedback counts are 9 Arms, 9775 phase counts 9 x sqrt2 A.
    regulator.SetSecondStageFeedbacks({6462, -12924, 9775, -9775});
    one.svc.role = CURRENT_REGULATOR_SECOND_STAGE_ROLE_MAINTAINER;
    EXPECT_EQ(one.Value("AXIS1.IL2.FB"), "4.500 [Arms]");
    EXPECT_EQ(one.Value("AXIS1.IL2.DFB"), "-9.000 [Arms]");
    EXPECT_EQ(one.Value("AXIS1.IL2.IUFB"), "12.728 [A]");
    EXPECT_EQ(one.Value("AXIS1.IL2.IVFB"), "-12.728 [A]");

    // The offsets go to the second loop's registers, not the first's.
    ASSERT_TRUE(one.hw.GetRmmFake().EnableLink());
    EXPECT_EQ(one.Value("AXIS1.IL2.IVOFFSET 0.13"), "");
    EXPECT_EQ(one.Value("AXIS1.IL2.IVOFFSET").rfind("0.1", 0), 0U);
    EXPECT_NE(one.hw.GetCurrentLoop(1).ReadPhaseOffset(true), 0);
    EXPECT_EQ(one.hw.GetCurrentLoop(0).ReadPhaseOffset(true), 0);
    EXPECT_EQ(one.Value("AXIS1.IL2.IUOFFSET"), "0.000 [A]");
    EXPECT_EQ(one.Value("AXIS1.IL2.IUOFFSET 30").find("Error: [0004]"), 0U);

    one.svc.role = 0;
    EXPECT_NE(one.Value("AXIS1.IL2.FB").find("Error"), std::string::npos);
}

// AXIS#.IL2.FB, like AXIS#.IL.CMD, offers the cell it shows for fast access
// (block models bind their keyword inputs to it).
TEST(CurrentRegulatorSecondStageTest, SecondStageQFeedbackOffersItsCellForFastAccess)
{
    ScopedLogCapture log;
    svctest::OneAxisService one([](CHwInterface& hw) { hw.GetPowerBoard().m_is_parallel_mode = 1; });
    one.svc.role = CURRENT_REGULATOR_SECOND_STAGE_ROLE_MAINTAINER;
    EXPECT_NE(one.Value("DRV.HELP AXIS1.IL2.FB").find(" [FastAccess]"), std::string::npos);
    CCommand* keyword = one.svc.list.GetCommandInstance(174, 1);
    ASSERT_NE(keyword, nullptr);
    auto* cell = static_cast<std::int32_t*>(const_cast<void*>(keyword->GetFastAccessAddress()));
    ASSERT_NE(cell, nullptr);
    *cell = -6462;
    EXPECT_EQ(one.Value("AXIS1.IL2.FB"), "-4.500 [Arms]");
}

TEST(CurrentRegulatorSecondStageTest, OneStageHasNoSecondStageKeywords)
{
    ScopedLogCapture log;
    svctest::OneAxisService one;
    CCurrentRegulator& regulator = one.Axis().GetControl().GetCurrentRegulator();
    EXPECT_EQ(regulator.GetSecondLoop(), nullptr);
    EXPECT_EQ(regulator.GetCurrentFeedback().GetStageCount(), 1);
    one.svc.role = CURRENT_REGULATOR_SECOND_STAGE_ROLE_MAINTAINER;
    EXPECT_NE(one.Value("AXIS1.IL2.FB").find("Error"), std::string::npos);
    EXPECT_EQ(one.svc.list.IsInstanceAvailable(174, 1), false);
}

}  // namespace
