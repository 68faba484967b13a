#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CCharBuf.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CWriteOnlyCommand.h"

namespace {

class ReadWriteCommandCTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    ReadWriteCommandCTestCharBuf() : CCharBufWithAllocatedBuffer(1024) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

CCommandRequest ReadWriteCommandRequest(std::uint8_t operation, std::uint64_t value = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.value = value;
    return request;
}

std::uint64_t ReadWriteCommandSigned(std::int64_t v) { return static_cast<std::uint64_t>(v); }

// A u8 read-write keyword over a variable, limits 0..10, default 5.
struct U8Keyword
{
    std::uint8_t variable = 0;
    std::unique_ptr<CReadWriteCommand<std::uint8_t>> command{MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        100, "TEST.U8", std::uint8_t{5}, 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&variable),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&variable),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 10))};
};

TEST(CReadWriteCommandTest, U8KeywordChecksLimitsOnUserWritesOnly)
{
    U8Keyword k;
    auto& cmd = *k.command;
    EXPECT_EQ(cmd.GetFlags() & ATT_TYPE_MASK, ATT_INT8);
    EXPECT_EQ(cmd.GetFastAccessAddress(), &k.variable);

    auto def = ReadWriteCommandRequest(CmdOperation::Default);
    EXPECT_EQ(cmd.Execute(def), 0);
    EXPECT_EQ(def.value, 5U);

    k.variable = 3;
    auto too_big = ReadWriteCommandRequest(CmdOperation::Write, 11);
    EXPECT_EQ(cmd.Execute(too_big), CmdStatus::AboveMaximum);
    EXPECT_EQ(k.variable, 3);

    auto negative = ReadWriteCommandRequest(CmdOperation::Write, ReadWriteCommandSigned(-1));
    EXPECT_EQ(cmd.Execute(negative), CmdStatus::AboveMaximum);  // unsigned: never "less than minimum"

    auto internal = ReadWriteCommandRequest(CmdOperation::WriteInternal, 11);
    EXPECT_EQ(cmd.Execute(internal), 0);
    EXPECT_EQ(k.variable, 11);

    auto internal_wide = ReadWriteCommandRequest(CmdOperation::WriteInternal, 256);
    EXPECT_EQ(cmd.Execute(internal_wide), CmdStatus::AboveMaximum);
    EXPECT_EQ(k.variable, 11);

    auto read = ReadWriteCommandRequest(CmdOperation::Read);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.value, 11U);

    auto max = ReadWriteCommandRequest(CmdOperation::Maximum);
    EXPECT_EQ(cmd.Execute(max), 0);
    EXPECT_EQ(max.value, 10U);

    auto help = ReadWriteCommandRequest(CmdOperation::Help);
    EXPECT_EQ(cmd.Execute(help), CmdStatus::InvalidData);
}

}  // namespace

namespace {

TEST(CReadWriteCommandTest, ReadOnlyAndWriteOnlyRefuseTheOtherDirection)
{
    std::int32_t value = 42;
    std::unique_ptr<CReadOnlyCommand<std::int32_t>> ro(MakeCommand<CReadOnlyCommand<std::int32_t>>(
        std::uint16_t{101}, "TEST.RO", std::uint64_t{0}, std::uint32_t{0}, std::uint8_t{0},
        std::make_shared<CGetCmdDataDirect<std::int32_t>>(&value)));
    EXPECT_NE(ro->GetFlags() & ATT_READONLY, 0U);
    for (std::uint8_t op : {CmdOperation::Write, CmdOperation::WriteInternal}) {
        auto r = ReadWriteCommandRequest(op, 1);
        EXPECT_EQ(ro->Execute(r), CmdStatus::ReadOnly);
    }
    auto def = ReadWriteCommandRequest(CmdOperation::Default);
    EXPECT_EQ(ro->Execute(def), CmdStatus::InvalidData);
    auto read = ReadWriteCommandRequest(CmdOperation::Read);
    EXPECT_EQ(ro->Execute(read), 0);
    EXPECT_EQ(read.value, 42U);

    std::uint16_t target = 0;
    std::unique_ptr<CWriteOnlyCommand<std::uint16_t>> wo(new CWriteOnlyCommand<std::uint16_t>(
        102, "TEST.WO", 1, 0, 0, 0, std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&target),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 100)));
    EXPECT_NE(wo->GetFlags() & ATT_WRITEONLY, 0U);
    for (std::uint8_t op : {CmdOperation::Read, CmdOperation::ReadInternal}) {
        auto r = ReadWriteCommandRequest(op);
        EXPECT_EQ(wo->Execute(r), CmdStatus::WriteOnly);
    }
    auto wdef = ReadWriteCommandRequest(CmdOperation::Default);
    EXPECT_EQ(wo->Execute(wdef), CmdStatus::InvalidData);
    auto w = ReadWriteCommandRequest(CmdOperation::Write, 101);
    EXPECT_EQ(wo->Execute(w), CmdStatus::AboveMaximum);
    w.value = 100;
    EXPECT_EQ(wo->Execute(w), 0);
    EXPECT_EQ(target, 100);
}

