// The brake outputs and their assignment to axes over a stand-in axis
// manager: defaults, the refusals while an axis is enabled, who is told of a
// change, and the keywords.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAxisManager.h"
#include "CBrakeControl.h"
#include "CBrakes.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CMotionProtection.h"
#include "CMotorParameters.h"
#include "CRequiredParametersManager.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"

namespace {

class RecordingSafety : public Safety::CSafetySystem
{
public:
    RecordingSafety() : CSafetySystem(0, 0) {}
    void RegisterCommands(CCommandList& /*list*/) override {}
    EStatus PrintInfo(CCharBuf& /*output*/) override { return 0; }
    void ResetBrakeTestState(std::uint16_t brake) override { changed.push_back(brake); }
    std::vector<std::uint16_t> changed;
};

// Two axes, each with its two brake controls, and their enable states.
class TwoAxes : public CAxisManager
{
public:
    explicit TwoAxes(std::uint8_t count) : m_count(count)
    {
        CConvert::SetPeakCurrent(CId(1), 9.0);
        CConvert::SetPeakCurrent(CId(2), 9.0);
        for (std::uint16_t axis = 1; axis <= 2; ++axis) {
            for (std::uint16_t brake = 1; brake <= 2; ++brake) {
                m_controls[axis - 1U][brake - 1U] = std::make_unique<CBrakeControl>(axis, brake, *m_motors[axis - 1U]);
            }
        }
    }
    std::uint8_t GetAxisCount() const override { return m_count; }
    CBrakeControl* GetBrakeControl(std::uint16_t axis, std::uint16_t brake) override
    {
        return m_controls[axis - 1U][brake - 1U].get();
    }
    std::optional<std::uint16_t> FindAxisOfBrakeControl(const CBrakeControl* control) override
    {
        for (std::uint16_t axis = 1; axis <= m_count; ++axis) {
            for (const auto& own : m_controls[axis - 1U]) {
                if (own.get() == control) {
                    return axis;
                }
            }
        }
        return std::nullopt;
    }
    bool IsAxisEnabled(std::uint16_t axis) const override { return m_enabled[axis - 1U]; }

    std::array<bool, 2> m_enabled{};

private:
    std::uint8_t m_count;
    CRequiredParametersManager m_required;
    CMotionProtection m_protection;
    std::array<std::unique_ptr<CMotorParameters>, 2> m_motors{
        std::make_unique<CMotorParameters>(1, m_required, m_protection),
        std::make_unique<CMotorParameters>(2, m_required, m_protection)};
    std::array<std::array<std::unique_ptr<CBrakeControl>, 2>, 2> m_controls;
};

class CBrakesTest : public ::testing::Test
{
protected:
    void Build(std::uint8_t axes, std::uint8_t brakes)
    {
        m_axes = std::make_unique<TwoAxes>(axes);
        m_brakes.SetAxisManager(m_axes.get());
        ASSERT_TRUE(m_brakes.SetBrakeCount(brakes, nullptr, &m_safety));
        m_brakes.RegisterCommands(m_list);
        for (std::uint16_t b = 1; b <= brakes; ++b) {
            auto [status, brake] = m_brakes.GetBrake(b);
            ASSERT_EQ(status, 0);
            brake->GetNotifier().AppendObserver(
                new CBrake::AssignmentNotifier::CCustomisedObserverStdFunction([this](CId n) { m_told.push_back(n.Get()); }));
        }
    }
    std::uint64_t Read(std::uint16_t id, std::uint16_t brake)
    {
        std::uint64_t value = 99;
        EXPECT_EQ(m_list.GetValue(id, value, 0, brake), 0);
        return value;
    }
    EStatus WriteAxis(std::uint16_t brake, std::uint64_t axis) { return m_list.SetValue(CBrakes::ID_AXIS, axis, 0, brake); }

