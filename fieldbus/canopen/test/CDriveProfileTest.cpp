// The CiA 402 drive profile over a described board: the position-mode
// scaling factors and their keywords and objects, the interpolation period,
// the emergency collection, cyclic synchronous velocity interpolation, mode
// changes from the command state, and the enumeration tables of the axis
// state machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CAxisObjects.h"
#include "CAxisStateMachine.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandState.h"
#include "CControlFactoryParams.h"
#include "CCurrentLoopCfgFactoryGroup.h"
#include "CDriveProfile.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CPowerFactoryParams.h"
#include "CReadWriteCommand.h"
#include "CScaling.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"

namespace CanOpen {

namespace {

// A fault mapping that hands out the lists a test gives it, once each.
class DriveProfileTest_Faults : public CCanFaults
{
public:
    explicit DriveProfileTest_Faults(CId axis) : CCanFaults(axis) {}
    void Give(std::size_t count, bool pending)
    {
        m_list.fill(SEmergencyEntry{});
        for (std::size_t i = 0; i < count; ++i) {
            m_list[i] = SEmergencyEntry{static_cast<std::uint16_t>(0x1000 * GetAxisId().Get() + i + 1), 0x81, 0};
        }
        m_has_list = count != 0;
        m_pending = pending;
    }
    const SEmergencyEntry* GetNewEmergencies(bool& pending) override
    {
        pending = m_pending;
        const bool has = m_has_list;
        m_has_list = false;
        return has ? m_list.data() : nullptr;
    }

private:
    std::array<SEmergencyEntry, CProfile::MAX_EMERGENCIES> m_list{};
    bool m_has_list = false;
    bool m_pending = false;
};

class DriveProfileTest : public ::testing::Test
{
protected:
    void Make(std::uint8_t axes)
    {
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t kind = 2;
        ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        m_profile = std::make_unique<CDriveProfile>(m_hw.GetSystemInfo(), nullptr, m_cycle_time, m_cycle_time_counter);
    }
    DriveProfileTest_Faults& Faults(std::uint16_t axis)
    {
        auto faults = std::make_unique<DriveProfileTest_Faults>(CId(axis));
        DriveProfileTest_Faults& ref = *faults;
        m_profile->GetAxis(CId(axis)).ReplaceCanFaults(std::move(faults));
        return ref;
    }
    // The axis objects in a dictionary of their own, with their keywords.
    void CreateAxisObjects()
    {
        m_profile->RegisterCommands(m_list);
        for (std::uint16_t axis = 1; axis <= m_profile->GetAxisCount(); ++axis) {
            m_profile->GetAxis(CId(axis)).CreateObjects(m_dictionary, m_list);
        }
    }
    std::int64_t Value(std::uint16_t index, std::uint8_t sub_index)
    {
        const CObject* object = m_dictionary.Find(index, sub_index);
        EXPECT_NE(object, nullptr) << std::hex << index << " " << int{sub_index};
        std::int64_t value = -1;
        if (object != nullptr) {
            EXPECT_EQ(object->ReadValue(value), STATUS_SUCCESS);
        }
        return value;
    }

