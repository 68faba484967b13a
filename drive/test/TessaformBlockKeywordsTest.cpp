// The block keyword services and the typed block keywords of the block-model
// drive, on a command list of their own and on two axes built without a
// started drive (peak current 9 A): name splitting, flags, binding to
// existing keywords, units and the creation results and log lines.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CConvert.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CTessaformDrive.h"
#include "Convert/PLKPGainConversion.h"
#include "ScopedLogCapture.h"
#include "Tessaform/TfBlockCommands.h"

namespace {

constexpr double PEAK_CURRENT = 9.0;

double AsDouble(std::uint64_t word) { return std::bit_cast<double>(word); }

EStatus Write(CCommand& command, std::uint64_t value, std::uint16_t index = 0)
{
    CCommandRequest request;
    request.operation = CmdOperation::Write;
    request.argument = index;
    request.value = value;
    return command.Execute(request);
}

EStatus Read(CCommand& command, std::uint64_t& value, std::uint16_t index = 0)
{
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.argument = index;
    const EStatus status = command.Execute(request);
    value = request.value;
    return status;
}

std::uint64_t Word(double value) { return CCommandValue::From<double>(value); }

// Two axes with their keywords, and the block-model drive over their
// command list, as the drive core wires them before the models' keywords.
class TessaformBlockKeywordsTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_manager.SetTessaformDrive(&m_tessaform);
        RegisterAxisCommands(PEAK_CURRENT);
        m_tessaform.SetCommandList(&m_list);
        m_tessaform.SetAxisManager(&m_manager);
    }
    void TearDown() override { CConvert::Release(); }

    CCommand* Find(const std::string& name)
    {
        const CExpected<CCommand*> found = m_list.FindCommand(name);
        return found.HasValue() ? found.Value() : nullptr;
    }
};

}  // namespace

TEST(TessaformKeywordServices, SplitsKeywordNames)
{
    struct SCase
    {
        const char* name;
        bool strict;
        std::uint8_t result;
        const char* prefix;
        std::uint16_t instance;
        const char* remainder;
        const char* registration;
    };
    // The instance starts at 7 here to show where it stays unchanged.
    const SCase cases[] = {
        {"AXIS2.KP.X", true, 1, "AXIS", 2, "KP.X", "AXIS#.KP.X"},
        {"Axis2.KP", true, 2, "Axis2.KP", 1, "", "Axis2.KP"},
        {"DIN1.MODE", true, 2, "DIN1.MODE", 1, "", "DIN1.MODE"},
        {"MYGAIN", true, 0, "MYGAIN", 7, "", "MYGAIN"},
        {"MYGAIN", false, 2, "MYGAIN", 7, "", "MYGAIN"},
        {"AXIS65537.X", true, 1, "AXIS", 1, "X", "AXIS#.X"},
        {"AXIS65536.X", true, 0, "AXIS", 7, "X", "AXISX"},
        {"AXIS65536.X", false, 2, "AXIS", 7, "X", "AXISX"},
        {"AXIS4294967296.X", false, 2, "AXIS", 7, "X", "AXISX"},
        {"AXIS0.MYGAIN", false, 2, "AXIS", 7, "MYGAIN", "AXISMYGAIN"},
        {"AXIS3", true, 0, "AXIS3", 7, "", "AXIS3"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.strict ? " strict" : ""));
        std::string prefix = "old";
        std::string remainder = "old";
        std::uint16_t instance = 7;
        const std::uint8_t result = CTessaformDrive::SplitKeywordName(prefix, c.name, instance, remainder, c.strict);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(instance, c.instance);
        EXPECT_EQ(remainder, c.remainder);
        EXPECT_EQ(CTessaformDrive::KeywordRegistrationName(result, prefix, remainder), c.registration);
    }
}