TEST(CReadWriteCommandTest, BlockedKeywordRefusesWritesAndResetButReads)
{
    U8Keyword k;
    auto& cmd = *k.command;
    struct Owner
    {
        std::uint16_t last_requester = 0;
        EStatus Blocked(std::uint16_t requester, int)
        {
            last_requester = requester;
            return CmdStatus::WriteProtected;
        }
    } owner;
    cmd.SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithArg<Owner, int>>(
        &owner, &Owner::Blocked, 0));
    auto w = ReadWriteCommandRequest(CmdOperation::Write, 2);
    EXPECT_EQ(cmd.Execute(w), 8);
    auto wi = ReadWriteCommandRequest(CmdOperation::WriteInternal, 2);
    EXPECT_EQ(cmd.Execute(wi), 8);
    EXPECT_EQ(cmd.ResetToDefault(), 8);
    EXPECT_EQ(owner.last_requester, CmdRequester::ResetToDefault);
    EXPECT_EQ(k.variable, 0);
    auto r = ReadWriteCommandRequest(CmdOperation::Read);
    EXPECT_EQ(cmd.Execute(r), 0);
}

TEST(CReadWriteCommandTest, DefaultsResetAndObserverAndCallback)
{
    U8Keyword k;
    auto& cmd = *k.command;
    EXPECT_EQ(cmd.SetDefault(11), CmdStatus::AboveMaximum);
    EXPECT_EQ(cmd.GetDefault(), 5);
    EXPECT_FALSE(cmd.IsDefault().Value());

    struct Observer : CCommandDataObserver
    {
        std::vector<std::uint8_t> seen;
        void OnDataWritten(UObjectData value, CIndex) override { seen.push_back(value.u8); }
    };
    auto observer = std::make_shared<Observer>();
    cmd.SetDataObserver(observer);
    EXPECT_THROW(cmd.SetDataObserver(std::make_shared<Observer>()), AssertException);
    int calls = 0;
    cmd.SetWriteCallback([&](void*) -> EStatus {
        ++calls;
        return 0;
    });

    EXPECT_EQ(cmd.ResetToDefault(), 0);
    EXPECT_EQ(k.variable, 5);
    EXPECT_TRUE(cmd.IsDefault().Value());
    auto w = ReadWriteCommandRequest(CmdOperation::Write, 7);
    EXPECT_EQ(cmd.Execute(w), 0);
    auto bad = ReadWriteCommandRequest(CmdOperation::Write, 70);
    EXPECT_EQ(cmd.Execute(bad), CmdStatus::AboveMaximum);
    EXPECT_EQ(observer->seen, (std::vector<std::uint8_t>{5, 7}));
    EXPECT_EQ(calls, 2);
}

TEST(CReadWriteCommandTest, ConstructionChecksDefaultAndTypeBits)
{
    std::uint8_t v = 0;
    auto getter = std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&v);
    auto setter = std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&v);
    auto limits = std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 10);
    try {
        MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(1, "X", std::uint8_t{20}, 0, 0, 0, getter, setter,
                                                                   limits);
        FAIL() << "default outside the limits accepted";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CReadWriteCommand");
        EXPECT_EQ(e.GetLine(), 41);
    }
    // Without the default check the same keyword is accepted.
    delete new CReadWriteCommand<std::uint8_t>(1, "X", 1, 20, 0, 0, 0, false, getter, setter, limits);
    // The caller's type bits must match the value type.
    try {
        delete new CReadWriteCommand<std::uint8_t>(1, "X", 1, 0, ATT_INT32, 0, 0, false, getter, setter, limits);
        FAIL() << "mismatching type bits accepted";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.GetLine(), 60);
    }
    EXPECT_THROW(CGetCmdDataDirect<std::uint8_t>(nullptr), AssertException);
}

