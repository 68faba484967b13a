// The axis's own keywords on axes built without a started drive (a one-axis
// drive without position indexer and fieldbus): the NV set,
// the service current command, the user home offset, the motion-protection
// keywords, the warnings flag and the lists the fault and warning handlers
// print from the entries they hold.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AxisCommandClasses.h"
#include "CAxis.h"
#include "AxisTestBench.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "CollectingReply.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

constexpr double AXIS_KEYWORDS_PEAK_AMPS = 9.0;
constexpr std::int64_t L = 9000;

class AxisKeywordsTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory);
        RegisterAxisCommands(AXIS_KEYWORDS_PEAK_AMPS);
    }
    void TearDown() override { CConvert::Release(); }

    CAxis& Axis() { return *m_manager.GetAxis(CId(1)); }
    CCommand& Keyword(std::uint16_t id, std::uint16_t instance = 1)
    {
        CCommand* command = m_list.GetCommandInstance(id, instance);
        EXPECT_NE(command, nullptr) << id;
        return *command;
    }
    CCommandRequest Request(std::uint8_t operation, std::uint64_t value = 0, std::uint16_t requester = 1)
    {
        CCommandRequest request;
        request.operation = operation;
        request.value = value;
        request.requester = requester;
        return request;
    }

};

TEST_F(AxisKeywordsTest, OwnStepRegistersItsKeywordsAndNvSetOnAxisOne)
{
    // The axis's NV keywords; HOME.AXISSOURCE is left out on this drive and
    // DBILIMIT's NV follows AUTOSET.
    for (const char* name :
         {"AXIS#.HWEN.MODE", "AXIS#.HOME.IPEAK", "AXIS#.HOME.AUTOMOVE", "AXIS#.UNIT.ACCLINEAR",
          "AXIS#.UNIT.ACCROTARY", "AXIS#.UNIT.VLINEAR", "AXIS#.UNIT.VROTARY", "AXIS#.UNIT.PLINEAR",
          "AXIS#.UNIT.PROTARY", "AXIS#.UNIT.PIN", "AXIS#.UNIT.POUT", "AXIS#.UNIT.LABEL", "AXIS#.GUI.PARAM01",
          "AXIS#.GUI.PARAM02", "AXIS#.GUI.PARAM03", "AXIS#.GUI.PARAM04", "AXIS#.GUI.PARAM05", "AXIS#.GUI.PARAM06",
          "AXIS#.GUI.PARAM07", "AXIS#.GUI.PARAM08", "AXIS#.GUI.PARAM09", "AXIS#.GUI.PARAM10", "AXIS#.DISMODE",
          "AXIS#.DISTO", "AXIS#.ENDEFAULT", "AXIS#.CS.DEC", "AXIS#.ZEROT", "AXIS#.ZEROV", "AXIS#.ZEROACC",
          "AXIS#.SETTLE.P", "AXIS#.SETTLE.V", "AXIS#.NAME", "AXIS#.PL.MODP1", "AXIS#.PL.MODP2", "AXIS#.PL.MODPEN",
          "AXIS#.PL.MODPDIR", "AXIS#.PL.KFB", "AXIS#.SAFE.STO.REPORTFAULT", "AXIS#.GEAR.AUTOSTART",
          "AXIS#.FBUS.PROTECTION", "AXIS#.DIR", "AXIS#.PL.OFFSET", "AXIS#.HOME.OFFSETUSER",
          "AXIS#.HOME.OFFSETUSERLIMIT", "AXIS#.HOME.MULTITURNMODE", "AXIS#.HOME.SINGLETURNMODE",
          "AXIS#.FAULT6004.ACTION", "AXIS#.FAULT7015.ACTION", "AXIS#.FAULT7016.ACTION"}) {
        const CExpected<CCommand*> found = m_list.FindInstance(name, 1);
        ASSERT_TRUE(found.HasValue()) << name;
        EXPECT_TRUE(found.Value()->IsNvCandidate()) << name;
    }
    // Left out without position indexer, fieldbus and a second axis.
    for (const std::uint16_t id : {637, 669, 1289, 534}) {
        EXPECT_FALSE(m_list.IsInstanceAvailable(id, 1)) << id;
    }
    // The three kept objects.
    EXPECT_EQ(Axis().GetPlCmdCommand(), m_list.GetCommandInstance(796, 1));
    EXPECT_EQ(Axis().GetDbiLimitCommand(), m_list.GetCommandInstance(1295, 1));
    EXPECT_EQ(Axis().GetMotorParameters().GetKeyword(28), Axis().GetDbiLimitCommand());
    EXPECT_EQ(Axis().GetControl().GetIlCmdUCommand(), m_list.GetCommandInstance(88, 1));
    // The nine unit keywords come first in the NV order.
    for (const std::uint16_t id : {924, 925, 926, 927, 928, 929, 930, 931, 932}) {
        EXPECT_EQ(Keyword(id).GetNvOrder(), 1) << id;
    }
    EXPECT_EQ(Keyword(1312).GetNvOrder(), 2);
}