TEST(TessaformKeywordServices, AttributeWordsBecomeKeywordFlags)
{
    struct SCase
    {
        std::uint32_t attributes;
        std::size_t size;
        std::uint64_t flags;
    };
    const SCase cases[] = {
        {0x1B, 8, 0x28001011ULL},         {0x00, 4, 0x28},          {0x04, 8, 0x50ULL << 32},
        {0x08, 2, 0x5},                   {0x00, 2, 0x24},          {0x08, 1, 0x2},
        {0x60, 1, 0x2 | 0x100 | 0x400000}, {0x09, 0, 0x8000000},    {0xFF80, 16, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(CTessaformDrive::AttributesToFlags(c.attributes, c.size), c.flags);
    }
    EXPECT_EQ(CTessaformDrive::GetBlockRate(14), 4000.0);
    EXPECT_EQ(CTessaformDrive::GetBlockRate(0), 16000.0);
    EXPECT_EQ(CTessaformDrive::FindLoopSignal(73), 729);
    EXPECT_EQ(CTessaformDrive::FindLoopSignal(1), 0);
    EXPECT_TRUE(CTessaformDrive::IsLoopSignalRemainder("VL.CMD"));
    EXPECT_FALSE(CTessaformDrive::IsLoopSignalRemainder("VL.KP"));
}

TEST(TessaformKeywordServices, BlockValuesBindToExistingKeywordsThatCanCarryThem)
{
    ScopedLogCapture log;
    CCommandList list;
    CTessaformDrive drive;
    drive.SetCommandList(&list);
    double gain = 2.5;
    double computed = 0.0;
    const auto limits = std::make_shared<CCommandLimitsMinMax<double>>(-100.0, 100.0);
    const auto add = [&](const char* name, double* cell, std::uint64_t flags, bool direct) {
        std::shared_ptr<CGetCommandData> getter;
        if (direct) {
            getter = std::make_shared<CGetCmdDataDirect<double>>(cell);
        } else {
            getter = std::make_shared<CGetCmdDataReturnType<double, double>>(cell, [](double* c) { return *c; });
        }
        return list.RegisterCommand(new CReadWriteCommand<double>(1735, name, 1, 0.0, flags, 0, 2, false, getter,
                                                                  std::make_shared<CSetCmdDataDirect<double>>(cell),
                                                                  limits));
    };
    add("AXIS#.TESTGAIN", &gain, 0, true);
    add("AXIS#.COMPUTED", &computed, 0, false);
    add("AXIS#.READONLY", &computed, ATT_READONLY, true);
    add("AXIS#.RUN", &computed, ATT_ACTION, true);
    CCommand* keyword = list.FindCommand("AXIS1.TESTGAIN").Value();

    // A read-write keyword with a data address: the block follows it.
    double block_value = 0.0;
    const KeywordCreateResult bound = drive.CreateDoubleKeyword(5, "axis1.testgain", &block_value, 0, 0);
    EXPECT_EQ(bound.keyword, nullptr);
    EXPECT_EQ(bound.status, 1);
    EXPECT_EQ(block_value, 2.5);
    ASSERT_EQ(Write(*keyword, Word(-3.25)), 0);
    EXPECT_EQ(block_value, -3.25);

    // A second block follows the same keyword through the same observer.
    std::int64_t second = 0;
    EXPECT_EQ(drive.CreateInt64Keyword(5, "AXIS1.TESTGAIN", &second, 0, 0x8).status, 1);
    ASSERT_EQ(Write(*keyword, Word(7.0)), 0);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(block_value, 7.0);

    double other = 0.0;
    EXPECT_EQ(drive.CreateDoubleKeyword(5, "AXIS1.COMPUTED", &other, 0, 0).status, 1);
    EXPECT_EQ(log.Count("Model: 5, AXIS1.COMPUTED command does not have a data address and cannot be linked to "
                        "Tessaform"),
              1u);
    EXPECT_EQ(drive.CreateDoubleKeyword(5, "AXIS1.READONLY", &other, 0, 0).status, 1);
    EXPECT_EQ(drive.CreateDoubleKeyword(5, "AXIS1.RUN", &other, 0, 0).status, 1);
    EXPECT_EQ(log.Count("Model: 5, AXIS1.RUN command attributes do not support linking to Tessaform"), 1u);
    EXPECT_EQ(log.Count("AXIS1.READONLY"), 0u);
    EXPECT_FALSE(drive.BindExistingKeyword(5, "AXIS1.FREE", &other, 14, "FREE", nullptr));
}

TEST(TessaformKeywordServices, AWriteHookTakesOverTheKeywordsValueAndObserver)
{
    CCommandList list;
    CTessaformDrive drive;
    drive.SetCommandList(&list);
    std::int32_t size = 4;
    const KeywordCreateResult made = drive.CreateInt32Keyword(
        5, "AXIS1.GT.SIZE", &size, 0, 0x9, nullptr, nullptr, {},
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(2, 65535));
    ASSERT_NE(made.keyword, nullptr);
    int calls = 0;
    int argument = 0;
    CTessaformDrive::AttachWriteHook(
        [&](void* arg) {
            calls += arg == &argument ? 1 : 0;
            return STATUS_SUCCESS;
        },
        &argument, &size, list.FindCommand("AXIS1.GT.SIZE"));
    EXPECT_EQ(made.keyword->GetFastAccessAddress(), &size);
    EXPECT_NE(made.keyword->GetDataObserver(), nullptr);
    EXPECT_EQ(Write(*made.keyword, 1), 6);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(Write(*made.keyword, 10), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(calls, 1);
}

TEST_F(TessaformBlockKeywordsTest, IntegerMembersRefuseDoubleAttributesAndUnitsTheyCannotShow)
{
    std::int64_t value = 5;
    const KeywordCreateResult scalar = m_tessaform.CreateInt64Keyword(5, "AXIS1.MYCOUNT", &value, 0, 0);
    EXPECT_EQ(scalar.keyword, nullptr);
    EXPECT_EQ(scalar.status, 1);
    EXPECT_EQ(m_log.Count("Model: 5, AXIS1.MYCOUNT command attributes marked as IEEE DOUBLE, but block value is "
                          "integer"),
              1u);

    std::int64_t table[4] = {1, 2, 3, 4};
    struct SCase
    {
        std::uint8_t units;
        const char* line;
    };
    const SCase cases[] = {
        {7, "Model: 5, AXIS1.TABLE - registered as integer Milliamps - units not available"},
        {8, "Model: 5, Unable to create TF keyword AXIS1.TABLE"},
        {9, "Model: 5, AXIS1.TABLE - registered as integer Arms/rad/s/s - units not available"},
        {11, "Model: 5, Unable to create TF keyword AXIS1.TABLE"},
        {13, "Model: 5, AXIS1.TABLE - registered as integer Amps/s - units not available"},
        {16, "Model: 5, AXIS1.TABLE - registered as integer rads/s^2/A - units not available"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.units));
        const std::size_t before = m_log.Count(c.line);
        const KeywordCreateResult result = m_tessaform.CreateInt64ArrayKeyword(5, "AXIS1.TABLE", table, 4, c.units, 0x8);
        EXPECT_EQ(result.keyword, nullptr);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(m_log.Count(c.line), before + 1);
    }
    EXPECT_EQ(Find("AXIS1.TABLE"), nullptr);
    EXPECT_EQ(table[3], 4);
}

TEST_F(TessaformBlockKeywordsTest, FloatingPointKeywordsByUnitsType)
{
    double integer_view = 3.75;
    const KeywordCreateResult user = m_tessaform.CreateDoubleKeyword(5, "AXIS1.MYINT", &integer_view, 0, 0x8);
    ASSERT_NE(user.keyword, nullptr);
    EXPECT_NE(dynamic_cast<Tessaform::TfUserBlockCommand*>(user.keyword), nullptr);
    EXPECT_EQ(user.keyword->GetFastAccessAddress(), nullptr);
    EXPECT_EQ(user.keyword->GetFieldbusType(), 1);
    EXPECT_EQ(Find("AXIS1.MYINT"), user.keyword);

    double current = 0.5;
    const KeywordCreateResult scaled = m_tessaform.CreateDoubleKeyword(5, "AXIS2.MYCURRENT", &current, 6, 0x8);
    ASSERT_NE(scaled.keyword, nullptr);
    EXPECT_NE((dynamic_cast<CReadWriteScaledCommand<double, double>*>(scaled.keyword)), nullptr);
    EXPECT_NE(scaled.keyword->GetFlags() & ATT_DOUBLE_IEEE, 0u);
    EXPECT_EQ(scaled.keyword->GetFlags() & ATT_INT64, 0u);
    EXPECT_STREQ(scaled.keyword->GetUnits(), " [Arms]");
    EXPECT_EQ(scaled.keyword->GetInstance(), 2);
    EXPECT_EQ(scaled.keyword->GetFastAccessAddress(), &current);

    double rate = 1.0;
    const KeywordCreateResult ramp = m_tessaform.CreateDoubleKeyword(5, "AXIS1.MYRAMP", &rate, 13, 0);
    ASSERT_NE(ramp.keyword, nullptr);
    EXPECT_DOUBLE_EQ(AsDouble(ramp.keyword->GetMax()), 16931.0 / (16000.0 * PEAK_CURRENT) * 2500000.0);
    EXPECT_EQ(AsDouble(ramp.keyword->GetMin()), 0.0);
    EXPECT_STREQ(ramp.keyword->GetUnits(), " [A/s]");

    // Milliamperes convert with the axis's milliampere scale, 16931 counts at
    // the peak current, both ways and unrounded.
    double milliamps = 1000.0;
    m_tessaform.ConvertToInternal(1, milliamps, 7);
    EXPECT_DOUBLE_EQ(milliamps, 16931.0 / PEAK_CURRENT);
    double block_current = 16931.0;
    const KeywordCreateResult ma = m_tessaform.CreateDoubleKeyword(5, "AXIS2.MYMA", &block_current, 7, 0);
    ASSERT_NE(ma.keyword, nullptr);
    EXPECT_STREQ(ma.keyword->GetUnits(), " [mA]");
    std::uint64_t shown_current = 0;
    ASSERT_EQ(Read(*ma.keyword, shown_current), 0);
    EXPECT_DOUBLE_EQ(AsDouble(shown_current), PEAK_CURRENT * 1000.0);
    ASSERT_EQ(Write(*ma.keyword, Word(4500.5)), 0);
    EXPECT_DOUBLE_EQ(block_current, 16931.0 / (PEAK_CURRENT * 1000.0) * 4500.5);
    double untouched = 1000.0;
    m_tessaform.ConvertToInternal(1, untouched, 0, PLKPGainConversion::MakeConverter(4000.0));
    EXPECT_EQ(untouched, 1000.0);
    m_tessaform.ConvertToInternal(1, untouched, 11, PLKPGainConversion::MakeConverter(4000.0));
    EXPECT_EQ(untouched, 0.25);

    // Units 11 needs a converter: without one no keyword.
    double gain = 40.0;
    const KeywordCreateResult refused = m_tessaform.CreateDoubleKeyword(5, "AXIS1.MYKP", &gain, 11, 0);
    EXPECT_EQ(refused.keyword, nullptr);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(m_log.Count("Model: 5, Unable to create TF keyword AXIS1.MYKP with type 11"), 1u);
    const KeywordCreateResult kp = m_tessaform.CreateDoubleKeyword(
        5, "AXIS1.MYKP", &gain, 11, 0, nullptr, PLKPGainConversion::MakeConverter(4000.0));
    ASSERT_NE(kp.keyword, nullptr);
    std::uint64_t shown = 0;
    gain = 0.01;
    ASSERT_EQ(Read(*kp.keyword, shown), 0);
    EXPECT_DOUBLE_EQ(AsDouble(shown), 40.0);
    EXPECT_EQ(Write(*kp.keyword, Word(1000.5)), 4);
    ASSERT_EQ(Write(*kp.keyword, Word(80.0)), 0);
    EXPECT_DOUBLE_EQ(gain, 0.02);
}

TEST_F(TessaformBlockKeywordsTest, FactoryModelNamesMustHaveTheAxisForm)
{
    double d = 0.0;
    std::int64_t s64 = 0;
    std::int32_t s32 = 0;
    std::uint8_t u8 = 0;
    std::int16_t a16[2] = {};
    std::int64_t a64[2] = {};
    std::int32_t a32[2] = {};
    const auto limits8 = std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1);
    struct SCase
    {
        const char* member;
        bool logs;
        KeywordCreateResult result;
    };
    auto& t = m_tessaform;
    const SCase cases[] = {
        {"double", false, t.CreateDoubleKeyword(1, "MYGAIN", &d, 0, 0)},
        {"double array", false, t.CreateDoubleArrayKeyword(1, "MYGAIN", &d, 1, 0, 0)},
        {"int64", true, t.CreateInt64Keyword(1, "MYGAIN", &s64, 0, 0x8)},
        {"int32", true, t.CreateInt32Keyword(1, "MYGAIN", &s32, 0, 0x8)},
        {"uint8", true, t.CreateUInt8Keyword(1, "MYGAIN", &u8, 0, 0x8, nullptr, nullptr, {}, limits8)},
        {"int64 array", true, t.CreateInt64ArrayKeyword(1, "MYGAIN", a64, 2, 0, 0x8)},
        {"int32 array", true, t.CreateInt32ArrayKeyword(1, "MYGAIN", a32, 2, 0, 0x8)},
        {"int16 array", true, t.CreateInt16ArrayKeyword(1, "MYGAIN", a16, 2, 0, 0x8)},
    };
    EXPECT_EQ(m_log.Count("Model: 1, MYGAIN Keyword failed parsing: "), 6u);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.result.keyword, nullptr);
        EXPECT_EQ(c.result.status, 1);
    }
    // A user model may name a drive keyword freely.
    const KeywordCreateResult user = t.CreateDoubleKeyword(5, "MYGAIN", &d, 0, 0);
    ASSERT_NE(user.keyword, nullptr);
    EXPECT_EQ(user.keyword->GetInstance(), 1);
    EXPECT_EQ(Find("MYGAIN"), user.keyword);
    // An axis number of 0 in its low 16 bits makes a drive keyword there.
    double x = 0.0;
    EXPECT_EQ(t.CreateDoubleKeyword(1, "AXIS65536.X", &x, 0, 0).status, 1);
    EXPECT_EQ(Find("AXISX"), nullptr);
    const KeywordCreateResult drive_keyword = t.CreateDoubleKeyword(5, "AXIS65536.X", &x, 0, 0);
    ASSERT_NE(drive_keyword.keyword, nullptr);
    EXPECT_EQ(Find("AXISX"), drive_keyword.keyword);
    EXPECT_EQ(drive_keyword.keyword->GetInstance(), 1);
}