    CHwInterface m_hw;
    std::uint32_t m_cycle_time = 16;
    std::uint32_t m_cycle_time_counter = 0;
    CCommandList m_list;
    CObjectDictionary m_dictionary;
    std::unique_ptr<CDriveProfile> m_profile;
};

TEST_F(DriveProfileTest, PositionModeFactorsFollowTheParameters)
{
    bool unit_mode = false;
    CPositionModeScaling scaling(CId(1), &unit_mode, 1);
    EXPECT_DOUBLE_EQ(scaling.GetPositionFactor(), 1.0 / 65536.0);
    EXPECT_DOUBLE_EQ(scaling.GetSpeedFactor(), 0.244140625);
    EXPECT_DOUBLE_EQ(scaling.GetAccelerationFactor(), 244.140625);
    EXPECT_DOUBLE_EQ(scaling.GetAcceleration16kHzFactor(), 3906.25);
    // The primary position scale converts one revolution to 65536.
    EXPECT_EQ(scaling.GetPositionScale().ToFieldbusAxis(65536LL * 65536LL), 65536);

    scaling.SetFeed(1000000);
    scaling.SetGearMotorRevolutions(10);
    EXPECT_DOUBLE_EQ(scaling.GetPositionFactor(), 1000000.0 / (10.0 * 4294967296.0));

    // While the flag is set nothing is recomputed; an unchanged value does
    // not recompute either once it is clear again.
    unit_mode = true;
    scaling.SetFeed(2000000);
    EXPECT_DOUBLE_EQ(scaling.GetPositionFactor(), 1000000.0 / (10.0 * 4294967296.0));
    unit_mode = false;
    scaling.SetFeed(2000000);
    EXPECT_DOUBLE_EQ(scaling.GetPositionFactor(), 1000000.0 / (10.0 * 4294967296.0));
    scaling.UpdateScaleFactors();
    EXPECT_DOUBLE_EQ(scaling.GetPositionFactor(), 2000000.0 / (10.0 * 4294967296.0));

    EXPECT_EQ(scaling.SetEncoderDirection(1), STATUS_SUCCESS);
    EXPECT_EQ(scaling.GetEncoderDirection(), 1);
    EXPECT_EQ(scaling.SetEncoderDirection(2), CmdStatus::InvalidData);
    EXPECT_EQ(scaling.GetEncoderDirection(), 1);
}

TEST_F(DriveProfileTest, TorqueFactorDividesTheCurrentProductAsAnInteger)
{
    // Peak 9 A, continuous 3.001 A: 3001 x 16931 = 50809931, by 1000 as an
    // integer 50809.
    const std::uint32_t continuous = 3001;
    ASSERT_EQ(m_hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops().SetFromRecord(
                  "ICont", ParamType::U32, sizeof continuous, reinterpret_cast<const std::uint8_t*>(&continuous)),
              STATUS_SUCCESS);
    const CTorqueScale scale(m_hw.GetSystemInfo(), CId(1));
    EXPECT_DOUBLE_EQ(scale.GetTorqueFactor(), 9000.0 / 50809.0);
    EXPECT_DOUBLE_EQ(scale.GetCurrentFactor(), 9000.0 / 16931.0);
}

TEST_F(DriveProfileTest, ToolUnitsHoldTheFactorsUntilTheyAreCleared)
{
    Make(1);
    m_profile->RegisterCommands(m_list);
    CPositionModeScaling& primary = m_profile->GetAxisScaling(CId(1))->GetPrimaryScaling();
    CCommand* tool_units = m_list.GetCommandInstance(CDriveProfile::ID_TUNESTAGEUNITS, 1);

    ASSERT_EQ(tool_units->SetValue(0), STATUS_SUCCESS);
    ASSERT_EQ(tool_units->SetValue(1), STATUS_SUCCESS);
    ASSERT_EQ(m_list.GetCommandInstance(CPositionModeScaling::ID_FC_PRIMARY_FEED, 1)->SetValue(131072),
              STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(primary.GetPositionFactor(), 1.0 / 65536.0);
    ASSERT_EQ(tool_units->SetValue(1), STATUS_SUCCESS);
    ASSERT_EQ(tool_units->SetValue(0), STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(primary.GetPositionFactor(), 2.0 / 65536.0);
}

TEST_F(DriveProfileTest, AxisObjectsOfTwoAxes)
{
    Make(2);
    CreateAxisObjects();
    struct Name
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* name;
    };
    for (const Name n : {Name{0x60E9, 1, "1st additional feed constant - feed - Axis 1"},
                         Name{0x68F1, 5, "5th additional encoder inversion - Axis 2"},
                         Name{0x60E8, 2, "2nd additional gear ratio - motor shaft revolutions - Axis 1"},
                         Name{0x6092, 1, "Feed - Axis 1"}, Name{0x6891, 2, "Shaft revolutions - Axis 2"},
                         Name{0x6041, 0, "Statusword - Axis 1"}, Name{0x500E, 1, "Reserved 500eh sub 01h"}}) {
        const CObject* object = m_dictionary.Find(n.index, n.sub_index);
        ASSERT_NE(object, nullptr) << n.name;
        EXPECT_EQ(object->m_name, n.name);
    }
    EXPECT_EQ(m_dictionary.GetIndexName(0x68E9), "Additional feed constant - feed - Axis 2");
    EXPECT_EQ(Value(0x6092, 1), 65536);
    EXPECT_EQ(Value(0x60E9, 0), 5);
    EXPECT_EQ(Value(0x6040, 0), 0);
    EXPECT_EQ(Value(0x500E, 0), 5);
    EXPECT_EQ(Value(0x510E, 0), 5);
    EXPECT_EQ(Value(0x68C2, 0), 2);
    // The additional keywords of both axes live side by side.
    CCommand* feed = m_list.FindCommand("AXIS2.CANOPEN.FC2.FEED").Value();
    ASSERT_EQ(feed->SetValue(1000), STATUS_SUCCESS);
    EXPECT_EQ(Value(0x68E9, 2), 1000);
    EXPECT_EQ(Value(0x60E9, 2), 65536);
    EXPECT_EQ(m_list.FindCommand("AXIS1.CANOPEN.FB5.DIR").Value()->SetValue(2), CmdStatus::AboveMaximum);
}

TEST_F(DriveProfileTest, CycleTimeGivesTheInterpolationPeriod)
{
    Make(2);
    struct Case
    {
        std::uint32_t ticks;
        std::uint8_t value;
        std::int8_t index;
    };
    for (const Case c : {Case{16, 1, -3}, Case{4, 25, -5}, Case{8, 5, -4}, Case{24, 15, -4}, Case{1, 6, -5},
                         Case{0, 0, 0}}) {
        SCOPED_TRACE(c.ticks);
        m_profile->SetCycleTime(0, c.ticks);
        for (std::uint16_t axis = 1; axis <= 2; ++axis) {
            EXPECT_EQ(m_profile->GetAxis(CId(axis)).m_interpolation_period_value, c.value);
            EXPECT_EQ(m_profile->GetAxis(CId(axis)).m_interpolation_period_index, c.index);
        }
    }
    m_profile->SetCycleTime(0, 16);
    m_profile->SetCycleTime(CDriveProfile::CYCLE_MODE_KEEP, 4);
    EXPECT_EQ(m_profile->GetAxis(CId(2)).m_interpolation_period_value, 1);
    EXPECT_EQ(m_profile->GetAxis(CId(2)).m_interpolation_period_index, -3);
}

// The profile counts the ticks of the fieldbus cycle it was given: with no
// cycle start from the fieldbus, each call is the next tick and the count
// wraps at the cycle, so every fourth call starts a cycle of four ticks.
TEST_F(DriveProfileTest, VelocityInterpolationExtrapolatesAndTakesNewTargets)
{
    Make(1);
    std::int64_t written = 0;
    CReadWriteCommand<std::int64_t> velocity(
        700, "TEST.VELOCITY", 1, 0, 0, 0, 1, true, std::make_shared<CGetCmdDataDirect<std::int64_t>>(&written),
        std::make_shared<CSetCmdDataDirect<std::int64_t>>(&written),
        std::make_shared<CCommandLimitsMinMax<std::int64_t>>(-1000000, 1000000));
    CAxisStateMachine& machine = m_profile->GetAxis(CId(1)).GetStateMachine();
    m_cycle_time = 4;
    machine.SetVelocityCommand(&velocity);
    machine.m_state = CAxisStateMachine::STATE_OPERATION_ENABLED;
    machine.ApplyMode(CAxisStateMachine::CyclicSynchronousVelocity);
    machine.m_csv_previous = 0;
    machine.m_csv_current = 100;

    std::vector<std::int64_t> commands;
    std::vector<std::uint32_t> ticks;
    const auto cycle = [&] {
        commands.clear();
        ticks.clear();
        for (int call = 0; call < 4; ++call) {
            ticks.push_back(m_cycle_time_counter);
            m_profile->InterpolateCommands();
            commands.push_back(written);
        }
    };
    cycle();
    EXPECT_EQ(commands, (std::vector<std::int64_t>{125, 150, 175, 200}));
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    machine.m_csv_target = 300;
    machine.m_csv_new_target = true;
    cycle();
    EXPECT_EQ(commands, (std::vector<std::int64_t>{225, 250, 275, 300}));
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // A cycle shortened under a later tick counts on within the new cycle:
    // tick 9 of 16 is tick 1 of 4, the next call tick 2.
    m_cycle_time_counter = 9;
    m_profile->InterpolateCommands();
    EXPECT_EQ(written, 250);
    EXPECT_EQ(m_cycle_time_counter, 2U);
    // Another mode is not interpolated; the ticks are counted all the same.
    machine.ApplyMode(CAxisStateMachine::CyclicSynchronousPosition);
    written = 0;
    cycle();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{2, 3, 0, 1}));
    // Without a cycle there are no ticks to count.
    m_cycle_time = 0;
    m_profile->InterpolateCommands();
    EXPECT_EQ(m_cycle_time_counter, 0U);
}

TEST_F(DriveProfileTest, EmergenciesAreCollectedWithoutLoss)
{
    Make(2);
    DriveProfileTest_Faults& first = Faults(1);
    DriveProfileTest_Faults& second = Faults(2);
    bool pending = false;

    first.Give(0, true);
    EXPECT_EQ(m_profile->GetPendingEmergencies(pending), nullptr);
    EXPECT_TRUE(pending);

    first.Give(3, false);
    const SEmergencyEntry* list = m_profile->GetPendingEmergencies(pending);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(pending);
    EXPECT_EQ(list[2].code, 0x1003);
    EXPECT_EQ(list[3].code, 0);

    first.Give(16, false);
    list = m_profile->GetPendingEmergencies(pending);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[15].code, 0x1010);

