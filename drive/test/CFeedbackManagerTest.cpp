// The feedback manager: channel and axis registration, the connect
// operations with their refusals, the default connections, the fault clear
// at enable and the four feedback-source keywords.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CFeedbackManager.h"
#include "CFeedbackManager_Commands.h"
#include "CFieldbus.h"
#include "CGantryControl.h"
#include "CHwInterface.h"
#include "CPositionFeedback.h"
#include "CUnits.h"
#include "FakeAxis.h"
#include "Feedback/CFeedback.h"
#include "FakePositionFeedback.h"
#include "IAxis.h"
#include "ScopedLogCapture.h"

namespace {

// A channel that counts its fault clears and what it was told.
class ClearingFeedback : public FakePositionFeedback
{
public:
    using FakePositionFeedback::FakePositionFeedback;
    bool ClearFeedbackFaults(bool used) override
    {
        clears.push_back(used);
        return true;
    }
    std::vector<bool> clears;
};

// A fieldbus that records the position-loop connections it is told of.
class ConnectionRecordingFieldbus : public CFieldbus
{
public:
    explicit ConnectionRecordingFieldbus(CHwInterface& hw) : CFieldbus(hw, FieldbusTypes::ANALOG, "CFieldbus") {}
    bool QueryAxisFlag(CId) override { return false; }
    void OnPositionLoopFeedbackChanged(CId axis, CId channel, CFeedbackUserParameters* parameters) override
    {
        calls.push_back({axis.Get(), channel.Get(), parameters});
    }
    struct SCall
    {
        std::uint16_t axis;
        std::uint16_t channel;
        CFeedbackUserParameters* parameters;
        bool operator==(const SCall&) const = default;
    };
    std::vector<SCall> calls;
};

struct Manager : ::testing::Test
{
    CFeedbackManager manager;
    FakeAxis axis1{1};
    FakeAxis axis2{2};
    FakePositionFeedback fb1{45, 1};
    FakePositionFeedback fb2{1, 2};
    FakePositionFeedback fb3{1, 3};
    ScopedLogCapture log;