TEST(CReadWriteCommandTest, EnumerationTextsAndList)
{
    enum class EMode : std::uint8_t { A, B, C, D };
    static const EnumDescription table{"Modes", {{2, "c"}, {0, "a"}, {1, "b"}}};
    EMode mode = EMode::D;
    std::unique_ptr<CReadWriteCommand<EMode>> cmd(new CReadWriteCommand<EMode>(
        200, "TEST.MODE", 1, EMode::A, 0, 0, 0, true, std::make_shared<CGetCmdDataDirect<EMode>>(&mode),
        std::make_shared<CSetCmdDataDirect<EMode>>(&mode),
        std::make_shared<CCommandLimitsMinMax<EMode>>(EMode::A, EMode::D)));
    cmd->SetEnumDescriptions(&table);
    EXPECT_NE(cmd->GetFlags() & ATT_ENUM, 0U);

    auto read = ReadWriteCommandRequest(CmdOperation::Read);
    EXPECT_EQ(cmd->Execute(read), 0);
    EXPECT_EQ(cmd->GetEnumText(), "description not found");
    mode = EMode::B;
    EXPECT_EQ(cmd->Execute(read), 0);
    EXPECT_EQ(cmd->GetEnumText(), "b");

    ReadWriteCommandCTestCharBuf out;
    out.SetNumberFormat(CCharBuf::kModeHex);
    auto list = ReadWriteCommandRequest(CmdOperation::EnumTexts);
    list.output = &out;
    EXPECT_EQ(cmd->Execute(list), 0);
    EXPECT_EQ(std::string(out.GetText()), "0 (a), 1 (b), 2 (c)");
    EXPECT_EQ(out.GetSignedMode(), CCharBuf::kModeHex);

    U8Keyword plain;
    ReadWriteCommandCTestCharBuf out2;
    list.output = &out2;
    EXPECT_EQ(plain.command->Execute(list), 0);
    EXPECT_TRUE(out2.IsEmpty());
}

}  // namespace

namespace {

TEST(CReadWriteCommandTest, DoubleAndTextKeywords)
{
    struct Owner
    {
        double gain = 1.5;
        std::string name = "abc";
        double GetGain() const { return gain; }
        EStatus SetGain(double g)
        {
            gain = g;
            return 0;
        }
        const char* GetName() const { return name.c_str(); }
        void SetName(const char* text) { name = text; }
    } owner;

    std::unique_ptr<CReadWriteCommand<double>> gain(MakeSingleInstanceCommand<CReadWriteCommand<double>>(
        300, "TEST.GAIN", 0.0, ATT_NV, 0, 0, std::make_shared<CGetCmdDataReturnType<Owner, double>>(&owner, &Owner::GetGain),
        std::make_shared<CSetCmdDataReturnEStatus<Owner, double>>(&owner, &Owner::SetGain),
        std::make_shared<CCommandLimitsMinMax<double>>(0.0, 10.0)));
    EXPECT_EQ(gain->GetFlags() & ATT_TYPE_MASK, ATT_DOUBLE_IEEE);
    CCommandRequest w;
    w.operation = CmdOperation::Write;
    w.SetDouble(2.25);
    EXPECT_EQ(gain->Execute(w), 0);
    EXPECT_EQ(owner.gain, 2.25);
    w.SetDouble(10.5);
    EXPECT_EQ(gain->Execute(w), CmdStatus::AboveMaximum);

    std::unique_ptr<CReadWriteCommand<const char*>> name(MakeSingleInstanceCommand<CReadWriteCommand<const char*>>(
        301, "TEST.NAME", "", 0, 0, 0,
        std::make_shared<CGetCmdDataReturnType<Owner, const char*>>(&owner, &Owner::GetName),
        std::make_shared<CSetCmdDataReturnVoid<Owner, const char*>>(&owner, &Owner::SetName),
        std::make_shared<CCommandLimitsCharData<>>(4)));
    EXPECT_EQ(name->GetFlags() & ATT_TYPE_MASK, ATT_STRING);
    EXPECT_EQ(name->GetMaxLength(), 4);
    CCommandRequest t;
    t.operation = CmdOperation::Write;
    t.SetText("toolong");
    EXPECT_EQ(name->Execute(t), CmdStatus::TooManyCharacters);
    t.SetText("ok");
    EXPECT_EQ(name->Execute(t), 0);
    CCommandRequest r;
    r.operation = CmdOperation::Read;
    EXPECT_EQ(name->Execute(r), 0);
    EXPECT_STREQ(r.GetText(), "ok");
}

}  // namespace