TEST_F(AxisKeywordsTest, ServiceCurrentCommandBoundsModeAndInUse)
{
    CCommand& command = Keyword(IlCmdUCommand::ID);
    struct SCase
    {
        std::uint8_t operation;
        std::int64_t expected;
    };
    for (const SCase& c : {SCase{CmdOperation::Maximum, L}, SCase{CmdOperation::Minimum, -L},
                           SCase{CmdOperation::Default, 0}}) {
        CCommandRequest request = Request(c.operation, 77);
        EXPECT_EQ(command.Execute(request), 0);
        EXPECT_EQ(static_cast<std::int64_t>(request.value), c.expected) << int(c.operation);
    }
    CCommandRequest unknown = Request(CmdOperation::EnumTexts);
    EXPECT_EQ(command.Execute(unknown), 3);

    // Velocity mode: not in use. The bounds come before the operation, which
    // refuses the disabled axis.
    Axis().GetCommandState()->ApplyCommand(0, CCommandState::OP_VELOCITY);
    EXPECT_FALSE(command.IsInUse());
    CCommandRequest above = Request(CmdOperation::Write, static_cast<std::uint64_t>(L + 1));
    EXPECT_EQ(command.Execute(above), 4);
    CCommandRequest below = Request(CmdOperation::Write, static_cast<std::uint64_t>(-L - 1));
    EXPECT_EQ(command.Execute(below), 6);
    CCommandRequest inside = Request(CmdOperation::Write, 1000);
    EXPECT_EQ(command.Execute(inside), 12);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 0);

    Axis().GetCommandState()->ApplyCommand(0, CCommandState::OP_TORQUE);
    EXPECT_TRUE(command.IsInUse());
    Axis().GetControl().SetCurrentCommandMode(1);
    EXPECT_FALSE(command.IsInUse());
    CCommandRequest wrong_mode = Request(CmdOperation::Write, 0);
    EXPECT_EQ(command.Execute(wrong_mode), 345);
    // Reading still works.
    Axis().GetControl().SetServiceCurrentCommand(16931);
    CCommandRequest read = Request(CmdOperation::Read);
    EXPECT_EQ(command.Execute(read), 0);
    EXPECT_EQ(static_cast<std::int64_t>(read.value), L);
    // The phase commands are in use instead.
    EXPECT_TRUE(Keyword(94).IsInUse());
}

TEST_F(AxisKeywordsTest, UserHomeOffsetStaysWithinItsLimit)
{
    CCommand& offset = Keyword(HomeUserOffsetCommand::ID);
    CCommand& limit = Keyword(551);
    // Position units are counts while the unit mode says so.
    EXPECT_EQ(Keyword(931).SetValue(0), 0);
    EXPECT_EQ(limit.SetRawValue(1000), 0);
    struct SCase
    {
        std::int64_t user;
        EStatus status;
    };
    for (const SCase& c : {SCase{1001000, 4}, SCase{-1001000, 6}, SCase{1000000, 0}, SCase{-1000000, 0}}) {
        EXPECT_EQ(offset.SetValue(static_cast<std::uint64_t>(c.user)), c.status) << c.user;
    }
    EXPECT_EQ(Axis().GetPosition().user_homing_offset, -1000);
    // Lowering the limit pulls the offset in, sign kept.
    EXPECT_EQ(limit.SetRawValue(400), 0);
    EXPECT_EQ(Axis().GetPosition().user_homing_offset, -400);
    CCommandRequest maximum = Request(CmdOperation::Maximum);
    EXPECT_EQ(offset.Execute(maximum), 0);
    EXPECT_EQ(static_cast<std::int64_t>(maximum.value), 400000);
}

