#include <gtest/gtest.h>

#include <memory>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CInfoCommand.h"
#include "CReadWriteCommand.h"
#include "ScopedLogCapture.h"

namespace {

class CFlagsCommand : public CCommand
{
public:
    explicit CFlagsCommand(std::uint64_t flags) : CCommand(1, "TEST.FLAGS", 1, flags) {}
    EStatus Execute(CCommandRequest&) override { return 0; }
};

std::uint8_t CodeOf(std::uint64_t flags)
{
    CFlagsCommand cmd(flags);
    cmd.DetermineDataType();
    return cmd.GetDataType();
}

TEST(CCommandTest, DataTypeCodesFromFlags)
{
    struct Case
    {
        std::uint64_t flags;
        std::uint8_t code;
    };
    const Case cases[] = {
        {ATT_INT32 | ATT_SIGNED, 5},
        {ATT_INT32 | ATT_SIGNED | ATT_ARRAY, 21},
        {ATT_IPADDRESS, 10},
        {ATT_IPADDRESS | ATT_INT32 | ATT_INT8, 10},
        {ATT_STRING | ATT_ARRAY, 15},
        {ATT_STRING, 9},
        {ATT_INT8 | ATT_INT64, 2},  // the narrowest width wins
        {ATT_INT64 | ATT_SIGNED | ATT_ARRAY, 12},
        {ATT_DOUBLE_IEEE, 14},
        {ATT_DOUBLE_IEEE | ATT_ARRAY, 16},
        {ATT_FLOAT_IEEE, 13},
        {ATT_INT16 | ATT_FLOAT, 4},
        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(CodeOf(c.flags), c.code);
    }
    ScopedLogCapture log;
    EXPECT_EQ(CodeOf(ATT_SIGNED | ATT_NV), 0);
    EXPECT_TRUE(log.Contains("Invalid data type specified for NV parametered"));
}

TEST(CCommandTest, NamesUnitsAndNvCandidates)
{
    EXPECT_EQ(CCommand::ExpandName("A#.B#", 12), "A12.B#");
    EXPECT_EQ(CCommand::ExpandName("DRV.NVSAVE", 3), "DRV.NVSAVE");
    EXPECT_THROW(CCommand::ExpandName("", 1), AssertException);
    EXPECT_THROW(CCommand::ExpandName(nullptr, 1), AssertException);

    CFlagsCommand nv(ATT_NV);
    EXPECT_TRUE(nv.IsNvCandidate());
    EXPECT_FALSE(CFlagsCommand(ATT_NV | ATT_READONLY).IsNvCandidate());
    EXPECT_FALSE(CFlagsCommand(ATT_NV | ATT_NOLIST).IsNvCandidate());
    nv.SetReadOnly();
    EXPECT_EQ(nv.GetFlags() & (ATT_NV | ATT_READONLY), ATT_READONLY);

    nv.SetUnits(" [rpm]");
    nv.SetUnitsTextCallback([] { return " [mm/s]"; });
    EXPECT_STREQ(nv.GetUnits(), " [mm/s]");

    double factor = 0;
    EXPECT_EQ(nv.GetScaleFactor(&factor), CmdStatus::UnknownDataType);
    EXPECT_EQ(nv.RunAction(1, 0, 0), CmdStatus::InvalidAccess);
}

TEST(CCommandTest, FastAccessReadAppliesShiftAndMask)
{
    std::uint16_t variable = 0xABCD;
    CFlagsCommand cmd(ATT_INT16);
    cmd.DetermineDataType();
    std::uint64_t value = 0;
    EXPECT_FALSE(cmd.ReadFastAccessValue(value));
    cmd.SetFastAccessAddress(&variable);
    cmd.SetBitField(4, 0xF);
    ASSERT_TRUE(cmd.ReadFastAccessValue(value));
    EXPECT_EQ(value, 0xCU);
}

class CommandCTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    CommandCTestCharBuf() : CCharBufWithAllocatedBuffer(256) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

struct Owner
{
    int runs = 0;
    std::uint16_t last_index = 0;
    EStatus Print(CCharBuf& out)
    {
        out << std::int32_t{255};
        return 0;
    }
    EStatus Run()
    {
        ++runs;
        return 0;
    }
    EStatus RunElement(std::uint16_t index)
    {
        last_index = index;
        return 0;
    }
};

TEST(CCommandTest, InfoKeywordPrintsInDecimalAndChecksArguments)
{
    Owner owner;
    std::unique_ptr<CInfoCommand<Owner>> info(MakeCommand<CInfoCommand<Owner>>(std::uint16_t{5}, "TEST.INFO", &owner,
                                                                              &Owner::Print));
    EXPECT_EQ(info->GetFlags(), ATT_INFO);
    CommandCTestCharBuf out;
    out.SetNumberFormat(CCharBuf::kModeHex);
    CCommandRequest r;
    r.operation = CmdOperation::Read;
    r.output = &out;
    EXPECT_EQ(info->Execute(r), 0);
    EXPECT_STREQ(out.GetText(), "255");
    EXPECT_EQ(out.GetSignedMode(), CCharBuf::kModeHex);
    r.value = 1;
    EXPECT_EQ(info->Execute(r), CmdStatus::WrongArgumentCount);
    r.value = 0;
    r.output = nullptr;
    EXPECT_EQ(info->Execute(r), CmdStatus::UnknownFault);
    r.operation = CmdOperation::Write;
    EXPECT_EQ(info->Execute(r), CmdStatus::InvalidData);
}

TEST(CCommandTest, ActionKeywords)
{
    Owner owner;
    std::unique_ptr<CActionCommand> action(MakeSingleInstanceCommand<CActionCommand>(
        std::uint16_t{6}, "TEST.ACT", std::uint64_t{0},
        std::make_shared<CSimpleActionCommandData<Owner>>(&owner, &Owner::Run)));
    EXPECT_NE(action->GetFlags() & ATT_ACTION, 0U);
    EXPECT_EQ(action->SetValue(0), 0);
    EXPECT_EQ(owner.runs, 1);
    std::uint64_t v = 0;
    EXPECT_EQ(action->GetValue(v), CmdStatus::NotReadable);
    EXPECT_EQ(action->GetMaxValue(v), CmdStatus::InvalidData);

    CActionArrayCommand array(7, "TEST.ACTARR", 1, 1, 8, 0,
                              std::make_shared<CArrayActionCommandData<Owner>>(&owner, &Owner::RunElement));
    for (std::uintptr_t bad : {std::uintptr_t{0}, std::uintptr_t{9}, std::uintptr_t{0x10001}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(array.SetValue(0, bad), CmdStatus::InvalidIndex);
    }
    EXPECT_EQ(array.SetValue(0, 8), 0);
    EXPECT_EQ(owner.last_index, 8);
    EXPECT_EQ(array.GetNvOrder(), 4);
}

}  // namespace