    ~Manager() override { manager.Reset(); }
};

TEST_F(Manager, RegistrationRefusesDuplicateIdsAndListsIdsInOrder)
{
    manager.RegisterAxis(axis1);
    manager.RegisterAxis(axis1);
    FakePositionFeedback other2{1, 2};
    for (IPositionFeedback* feedback : std::vector<IPositionFeedback*>{&fb1, &fb2, &other2, &fb3}) {
        manager.RegisterFeedback(*feedback);
    }
    EXPECT_TRUE(log.Contains("Cannot register axis 1 because an axis with the same id is already registered"));
    EXPECT_TRUE(log.Contains("Cannot register feedback 2 because a feedback with the same id is already registered"));
    EXPECT_EQ(manager.FindFeedback(2), &fb2);
    EXPECT_EQ(manager.GetAxisCount(), 1U);
    EXPECT_EQ(manager.GetFeedbackIds(true), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(manager.GetFeedbackIds(false), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(manager.GetILSource(1).has_value());
    EXPECT_FALSE(manager.GetILSource(7).has_value());
}

TEST_F(Manager, TablesHoldTenAndRefuseMoreSilently)
{
    std::vector<std::unique_ptr<FakePositionFeedback>> feedbacks;
    for (std::uint8_t id = 1; id <= 11; ++id) {
        feedbacks.push_back(std::make_unique<FakePositionFeedback>(1, id));
        manager.RegisterFeedback(*feedbacks.back());
    }
    EXPECT_EQ(manager.GetFeedbackCount(), 10U);
    EXPECT_EQ(manager.FindFeedback(11), nullptr);
    EXPECT_EQ(log.Lines().size(), 0U);
}

TEST_F(Manager, DefaultsConnectChannelOneAndAddNullChannelsOnlyWhereMissing)
{
    manager.RegisterAxis(axis1);
    manager.ConnectDefaultFeedbacks(1);
    EXPECT_TRUE(log.Contains("Adding null position feedback 1"));
    ASSERT_NE(axis1.il, nullptr);
    EXPECT_EQ(axis1.il->GetNumber(), 1);
    EXPECT_EQ(axis1.pl, axis1.il);
    EXPECT_EQ(axis1.vl, axis1.il);
    EXPECT_EQ(axis1.gear, axis1.il);
    EXPECT_EQ(axis1.il->GetPositionAddress() != nullptr && *axis1.il->GetPositionAddress() == 0, true);
    // The null channel holds a device of its own without an encoder.
    ASSERT_NE(axis1.il->GetDevice(), nullptr);
    EXPECT_FALSE(axis1.il->GetDevice()->HasValidMotorData());
    EXPECT_EQ(axis1.il->GetDevice()->GetResolution(), 1U);
    // Its own units count positions, as every channel's do.
    EXPECT_STREQ(axis1.il->GetUnits()->GetLabel(CUnits::LABEL_POSITION), " [Counts]");
    manager.Reset();
    EXPECT_EQ(manager.GetFeedbackCount(), 0U);
    EXPECT_EQ(manager.GetAxisCount(), 0U);

    ScopedLogCapture second;
    manager.RegisterAxis(axis1);
    manager.RegisterAxis(axis2);
    manager.RegisterFeedback(fb1);
    manager.RegisterFeedback(fb2);
    manager.RegisterFeedback(fb3);
    manager.ConnectDefaultFeedbacks(2);
    EXPECT_FALSE(second.Contains("Adding null position feedback"));
    EXPECT_EQ(axis1.il, &fb1);
    EXPECT_EQ(axis2.il, &fb2);
    EXPECT_EQ(axis2.gear, &fb2);
    EXPECT_EQ(manager.GetPLSource(2), std::optional<std::uint16_t>(2));
    EXPECT_FALSE(manager.IsFeedbackUsedAsSource(3));
}

TEST_F(Manager, ConnectRefusalsChangeNothing)
{
    manager.RegisterAxis(axis1);
    manager.RegisterFeedback(fb1);
    manager.RegisterFeedback(fb2);
    ASSERT_EQ(manager.ConnectILFeedback(1, 1), STATUS_SUCCESS);

    EXPECT_EQ(manager.ConnectPLFeedback(1, 3), 1);
    EXPECT_TRUE(log.Contains("Unable to connect feedback 1 to axis PL source 3. Axis cannot be found."));
    EXPECT_EQ(manager.ConnectVLFeedback(4, 1), 1);
    EXPECT_TRUE(log.Contains("Unable to connect feedback 4 to axis VL source 1. Feedback cannot be found."));

    axis1.enabled = true;
    EXPECT_EQ(manager.ConnectILFeedback(2, 1), 11);
    EXPECT_EQ(manager.ConnectGearFeedback(2, 1), 11);
    EXPECT_TRUE(log.Contains("Cannot connect feedback 2 to axis IL source 1 because axis is enabled."));
    EXPECT_TRUE(log.Contains("Cannot connect feedback 2 to axis GEAR source 1 because axis is enabled."));
    EXPECT_EQ(manager.GetILSource(1), std::optional<std::uint16_t>(1));
    EXPECT_EQ(axis1.il, &fb1);
    EXPECT_TRUE(manager.IsFeedbackUsedByEnabledAxis(1));
    EXPECT_FALSE(manager.IsFeedbackUsedByEnabledAxis(2));

    // An axis that refuses the channel keeps its old source in the table.
    axis1.enabled = false;
    axis1.refuse_il = true;
    EXPECT_EQ(manager.ConnectILFeedback(2, 1), 3);
    EXPECT_EQ(manager.GetILSource(1), std::optional<std::uint16_t>(1));
    EXPECT_EQ(axis1.il, &fb1);
}

// Only a position-loop connection tells the fieldbus: the axis, the channel
// and the user parameters of the channel at that table position. Connecting a channel that already feeds an axis
// sends a running gantry back to waiting for a homing, its homed flag
// cleared; gearing does not.
TEST_F(Manager, PositionLoopConnectionReachesTheFieldbusAndUsedChannelsRehomeTheGantry)
{
    CHwInterface hw;
    ConnectionRecordingFieldbus fieldbus{hw};
    CGantryControl gantry;
    CPositionFeedback channel(CId(1), 1, {-1, 1, 45});
    manager.RegisterAxis(axis1);
    manager.RegisterAxis(axis2);
    manager.RegisterFeedback(channel);
    manager.RegisterFeedback(fb2);
    manager.SetFieldbus(&fieldbus);
    manager.SetGantryControl(&gantry);
    ASSERT_EQ(manager.ConnectPLFeedback(1, 2), STATUS_SUCCESS);
    ASSERT_EQ(manager.ConnectPLFeedback(2, 1), STATUS_SUCCESS);
    ASSERT_EQ(manager.ConnectILFeedback(1, 1), STATUS_SUCCESS);
    const std::vector<ConnectionRecordingFieldbus::SCall> expected{{2, 1, &channel.GetUserParameters()},
                                                                   {1, 2, &fb2.GetUserParameters()}};
    EXPECT_EQ(fieldbus.calls, expected);

    ASSERT_EQ(gantry.SetState(3), STATUS_SUCCESS);
    gantry.SetBypass(1);
    ASSERT_EQ(manager.ConnectGearFeedback(1, 2), STATUS_SUCCESS);
    EXPECT_EQ(gantry.GetState(), 3);
    ASSERT_EQ(manager.ConnectVLFeedback(1, 2), STATUS_SUCCESS);
    EXPECT_EQ(gantry.GetState(), 1);
    EXPECT_EQ(gantry.GetBypass(), 0);
}

TEST_F(Manager, EnableClearsFaultsOfFaultedChannelsWithTheirUse)
{
    ClearingFeedback used{45, 1};
    ClearingFeedback unused{1, 2};
    ClearingFeedback clean{1, 3};
    manager.RegisterAxis(axis1);
    manager.RegisterFeedback(used);
    manager.RegisterFeedback(unused);
    manager.RegisterFeedback(clean);
    manager.ConnectDefaultFeedbacks(1);
    used.faults = 0x20000;
    unused.faults = 0x20000;
    manager.UpdateFeedbackUsage();
    EXPECT_EQ(used.clears, std::vector<bool>{true});
    EXPECT_EQ(unused.clears, std::vector<bool>{false});
    EXPECT_TRUE(clean.clears.empty());
}

// The keywords, executed as the interpreter does.
struct SourceKeywords : Manager
{
    CCommandList list;

    void SetUp() override
    {
        manager.RegisterAxis(axis1);
        manager.RegisterFeedback(fb1);
        manager.RegisterFeedback(fb2);
        manager.RegisterFeedback(fb3);
        manager.ConnectDefaultFeedbacks(1);
        manager.RegisterCommands(list);
    }
    CCommand& Keyword(const char* name) { return *list.FindCommand(name).Value(); }
    EStatus Write(const char* name, std::uint64_t value)
    {
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.value = value;
        return Keyword(name).Execute(request);
    }
    std::uint64_t Read(const char* name)
    {
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        EXPECT_EQ(Keyword(name).Execute(request), STATUS_SUCCESS);
        return request.value;
    }
};

TEST_F(SourceKeywords, WriteAnswersFollowTheTable)
{
    struct Case
    {
        const char* name;
        std::uint64_t value;
        EStatus status;
    };
    const Case cases[] = {
        {"AXIS1.IL.FBSOURCE", 0, 9},   {"AXIS1.IL.FBSOURCE", 300, 4}, {"AXIS1.IL.FBSOURCE", 7, 9},
        {"AXIS1.VL.FBSOURCE", 300, 3}, {"AXIS1.VL.FBSOURCE", 7, 9},   {"AXIS1.PL.FBSOURCE", 300, 3},
        {"AXIS1.GEAR.FBSOURCE", 300, 3}, {"AXIS1.GEAR.FBSOURCE", 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        EXPECT_EQ(Write(c.name, c.value), c.status);
    }
    EXPECT_EQ(Read("AXIS1.IL.FBSOURCE"), 1U);
}

TEST_F(SourceKeywords, CurrentLoopSourceCarriesTheFollowingLoops)
{
    ASSERT_EQ(Write("AXIS1.IL.FBSOURCE", 3), STATUS_SUCCESS);
    EXPECT_EQ(Read("AXIS1.IL.FBSOURCE"), 3U);
    EXPECT_EQ(Read("AXIS1.VL.FBSOURCE"), 0U);
    EXPECT_EQ(Read("AXIS1.PL.FBSOURCE"), 0U);
    EXPECT_EQ(axis1.vl, &fb3);
    EXPECT_EQ(axis1.pl, &fb3);

    // A VL source of its own stops following; IL then leaves VL alone.
    ASSERT_EQ(Write("AXIS1.VL.FBSOURCE", 2), STATUS_SUCCESS);
    EXPECT_EQ(Read("AXIS1.VL.FBSOURCE"), 2U);
    ASSERT_EQ(Write("AXIS1.IL.FBSOURCE", 1), STATUS_SUCCESS);
    EXPECT_EQ(axis1.vl, &fb2);
    EXPECT_EQ(axis1.pl, &fb1);
    ASSERT_EQ(Write("AXIS1.VL.FBSOURCE", 0), STATUS_SUCCESS);
    EXPECT_EQ(axis1.vl, &fb1);

    axis1.enabled = true;
    EXPECT_EQ(Write("AXIS1.IL.FBSOURCE", 2), 11);
    EXPECT_EQ(Write("AXIS1.PL.FBSOURCE", 0), 9);
}

TEST_F(SourceKeywords, GearSourceClearsAndReportsConflicts)
{
    EXPECT_EQ(Read("AXIS1.GEAR.FBSOURCE"), 1U);
    axis1.warnings = GearFBSourceCommand::WARNING_GEAR_SOURCE;
    EXPECT_TRUE(Keyword("AXIS1.GEAR.FBSOURCE").HasConfigConflict());
    const CConfigConflictReasons reasons = Keyword("AXIS1.GEAR.FBSOURCE").GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 3U);
    EXPECT_EQ(reasons[0].name, "AXIS1.IL.FBSOURCE");
    EXPECT_EQ(reasons[2].name, "AXIS1.PL.FBSOURCE");
    EXPECT_EQ(reasons[2].template_index, 16);

    ASSERT_EQ(Write("AXIS1.GEAR.FBSOURCE", 0), STATUS_SUCCESS);
    EXPECT_EQ(Read("AXIS1.GEAR.FBSOURCE"), 0U);
    EXPECT_EQ(axis1.gear, nullptr);
    const CConfigConflictReasons none = Keyword("AXIS1.GEAR.FBSOURCE").GetConfigConflictReasons();
    ASSERT_EQ(none.size(), 1U);
    EXPECT_EQ(none[0].name, "");

    EXPECT_EQ(manager.ClearGearFeedback(5), 1);
    EXPECT_TRUE(log.Contains("Cannot clear the feedback to GEAR source. Axis not found. (axis: 5)"));
    EXPECT_TRUE(log.Contains("Unable to clear gear source on axis 5, Axis cannot be found"));
}

TEST_F(SourceKeywords, ValueListsLimitsDefaultsAndUse)
{
    CCommandRequest request;
    request.operation = CmdOperation::ValueList;
    ASSERT_EQ(Keyword("AXIS1.IL.FBSOURCE").Execute(request), STATUS_SUCCESS);
    EXPECT_EQ(request.GetListCount(), 3U);
    EXPECT_EQ(Keyword("AXIS1.IL.FBSOURCE").GetMin(), 1U);
    EXPECT_EQ(Keyword("AXIS1.VL.FBSOURCE").GetMin(), 0U);
    EXPECT_EQ(Keyword("AXIS1.VL.FBSOURCE").GetMax(), 3U);
    EXPECT_EQ(Keyword("AXIS1.IL.FBSOURCE").GetNvOrder(), 3);
    EXPECT_EQ(Keyword("AXIS1.PL.FBSOURCE").GetNvOrder(), 2);
    EXPECT_EQ(Keyword("AXIS1.GEAR.FBSOURCE").GetFlags() & 0xFFFFFFFFU, 0x8000202U);
    std::uint64_t value = 9;
    ASSERT_EQ(Keyword("AXIS1.IL.FBSOURCE").GetDefaultValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);
    EXPECT_TRUE(Keyword("AXIS1.IL.FBSOURCE").IsInUse());
    axis1.motor_type = 10;
    EXPECT_FALSE(Keyword("AXIS1.IL.FBSOURCE").IsInUse());
    request.operation = CmdOperation::Help;
    EXPECT_EQ(Keyword("AXIS1.IL.FBSOURCE").Execute(request), 3);
}

}  // namespace