TEST_F(AxisKeywordsTest, TakingTheAxisBlocksOtherRequestersUntilReleased)
{
    CCommand& take = Keyword(1243);
    CCommand& release = Keyword(1244);
    CCommand& ask = Keyword(AskMotionProtectionCommand::ID);
    EXPECT_EQ(ask.RunAction(1, 0, 0), 0);
    EXPECT_EQ(take.SetValue(0, 0, 2), 0);
    EXPECT_EQ(ask.RunAction(1, 0, 0), 106);
    EXPECT_EQ(ask.RunAction(2, 0, 0), 0);
    // The guarded keywords refuse the service channel meanwhile.
    EXPECT_EQ(Keyword(886).SetValue(0), 106);
    EXPECT_EQ(release.SetValue(0, 0, 2), 0);
    EXPECT_EQ(ask.RunAction(1, 0, 0), 0);
    // Reached only by the run-action operation.
    CCommandRequest read = Request(CmdOperation::Read);
    EXPECT_EQ(ask.Execute(read), 85);
}

TEST_F(AxisKeywordsTest, WarningsFlagAndListsFollowTheHandlers)
{
    CCommand& exists = Keyword(WarningsExistCommand::ID);
    std::uint64_t value = 9;
    EXPECT_EQ(exists.GetValue(value), 0);
    EXPECT_EQ(value, 0u);
    CWarningHandler& warnings = Axis().GetWarningHandler();
    warnings.SetWarningWord(4, 0x4);
    EXPECT_EQ(exists.GetValue(value), 0);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(exists.ReadDirect(value), 0);
    EXPECT_EQ(value, 1u);

    CollectingReply reply;
    EXPECT_EQ(Keyword(1251).PrintInfo(&reply), 0);
    EXPECT_EQ(reply.Text(), "6000: Warning: Last motion command exceeds velocity limit.\r\n");
    std::uint64_t first = 0;
    std::uint64_t second = 7;
    EXPECT_EQ(Keyword(1309).GetValue(first), 0);
    EXPECT_EQ(Keyword(1310).GetValue(second), 0);
    EXPECT_EQ(first, 6000u);
    EXPECT_EQ(second, 0u);
    CollectingReply list;
    EXPECT_EQ(Keyword(213).PrintInfo(&list), 0);
    EXPECT_NE(list.Text().find("6000: Warning: Last motion command exceeds velocity limit.\r\n"), std::string::npos);
    EXPECT_NE(list.Text().find("4300: Warning: Feedback parity.\r\n"), std::string::npos);
    warnings.SetWarningWord(4, 0);
    CollectingReply none;
    EXPECT_EQ(Keyword(1251).PrintInfo(&none), 0);
    EXPECT_EQ(none.Text(), "No warnings active");

    // A fault action choice changes the reaction of its fault.
    CFaultHandler& faults = Axis().GetFaultHandler();
    EXPECT_EQ(Keyword(354).SetValue(3), 0);
    EXPECT_EQ(faults.SetFaultBits(2, 0x80000), CFaultHandler::REACTION_DYNAMIC_BRAKE);
    faults.ClearSource(2);
    EXPECT_EQ(Keyword(354).SetValue(4), 0);
    EXPECT_EQ(faults.SetFaultBits(2, 0x80000), CFaultHandler::REACTION_NONE);
    CollectingReply active;
    EXPECT_EQ(Keyword(1266).PrintInfo(&active), 0);
    EXPECT_EQ(active.Text(), "7015: Fieldbus velocity command too low.\r\n");
    // The listing shows the table's reaction, not the chosen one.
    CollectingReply actions;
    EXPECT_EQ(Keyword(302).PrintInfo(&actions), 0);
    EXPECT_NE(actions.Text().find("7015: Controlled Stop\r\n"), std::string::npos);
}

TEST_F(AxisKeywordsTest, HomingMethodKeepsTheLastAcceptedOne)
{
    CCommand& method = Keyword(953);
    std::uint64_t value = 0;
    EXPECT_EQ(method.GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int8_t>(value), 37);
    EXPECT_EQ(method.SetValue(static_cast<std::uint64_t>(-2)), 0);
    EXPECT_EQ(Axis().GetMotion().GetHoming().GetOwnParameters().mode, 8);
    EXPECT_EQ(Axis().GetMotion().GetHoming().GetOwnParameters().direction, 1);
    EXPECT_EQ(method.SetValue(5), 3);
    EXPECT_EQ(method.SetValue(33), 0);
    EXPECT_EQ(Axis().GetMotion().GetHoming().GetOwnParameters().mode, 7);
    EXPECT_EQ(method.GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int8_t>(value), 33);
}

}  // namespace