    // 10 + 10: 16 now (no terminator), the other 4 on the next call.
    first.Give(10, false);
    second.Give(10, false);
    list = m_profile->GetPendingEmergencies(pending);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(pending);
    EXPECT_EQ(list[9].code, 0x100A);
    EXPECT_EQ(list[10].code, 0x2001);
    EXPECT_EQ(list[15].code, 0x2006);
    list = m_profile->GetPendingEmergencies(pending);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(pending);
    EXPECT_EQ(list[0].code, 0x2007);
    EXPECT_EQ(list[3].code, 0x200A);
    EXPECT_EQ(list[4].code, 0);
    EXPECT_EQ(m_profile->GetPendingEmergencies(pending), nullptr);
}

TEST_F(DriveProfileTest, AxisStatesAndModeChanges)
{
    Make(2);
    EXPECT_FALSE(m_profile->IsAnyAxisOperationEnabled());
    m_profile->GetAxis(CId(2)).GetStateMachine().m_state = CAxisStateMachine::STATE_OPERATION_ENABLED;
    EXPECT_TRUE(m_profile->IsAnyAxisOperationEnabled());

    CAxisStateMachine& machine = m_profile->GetAxis(CId(1)).GetStateMachine();
    constexpr std::uint32_t velocity_fieldbus = CCommandState::OP_VELOCITY | CCommandState::SOURCE_FIELDBUS;
    // The requested mode is already shown: an unrequested change.
    m_profile->OnCommandStateChanged(CId(1), velocity_fieldbus);
    EXPECT_EQ(machine.m_unrequested_mode_change, 1U);
    // A pattern of another mode: unrequested too.
    machine.m_requested_mode = CAxisStateMachine::CyclicSynchronousVelocity;
    m_profile->OnCommandStateChanged(CId(1), CCommandState::OP_POSITION | CCommandState::SOURCE_FIELDBUS);
    EXPECT_EQ(machine.m_unrequested_mode_change, 2U);
    EXPECT_EQ(machine.m_mode_display, 0);
    // The requested mode's pattern (pending bits aside) applies it.
    m_profile->OnCommandStateChanged(CId(1), velocity_fieldbus | CCommandState::PENDING_OTHER);
    EXPECT_EQ(machine.m_unrequested_mode_change, 2U);
    EXPECT_EQ(machine.m_mode_display, CAxisStateMachine::CyclicSynchronousVelocity);
    EXPECT_EQ(m_profile->GetAxisModeClass(CId(1)), CAxisStateMachine::MODE_CLASS_CYCLIC);
}