    RecordingSafety m_safety;
    std::unique_ptr<TwoAxes> m_axes;
    CBrakes m_brakes;
    CCommandList m_list;
    std::vector<std::uint16_t> m_told;
};

TEST_F(CBrakesTest, DefaultsFollowTheAxisCountButNothingIsAssignedUntilWritten)
{
    struct SCase
    {
        std::uint8_t axes;
        std::uint64_t brake1;
        std::uint64_t brake2;
    };
    for (const SCase& c : {SCase{1, 1, 0}, SCase{2, 1, 2}, SCase{3, 0, 0}}) {
        CBrakes brakes;
        TwoAxes axes(c.axes);
        brakes.SetAxisManager(&axes);
        ASSERT_TRUE(brakes.SetBrakeCount(2, nullptr, &m_safety));
        CCommandList list;
        brakes.RegisterCommands(list);
        CCommandRequest request;
        request.operation = CmdOperation::Default;
        ASSERT_EQ(list.GetCommandInstance(CBrakes::ID_AXIS, 1)->Execute(request), 0);
        EXPECT_EQ(request.value, c.brake1) << int(c.axes);
        ASSERT_EQ(list.GetCommandInstance(CBrakes::ID_AXIS, 2)->Execute(request), 0);
        EXPECT_EQ(request.value, c.brake2) << int(c.axes);
        request.operation = CmdOperation::Maximum;
        ASSERT_EQ(list.GetCommandInstance(CBrakes::ID_AXIS, 2)->Execute(request), 0);
        EXPECT_EQ(request.value, c.axes);
    }
    Build(2, 2);
    EXPECT_EQ(Read(CBrakes::ID_AXIS, 1), 0u);
    EXPECT_EQ(Read(CBrakes::ID_STATE, 1), 0u);
}

TEST_F(CBrakesTest, ReassignmentIsRefusedWhileAnAxisIsEnabledAndToldOnceOtherwise)
{
    Build(2, 2);
    ASSERT_EQ(WriteAxis(1, 1), 0);
    EXPECT_EQ(m_safety.changed, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(m_told, (std::vector<std::uint16_t>{1}));

    // Neither the old nor the new axis may be enabled.
    for (const std::array<bool, 2> enabled : {std::array<bool, 2>{true, false}, std::array<bool, 2>{false, true}}) {
        m_axes->m_enabled = enabled;
        EXPECT_EQ(WriteAxis(1, 2), 11);
        EXPECT_EQ(Read(CBrakes::ID_AXIS, 1), 1u);
    }
    m_axes->m_enabled = {false, false};
    m_safety.changed.clear();
    m_told.clear();
    ASSERT_EQ(WriteAxis(1, 2), 0);
    EXPECT_EQ(Read(CBrakes::ID_AXIS, 1), 2u);
    EXPECT_EQ(m_brakes.GetBrake(1).second->GetControl(), m_axes->GetBrakeControl(2, 1));
    EXPECT_EQ(m_safety.changed, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(m_told, (std::vector<std::uint16_t>{1}));

    // The same axis again tells nobody; 0 always tells.
    ASSERT_EQ(WriteAxis(1, 2), 0);
    EXPECT_EQ(m_told.size(), 1u);
    ASSERT_EQ(WriteAxis(1, 0), 0);
    ASSERT_EQ(WriteAxis(1, 0), 0);
    EXPECT_EQ(m_told, (std::vector<std::uint16_t>{1, 1, 1}));
    EXPECT_EQ(m_safety.changed.size(), 3u);
    EXPECT_EQ(Read(CBrakes::ID_AXIS, 1), 0u);
}

TEST_F(CBrakesTest, OutOfRangeAxesAndBrakesAreRefused)
{
    Build(1, 2);
    EXPECT_EQ(m_brakes.SetBrakeAxis(2, CId(2)), 3);
    EXPECT_EQ(m_brakes.SetBrakeAxis(3, CId(1)), 250);
    EXPECT_EQ(m_brakes.GetBrake(3).first, 250);
    EXPECT_EQ(m_brakes.GetBrakeAxis(0).first, 250);
    CCommandRequest request;
    CCommand* keyword = m_list.GetCommandInstance(CBrakes::ID_AXIS, 1);
    request.operation = CmdOperation::Write;
    request.value = 2;
    EXPECT_EQ(keyword->Execute(request), 4);
    request.operation = CmdOperation::WriteInternal;
    EXPECT_EQ(keyword->Execute(request), 3);
    request.value = 0x10001;
    EXPECT_EQ(keyword->Execute(request), 3);
    EXPECT_TRUE(m_told.empty());
}

TEST_F(CBrakesTest, KeywordObserversHearEveryBrakeUntilTheirPlacesAreFull)
{
    Build(2, 2);
    CCommand* axis = m_list.GetCommandInstance(CBrakes::ID_AXIS, 1);
    std::vector<std::uint64_t> heard;
    ASSERT_TRUE(axis->SetObserverFunction([&heard](std::uint64_t b) { heard.push_back(b); }));
    ASSERT_EQ(WriteAxis(2, 2), 0);
    ASSERT_EQ(WriteAxis(1, 1), 0);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{2, 1}));
    // One place is taken by the fixture and one above: eight more fit.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(axis->SetObserverFunction([](std::uint64_t) {}));
    }
    EXPECT_FALSE(axis->SetObserverFunction([](std::uint64_t) {}));
}

TEST_F(CBrakesTest, CountIsSetOnceAndZeroMakesNoBrakes)
{
    ScopedLogCapture log;
    Build(2, 0);
    EXPECT_EQ(m_brakes.GetBrakeCount(), 0u);
    EXPECT_FALSE(m_list.FindCommand("BRAKE1.AXIS").HasValue());
    EXPECT_FALSE(m_brakes.SetBrakeCount(2, nullptr, &m_safety));
    EXPECT_TRUE(log.Contains(CBrakes::TEXT_TABLE_EXISTS));

    CBrakes orphan;
    EXPECT_FALSE(orphan.SetBrakeCount(1, nullptr, &m_safety));
    EXPECT_TRUE(log.Contains(CBrakes::TEXT_NO_AXIS_MANAGER));
    EXPECT_THROW(CBrake(nullptr, 1, nullptr, std::nullopt), AssertException);
    EXPECT_THROW(CBrake(nullptr, 3, &m_safety, std::nullopt), std::runtime_error);
}

}
