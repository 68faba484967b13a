// The motor parameters of one axis on their own: the permission hook, the
// checks, the setup-required bits and the change masks their observers see.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "CConvert.h"
#include "CMotionProtection.h"
#include "CMotorParameters.h"
#include "CRequiredParametersManager.h"

namespace {

class CMotorParametersTest : public ::testing::Test
{
protected:
    struct Hook
    {
        EStatus answer = 0;
        std::vector<std::uint64_t> asked;
        EStatus Check(std::uint64_t bits)
        {
            asked.push_back(bits);
            return answer;
        }
    };

    void SetUp() override
    {
        CConvert::SetPeakCurrent(CId(1), 9.0);
        m_required.ResetMasks();
        m_motor.SetParameterChangeAllowedCallback(m_hook, &Hook::Check);
        ASSERT_TRUE(m_motor.AttachChangeObserver(std::make_unique<CMotorParameters::ChangeNotifier::CCustomisedObserverStdFunction>(
            [this](std::uint64_t bits) { m_masks.push_back(bits); })));
    }

    static constexpr std::uint64_t Bit(int n) { return std::uint64_t{1} << n; }

    Hook m_hook;
    CRequiredParametersManager m_required;
    CMotionProtection m_protection;
    CMotorParameters m_motor{1, m_required, m_protection};
    std::vector<std::uint64_t> m_masks;
};

TEST_F(CMotorParametersTest, AcceptedChangesAnnounceTheirBitAndClearTheirSetupBit)
{
    ASSERT_EQ(m_motor.SetMotorType(10), 0);
    EXPECT_EQ(m_hook.asked.back(), Bit(0) | Bit(46));
    ASSERT_EQ(m_masks, (std::vector<std::uint64_t>{Bit(0) | Bit(46)}));
    // The keyword's rewrite of the unchanged type does nothing.
    ASSERT_EQ(m_motor.WriteMotorType(10), 0);
    ASSERT_EQ(m_motor.WriteMotorType(10), 0);
    EXPECT_EQ(m_masks.size(), 2u);

    // ICONT also sets the dynamic-brake source, but announces bit 6 only.
    m_masks.clear();
    ASSERT_EQ(m_motor.SetContinuousCurrent(2500), 0);
    EXPECT_EQ(m_motor.GetDbiLimitSource(), 2500);
    EXPECT_EQ(m_masks, (std::vector<std::uint64_t>{Bit(6)}));
    EXPECT_EQ(m_required.GetPending() & 0x2u, 0u);

    // A back-EMF constant of 0 is stored and announced but stays to be set up.
    ASSERT_EQ(m_motor.SetKe(0), 0);
    EXPECT_EQ(m_motor.GetKe(), 0u);
    EXPECT_NE(m_required.GetPending() & Bit(8), 0u);
    ASSERT_EQ(m_motor.SetKe(1000), 0);
    EXPECT_EQ(m_required.GetPending() & Bit(8), 0u);

    // Clamped and mapped values.
    ASSERT_EQ(m_motor.SetBrakePowerLow(5000), 0);
    EXPECT_EQ(m_motor.GetBrakePowerLow(), 4096);
    ASSERT_EQ(m_motor.SetBrakePowerLow(0), 0);
    EXPECT_EQ(m_motor.GetBrakePowerLow(), 187);
    ASSERT_EQ(m_motor.SetRType(255), 0);
    EXPECT_EQ(m_motor.GetRType(), 127);
}

TEST_F(CMotorParametersTest, RefusalLeavesValueSetupMaskAndObserversUntouched)
{
    ASSERT_EQ(m_motor.SetMotorType(4), 0);
    m_masks.clear();
    const std::uint32_t pending = m_required.GetPending();
    struct SCase
    {
        const char* what;
        std::function<EStatus()> set;
        EStatus expected;
        std::function<bool()> unchanged;
    };
    const std::vector<SCase> cases = {
        {"odd poles", [&] { return m_motor.SetPoles(7); }, 13, [&] { return m_motor.GetPoles() == 6; }},
        {"poles above 510", [&] { return m_motor.SetPoles(512); }, 4, [&] { return m_motor.GetPoles() == 6; }},
        {"peak current below 200 mA", [&] { return m_motor.SetPeakCurrent(150); }, 6,
         [&] { return m_motor.GetPeakCurrent() == 2000; }},
        {"type 3", [&] { return m_motor.SetMotorType(3); }, 3, [&] { return m_motor.GetMotorType() == 4; }},
        {"field weakening on an induction motor", [&] { return m_motor.SetFieldWeakening(1); }, 104,
         [&] { return m_motor.GetFieldWeakening() == 0; }},
        {"phase above 359 degrees", [&] { return m_motor.SetPhase(65354); }, 4, [&] { return m_motor.GetPhase() == 0; }},
        {"inductance negative as 32 bits", [&] { return m_motor.SetLqll(0x80000000U); }, 4,
         [&] { return m_motor.GetLqll() == 4000; }},
        {"brake mode 2", [&] { return m_motor.SetBrake(2); }, 4, [&] { return m_motor.GetBrake() == 0; }},
        {"temperature threshold above 3000", [&] { return m_motor.SetHcTempThresh(3001); }, 4,
         [&] { return m_motor.GetHcTempThresh() == 100; }},
        {"brake time-out below -1", [&] { return m_motor.SetBrakeTimeout(-2); }, 6,
         [&] { return m_motor.GetBrakeTimeout() == -1; }},
        {"dynamic-brake source below 100 mA", [&] { return m_motor.SetDbiLimitSource(99); }, 6,
         [&] { return m_motor.GetDbiLimitSource() == 1000; }},
        {"name of 21 characters", [&] { return m_motor.SetName("ABCDEFGHIJKLMNOPQRSTU"); }, 5,
         [&] { return std::string(m_motor.GetName()).empty(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set(), c.expected);
        EXPECT_TRUE(c.unchanged());
    }
    EXPECT_TRUE(m_masks.empty());
    EXPECT_EQ(m_required.GetPending(), pending);

    // The hook's refusal comes before the checks; the phase, the load inertia
    // and the brake user command do not ask it.
    m_hook.answer = 11;
    EXPECT_EQ(m_motor.SetPoles(7), 11);
    EXPECT_EQ(m_motor.SetVMax(2000), 11);
    EXPECT_EQ(m_motor.GetVMax(), 3000);
    EXPECT_TRUE(m_masks.empty());
    const std::size_t asked = m_hook.asked.size();
    EXPECT_EQ(m_motor.SetPhase(65353), 0);
    EXPECT_EQ(m_motor.SetLoadInertia(5), 0);
    EXPECT_EQ(m_motor.SetBrakeUserCommand(1, 1), 0);
    EXPECT_EQ(m_hook.asked.size(), asked);
    EXPECT_EQ(m_masks, (std::vector<std::uint64_t>{Bit(4), Bit(25)}));
    EXPECT_EQ(m_required.GetPending() & Bit(4), 0u);

    // Without a hook every hooked setter answers 3.
    CMotorParameters bare(1, m_required, m_protection);
    EXPECT_EQ(bare.SetPoles(4), 3);
    EXPECT_EQ(bare.GetPoles(), 6);
}

TEST_F(CMotorParametersTest, BrakeUserCommandIsRankedByTheOwnersOfTheAxis)
{
    struct SCase
    {
        std::uint16_t owners;
        std::uint16_t source;
        EStatus expected;
    };
    for (const SCase& c : {SCase{0x2, 1, 106}, SCase{0x8, 1, 362}, SCase{0x10, 1, 298}, SCase{0x20, 1, 1},
                           SCase{0x2, 2, 0}, SCase{0x1, 2, 0}}) {
        m_protection.SetMask(c.owners);
        EXPECT_EQ(m_motor.SetBrakeUserCommand(c.source, 2), c.expected) << c.owners << " " << c.source;
    }
    m_protection.SetMask(0);
    EXPECT_EQ(m_motor.SetBrakeUserCommand(1, 3), 4);
    EXPECT_EQ(m_motor.GetBrakeUserCommand(), 2);
}

TEST_F(CMotorParametersTest, BrakeObserversHearOfBrakeChangesUpToEight)
{
    std::vector<int> order;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(m_motor.AddBrakeObserver([&order, i](CId id) { order.push_back(i * 10 + id.Get()); }));
    }
    EXPECT_FALSE(m_motor.AddBrakeObserver([&order](CId) { order.push_back(-1); }));
    ASSERT_EQ(m_motor.SetBrake(100), 0);
    // The latest first, each with identifier 1.
    EXPECT_EQ(order, (std::vector<int>{71, 61, 51, 41, 31, 21, 11, 1}));
    EXPECT_EQ(m_masks, (std::vector<std::uint64_t>{Bit(24)}));
}

TEST_F(CMotorParametersTest, AutoSetAndReservedDisAutoSetFlags)
{
    ASSERT_EQ(m_motor.SetAutoSet(false), 0);
    EXPECT_EQ(m_masks, (std::vector<std::uint64_t>{Bit(2)}));
    EXPECT_EQ(m_motor.SetDisAutoSet(63, false), 0);
    EXPECT_EQ(m_motor.SetDisAutoSet(29, true), 350);
    EXPECT_EQ(m_motor.SetDisAutoSet(64, false), 60);
    // A parameter follows the motor memory only while AUTOSET is on and its
    // own flag is clear.
    EXPECT_FALSE(m_motor.IsAutomatic(27));
    ASSERT_EQ(m_motor.SetAutoSet(true), 0);
    EXPECT_TRUE(m_motor.IsAutomatic(27));
    ASSERT_EQ(m_motor.SetDisAutoSet(28, true), 0);
    EXPECT_TRUE(m_motor.IsDynamicBrakeUser());
    EXPECT_FALSE(m_motor.IsAutomatic(28));
}

}  // namespace