TEST_F(DriveProfileTest, UnknownAxisIsOutOfRange)
{
    Make(1);
    EXPECT_NE(m_profile->GetAxisScaling(CId(1)), nullptr);
    for (const std::uint16_t axis : {2, 3}) {
        try {
            (void)m_profile->GetAxisScaling(CId(axis));
            ADD_FAILURE() << axis;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vector subscript");
        }
    }
    EXPECT_THROW((void)m_profile->GetAxisModeClass(CId(2)), std::out_of_range);
    EXPECT_THROW(m_profile->OnCommandStateChanged(CId(2), 0), std::out_of_range);
}

TEST(DriveProfileTables, StateMachineEnumerationTables)
{
    const EnumDescription& target = CAxisStateMachine::TARGET_POSITION_MODE_DESCRIPTION;
    EXPECT_EQ(target.title, "Target Position Mode");
    EXPECT_EQ(target.values.size(), 2U);
    EXPECT_EQ(target.values.at(0), "Motion Task Finished");
    EXPECT_EQ(target.values.at(1), "In Position Window");
    const EnumDescription& control = CAxisStateMachine::CONTROL_BIT_MODE_DESCRIPTION;
    EXPECT_EQ(control.title, "Control Bit Mode");
    EXPECT_EQ(control.values.size(), 2U);
    EXPECT_EQ(control.values.at(0), "None");
    EXPECT_EQ(control.values.at(1), "MODPDIR Sign Only");
}

}  // namespace

}  // namespace CanOpen