TEST_F(TessaformBlockKeywordsTest, IntegerArraysStartZeroedWithTheirIndexRange)
{
    std::int16_t table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const KeywordCreateResult made = m_tessaform.CreateInt16ArrayKeyword(5, "AXIS1.MYTABLE", table, 8, 0, 0x8);
    ASSERT_NE(made.keyword, nullptr);
    EXPECT_EQ(made.status, 0);
    std::uint16_t first = 1;
    std::uint16_t last = 0;
    ASSERT_EQ(made.keyword->GetIndexRange(first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 7);
    for (const std::int16_t element : table) {
        EXPECT_EQ(element, 0);
    }
    EXPECT_NE(made.keyword->GetFlags() & ATT_GROUPED, 0u);
    ASSERT_EQ(Write(*made.keyword, static_cast<std::uint64_t>(-12), 7), 0);
    EXPECT_EQ(table[7], -12);
    EXPECT_EQ(Write(*made.keyword, 1, 8), 60);

    // A table of no elements has no index at all.
    std::int64_t none[1] = {42};
    const KeywordCreateResult empty = m_tessaform.CreateInt64ArrayKeyword(5, "AXIS1.NOTABLE", none, 0, 0, 0x8);
    ASSERT_NE(empty.keyword, nullptr);
    std::uint64_t value = 0;
    for (const std::uint16_t index : {0, 1, 65535}) {
        EXPECT_EQ(Read(*empty.keyword, value, index), 60) << index;
        EXPECT_EQ(Write(*empty.keyword, 1, index), 60) << index;
    }
    EXPECT_EQ(none[0], 42);

    double values[3] = {1.0, 2.0, 3.0};
    const KeywordCreateResult doubles = m_tessaform.CreateDoubleArrayKeyword(5, "AXIS2.MYVALUES", values, 3, 4, 0);
    ASSERT_NE(doubles.keyword, nullptr);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_STREQ(doubles.keyword->GetUnits(), " [s]");
    EXPECT_EQ(doubles.keyword->GetInstance(), 2);
}

TEST_F(TessaformBlockKeywordsTest, KeywordsTheListWouldRefuseAreSkipped)
{
    struct SCase
    {
        const char* what;
        std::uint32_t attributes;
        bool integer_member;
    };
    const SCase cases[] = {
        {"unlisted and NV", 0x5, false},
        {"float shown by an integer member", 0x0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("AXIS1.SKIPPED") + (c.integer_member ? "INT" : "NV");
        double d = 1.0;
        std::int32_t s32 = 1;
        const KeywordCreateResult result = c.integer_member
                                               ? m_tessaform.CreateInt32Keyword(5, name, &s32, 0, c.attributes)
                                               : m_tessaform.CreateDoubleKeyword(5, name, &d, 0, c.attributes);
        EXPECT_EQ(result.keyword, nullptr);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(m_log.Count("Model: 5, Unable to create TF keyword " + name), 1u);
        EXPECT_EQ(Find(name), nullptr);
    }

    // The fixed id of TEST.CUSTOMCMD held by another keyword: no second
    // keyword goes there.
    double stand_in = 0.0;
    ASSERT_EQ(Find("TEST.CUSTOMCMD"), nullptr);
    m_list.RegisterCommand(new CReadWriteCommand<double>(
        1249, "STANDIN", 1, 0.0, 0, 0, 2, false, std::make_shared<CGetCmdDataReturnType<double, double>>(&stand_in, [](double* c) { return *c; }),
        std::make_shared<CSetCmdDataDirect<double>>(&stand_in), std::make_shared<CCommandLimitsMinMax<double>>(0, 1)));
    double custom = 0.0;
    const KeywordCreateResult taken = m_tessaform.CreateDoubleKeyword(5, "TEST.CUSTOMCMD", &custom, 0, 0);
    EXPECT_EQ(taken.keyword, nullptr);
    EXPECT_EQ(m_log.Count("Model: 5, Unable to create TF keyword TEST.CUSTOMCMD"), 1u);
    EXPECT_EQ(Find("STANDIN"), m_list.GetCommand(1249, 1).Value());
    // The next keyword still gets the next automatic id.
    double next = 0.0;
    EXPECT_NE(m_tessaform.CreateDoubleKeyword(5, "AXIS1.AFTERSKIP", &next, 0, 0).keyword, nullptr);
}
