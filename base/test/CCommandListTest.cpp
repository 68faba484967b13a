#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "CCommandList.h"
#include "CEmptyCommand.h"
#include "CReadWriteCommand.h"
#include "ScopedLogCapture.h"

namespace {

// A keyword with the given id, name pattern, instance and flags; reads give 7.
class CTestCommand : public CCommand
{
public:
    CTestCommand(std::uint16_t id, const char* pattern, std::uint16_t instance = 1, std::uint64_t flags = ATT_INT32,
                 std::uint8_t fieldbus = 0)
        : CCommand(id, pattern, instance, flags, 0, fieldbus)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        request.value = 7;
        return 0;
    }
};

TEST(CCommandListTest, AutomaticIdsSiblingsAndFixedTable)
{
    CCommandList list;
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "AXIS#.IL.FRICTION", 1)), 135);
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "AXIS#.IL.FRICTION", 2)), 135);
    ASSERT_EQ(list.GetInstances(135).size(), 2U);
    EXPECT_STREQ(list.GetCommandInstance(135, 2)->GetName(), "AXIS2.IL.FRICTION");

    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "DRV.SOMETHING")), 1736);
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "DRV.OTHER")), 1737);
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "TEST.CUSTOMCMD")), 1249);

    // A keyword of the fixed table asking for an automatic id again lands on
    // its taken place: a duplicate.
    EXPECT_THROW(list.RegisterCommand(new CTestCommand(1735, "AXIS#.IL.FRICTION", 1)), AssertException);
    EXPECT_THROW(list.RegisterCommand(new CTestCommand(1735, "AXIS#.IL.FRICTION", 2)), AssertException);
    EXPECT_EQ(list.GetInstances(135).size(), 2U);
}

TEST(CCommandListTest, TwoDigitInstancesFindTheirSibling)
{
    CCommandList list;
    const std::uint16_t id = list.RegisterCommand(new CTestCommand(1735, "USER.INT#", 1, ATT_INT32 | ATT_GROUPED));
    for (std::uint16_t instance : {2, 9, 10, 11, 12, 21}) {
        SCOPED_TRACE(instance);
        EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "USER.INT#", instance, ATT_INT32 | ATT_GROUPED)), id);
    }
    // The whole-number occurrence of the instance is replaced, not a digit
    // inside another number.
    const std::uint16_t io = list.RegisterCommand(new CTestCommand(1735, "IO12.CH#", 1, ATT_INT32 | ATT_GROUPED));
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(1735, "IO12.CH#", 2, ATT_INT32 | ATT_GROUPED)), io);
    EXPECT_EQ(list.GetInstances(id).size(), 21U);
    EXPECT_FALSE(list.GetCommand(id, 13).HasValue());  // a placeholder in between
}

TEST(CCommandListTest, PlacesPlaceholdersAndDuplicates)
{
    CCommandList list;
    list.RegisterCommand(new CTestCommand(40, "AXIS#.X", 3));
    EXPECT_EQ(list.GetInstances(40).size(), 3U);
    EXPECT_EQ(list.GetCommand(40, 1).GetStatus(), 1);
    EXPECT_EQ(list.GetCommand(40, 0).GetStatus(), 1);
    EXPECT_EQ(list.GetCommand(40, 4).GetStatus(), 1);
    EXPECT_FALSE(list.IsInstanceAvailable(40, 1));
    EXPECT_TRUE(list.IsInstanceAvailable(40, 3));
    list.RegisterCommand(new CTestCommand(40, "AXIS#.X", 1));
    EXPECT_TRUE(list.GetCommand(40, 1).HasValue());

    EXPECT_THROW(list.RegisterCommand(new CTestCommand(40, "AXIS#.X", 3)), AssertException);
    EXPECT_THROW(list.RegisterCommand(new CTestCommand(0, "X")), AssertException);
    EXPECT_THROW(list.RegisterCommand(new CTestCommand(3735, "X")), AssertException);
    EXPECT_THROW(list.RegisterCommand(nullptr), AssertException);
    // An instance beyond the registered ones is the command header's
    // assertion at its fixed line.
    try {
        (void)list.GetCommandInstance(40, 4);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CCommand");
        EXPECT_EQ(e.GetLine(), 469);
    }

    std::uint64_t value = 0;
    EXPECT_EQ(list.GetValue(40, value, 0, 3), 0);
    EXPECT_EQ(value, 7U);
    EXPECT_THROW(list.GetValue(40, value, 0, 0), AssertException);
}

TEST(CCommandListTest, RegistrationRefusalsThrowTheirTexts)
{
    struct Case
    {
        const char* pattern;
        std::uint16_t instance;
        std::uint64_t flags;
        std::uint8_t fieldbus;
        const char* text;
    };
    const Case cases[] = {
        {"DRV.A", 1, ATT_INT32 | ATT_NV | ATT_NOLIST, 0, "Command cannot be unlisted and NV"},
        {"DRV.B", 1, ATT_RECORDABLE, 0, "Internal data type is required for command to be recordable"},
        {"DRV.C", 1, ATT_INT32 | ATT_FLOAT, 1, "Internal data type is float and fieldbus data type is integer"},
        {"DRV.D", 1, ATT_INT32, 7,
         "Internal data type is not a float but fieldbus data type is position, velocity, or acceleration"},
        {"DIN#.MODE", 2, ATT_INT32, 0, "Non-AXIS instanced keyword must have ATT_GROUPED attribute"},
        {"DRV.E", 1, ATT_INT32, 3,
         "Non-AXIS position keywords must use AxisPosition or FeedbackPosition types with SetScaledInstance"},
    };
    ScopedLogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CCommandList list;
        try {
            list.RegisterCommand(new CTestCommand(50, c.pattern, c.instance, c.flags, c.fieldbus));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_TRUE(log.Contains("Command, recordable, but no data type: DRV.B"));

    CCommandList list;
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(50, "DIN#.MODE", 2, ATT_INT32 | ATT_GROUPED)), 50);
    EXPECT_EQ(list.RegisterCommand(new CTestCommand(51, "AXIS#.MODE", 2, ATT_INT32)), 51);
    auto* nv_last = new CTestCommand(52, "DRV.LAST", 1, ATT_INT32 | ATT_NV_LAST);
    EXPECT_THROW(list.RegisterCommand(nv_last), AssertException);
}

TEST(CCommandListTest, TryRegisterRefusesWhatRegisterWouldThrowOn)
{
    CCommandList list;
    struct SCase
    {
        CTestCommand* command;
        const char* reason;
    };
    ASSERT_EQ(list.TryRegisterCommand(new CTestCommand(1735, "TEST.CUSTOMCMD")), 1249);
    const SCase cases[] = {
        {new CTestCommand(1735, "DRV.BOTH", 1, ATT_INT32 | ATT_NV | ATT_NOLIST), CCommandList::ERR_UNLISTED_NV},
        {new CTestCommand(1735, "DRV.FLOAT", 1, ATT_INT32 | ATT_FLOAT, 1), CCommandList::ERR_FLOAT_AS_INTEGER},
        {new CTestCommand(1735, "TEST.CUSTOMCMD"), "id and instance taken"},
        {new CTestCommand(1249, "OTHER"), "id and instance taken"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string reason;
        EXPECT_EQ(list.TryRegisterCommand(c.command, &reason), 0);
        EXPECT_EQ(reason, c.reason);
    }
    // Refused keywords give their automatic ids back.
    EXPECT_EQ(list.TryRegisterCommand(new CTestCommand(1735, "DRV.NEXT")), 1736);
    EXPECT_FALSE(list.FindCommand("DRV.BOTH").HasValue());
    EXPECT_STREQ(list.GetCommandInstance(1249, 1)->GetName(), "TEST.CUSTOMCMD");
}

TEST(CCommandListTest, NotPresentKeywordIsHiddenAndAnswers297)
{
    std::int32_t variable = 0;
    auto* cmd = new CReadWriteCommand<std::int32_t>(
        60, "DRV.ABSENT", 1, 0, ATT_NV | ATT_RECORDABLE, 0, 0, false,
        std::make_shared<CGetCmdDataDirect<std::int32_t>>(&variable),
        std::make_shared<CSetCmdDataDirect<std::int32_t>>(&variable),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-5, 5));
    cmd->SetNotPresent(true);
    CCommandList list;
    list.RegisterCommand(cmd);
    EXPECT_EQ(cmd->GetFlags() & (ATT_NV | ATT_RECORDABLE | ATT_HIDDEN), ATT_HIDDEN);
    std::uint64_t value = 0;
    EXPECT_EQ(cmd->GetValue(value), CmdStatus::SubIndexDoesNotExist);
    EXPECT_EQ(cmd->SetValue(1), CmdStatus::SubIndexDoesNotExist);
    EXPECT_EQ(cmd->GetDataType(), DataType::S32);
}

TEST(CCommandListTest, NameLookups)
{
    CCommandList list;
    list.RegisterCommand(new CTestCommand(743, "AXIS#.VL.KP", 1));
    list.RegisterCommand(new CTestCommand(743, "AXIS#.VL.KP", 2));
    EXPECT_EQ(list.FindIdByName("AXIS1.VL.KP").Value(), 743);
    EXPECT_FALSE(list.FindIdByName("axis1.vl.kp").HasValue());
    auto found = list.FindCommand("axis2.vl.kp");
    ASSERT_TRUE(found.HasValue());
    EXPECT_EQ(found.Value()->GetInstance(), 2);
    EXPECT_EQ(list.FindInstance("AXIS#.VL.KP", 1).Value()->GetInstance(), 1);
    EXPECT_FALSE(list.FindCommand("AXIS3.VL.KP").HasValue());
}

// Names that differ only in case, or repeat, answer as the walk over the ids
// would: the lowest id first, within an id the lowest instance, whatever the
// order of registration. The nameless search answers the first free place.
TEST(CCommandListTest, NameLookupsAnswerTheFirstPlaceInIdOrder)
{
    CCommandList list;
    list.RegisterCommand(new CTestCommand(900, "DRV.TWIN"));
    list.RegisterCommand(new CTestCommand(800, "drv.Twin"));
    list.RegisterCommand(new CTestCommand(700, "USER.X#", 3, ATT_INT32 | ATT_GROUPED));
    list.RegisterCommand(new CTestCommand(700, "USER.X3", 2, ATT_INT32 | ATT_GROUPED));
    list.RegisterCommand(new CTestCommand(600, "", 1));

    const struct
    {
        const char* name;
        std::uint16_t id;
        std::uint16_t instance;
    } cases[] = {{"DRV.TWIN", 800, 1}, {"Drv.twin", 800, 1}, {"user.x3", 700, 2}, {"", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = list.FindCommand(c.name);
        ASSERT_TRUE(found.HasValue());
        EXPECT_EQ(found.Value(), list.GetCommandInstance(c.id, c.instance));
    }
    EXPECT_EQ(list.FindIdByName("DRV.TWIN").Value(), 900);
    EXPECT_EQ(list.FindIdByName("drv.Twin").Value(), 800);
    EXPECT_FALSE(list.FindIdByName("DRV.twin").HasValue());
    EXPECT_EQ(list.FindIdByName("").Value(), 0);
    EXPECT_FALSE(list.FindCommand("DRV.TWI").HasValue());
    EXPECT_FALSE(list.FindCommand("DRV.TWINS").HasValue());
}

}  // namespace
