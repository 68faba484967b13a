// Objects bound to keywords, scaled views of keywords, the scales and the
// adapters the CANopen side binds its data objects with.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CObjectT.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CScaling.h"

namespace CanOpen {
namespace {

template <typename F>
void ObjectCommandTest_ExpectAssert(F&& action, const char* path, std::int32_t line)
{
    try {
        action();
        ADD_FAILURE() << "no assertion, expected " << path << ":" << line;
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), path);
        EXPECT_EQ(e.GetLine(), line);
    }
}

constexpr const char* kObjectCommandTest_ObjectPath = "fieldbus/canopen/include/CObjectT";
constexpr const char* kObjectCommandTest_NarrowPath = "base/include/CmdHndlDataTypes";

// A double keyword and a keyword held in thousandths, each over a variable.
struct SObjectCommandTest_Keywords
{
    double real = 0.0;
    std::int32_t thousandths = 0;
    std::unique_ptr<CReadWriteCommand<double>> real_keyword{MakeSingleInstanceCommand<CReadWriteCommand<double>>(
        600, "TEST.REAL", 0.0, 0, 0, 0, std::make_shared<CGetCmdDataDirect<double>>(&real),
        std::make_shared<CSetCmdDataDirect<double>>(&real),
        std::make_shared<CCommandLimitsMinMax<double>>(-1.0e6, 1.0e6))};
    std::unique_ptr<CReadWriteCommand<std::int32_t>> milli_keyword{
        MakeSingleInstanceCommand<CReadWriteCommand<std::int32_t>>(
            601, "TEST.MILLI", 0, ATT_FLOAT, 0, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&thousandths),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(&thousandths),
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-1000000, 1000000))};
};

// A keyword of chosen attributes that records its requests and the values
// its integer conversion to internal units receives.
class CObjectCommandTest_Keyword : public CCommand
{
public:
    explicit CObjectCommandTest_Keyword(std::uint64_t flags_low, std::uint32_t flags_high = 0)
        : CCommand(602, "TEST.KEY", 1, flags_low, flags_high)
    {
        SetSetter(std::make_shared<CSetCmdSubIndexDoesNotExist>());
    }
    EStatus Execute(CCommandRequest& request) override
    {
        m_operations.push_back(request.operation);
        request.value = m_value;
        return STATUS_SUCCESS;
    }
    EStatus ToInternal(std::int64_t user, std::int64_t* internal) override
    {
        m_to_internal.push_back(user);
        *internal = user;
        return STATUS_SUCCESS;
    }
    std::uint64_t m_value = 0;
    std::vector<std::uint8_t> m_operations;
    std::vector<std::int64_t> m_to_internal;
};

template <typename T>
CObjectCommandT<T> ObjectCommandTest_Make(CCommand& keyword, std::uint8_t milli_mode,
                                          std::uint8_t access = ACCESS_READ_WRITE, std::uint16_t index = 0x2000)
{
    return CObjectCommandT<T>("object", index, 0, OBJECT_CODE_VAR, access, PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false,
                              false, keyword, milli_mode, 0);
}

TEST(CanOpenObjectCommand, MilliModesConvertBetweenFieldbusAndKeywordValues)
{
    SObjectCommandTest_Keywords k;
    ASSERT_NE(k.real_keyword->GetFlags() & ATT_DOUBLE_IEEE, 0U);
    ASSERT_NE(k.milli_keyword->GetFlags() & ATT_FLOAT, 0U);
    auto real = ObjectCommandTest_Make<std::int32_t>(*k.real_keyword, 2);
    auto milli = ObjectCommandTest_Make<std::int32_t>(*k.milli_keyword, 1);
    auto flag = ObjectCommandTest_Make<bool>(*k.real_keyword, 2);

    EXPECT_EQ(real.WriteValue(1500), STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(k.real, 1.5);
    EXPECT_EQ(milli.WriteValue(3), STATUS_SUCCESS);
    EXPECT_EQ(k.thousandths, 3000);

    struct SCase
    {
        const char* what;
        CObject& object;
        double real;
        std::int32_t thousandths;
        std::int64_t expected;
    };
    const SCase cases[] = {
        {"double, milli 2", real, 2.0004, 0, 2000},   {"thousandths 2.499", milli, 0, 2499, 2},
        {"thousandths 2.5", milli, 0, 2500, 3},       {"thousandths -2.5", milli, 0, -2500, -3},
        {"bool at 0.4", flag, 0.4, 0, 1},             {"bool at 0.0004", flag, 0.0004, 0, 0},
    };
    for (const SCase& c : cases) {
        k.real = c.real;
        k.thousandths = c.thousandths;
        std::int64_t value = -99;
        EXPECT_EQ(c.object.ReadValue(value), STATUS_SUCCESS) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
    }
}

TEST(CanOpenObjectCommand, ConstructorRefusesKeywordsItCannotServe)
{
    struct SCase
    {
        const char* what;
        std::uint64_t low;
        std::uint32_t high;
        std::uint8_t milli;
        std::uint8_t access;
        std::uint16_t index;
        std::int32_t line;  // 0: accepted
    };
    const SCase cases[] = {
        {"milli 1 on an integer keyword", 0, 0, 1, ACCESS_READ_WRITE, 0x2000, 817},
        {"milli 0 on a thousandths keyword", ATT_FLOAT, 0, 0, ACCESS_READ_WRITE, 0x2000, 813},
        {"milli 0 on a double keyword", 0, 0x10, 0, ACCESS_READ_ONLY, 0x2000, 813},
        {"read-write on a read-only keyword", ATT_READONLY, 0, 0, ACCESS_READ_WRITE, 0x2000, 826},
        {"read-write on a read-only keyword at 0x6610", ATT_READONLY, 0, 0, ACCESS_READ_WRITE, 0x6610, 0},
        {"read-write on a read-only keyword at 0x6E10", ATT_READONLY, 0, 0, ACCESS_READ_WRITE, 0x6E10, 0},
        {"read-write on a read-only keyword at 0x6600", ATT_READONLY, 0, 0, ACCESS_READ_WRITE, 0x6600, 826},
        {"32-bit float keyword", 0, 0x8, 0, ACCESS_READ_WRITE, 0x2000, 831},
        {"read-only on a read-only keyword", ATT_READONLY, 0, 0, ACCESS_READ_ONLY, 0x2000, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CObjectCommandTest_Keyword keyword(c.low, c.high);
        if (c.line == 0) {
            EXPECT_NO_THROW((void)ObjectCommandTest_Make<std::int32_t>(keyword, c.milli, c.access, c.index));
        } else {
            ObjectCommandTest_ExpectAssert(
                [&] { (void)ObjectCommandTest_Make<std::int32_t>(keyword, c.milli, c.access, c.index); },
                kObjectCommandTest_ObjectPath, c.line);
        }
    }
}

TEST(CanOpenObjectCommand, WritesToAutoSetReadOnlyKeywordsAndArrayElements)
{
    CObjectCommandTest_Keyword auto_set(ATT_READONLY | ATT_AUTOSET | ATT_FLOAT);
    auto object = ObjectCommandTest_Make<std::int32_t>(auto_set, 1, ACCESS_READ_ONLY);
    EXPECT_EQ(object.WriteValue(5), CmdStatus::InvalidAccess);
    EXPECT_EQ(object.WriteRawValue(5), CmdStatus::InvalidAccess);
    EXPECT_TRUE(auto_set.m_operations.empty());
    EXPECT_TRUE(auto_set.m_to_internal.empty());

    // The element write's own refusal (297 here) is not answered.
    CObjectCommandTest_Keyword array(ATT_ARRAY);
    auto element = ObjectCommandTest_Make<std::int32_t>(array, 0);
    EXPECT_EQ(element.WriteRawValue(7), STATUS_SUCCESS);
    EXPECT_EQ(array.m_to_internal, std::vector<std::int64_t>{7});
}

TEST(CanOpenScale, ConvertsWithItsFactorOrTheKeywordsUnits)
{
    bool unit_mode = false;
    double factor = 1.0 / 65536.0;
    const CScale scale(&factor, &unit_mode, "Position");
    CObjectCommandTest_Keyword keyword(ATT_FLOAT);
    EXPECT_EQ(scale.ToFieldbus(65536LL * 65536LL, keyword), 65536);
    EXPECT_EQ(scale.FromFieldbus(65536, keyword), 4294967296LL);

    factor = 0.5;
    EXPECT_EQ(scale.ToFieldbus(3, keyword), 2);
    EXPECT_EQ(scale.ToFieldbus(-3, keyword), -2);
    EXPECT_EQ(scale.ToFieldbusAxis(-3), -2);
    EXPECT_EQ(scale.FromFieldbus(-3, keyword), -6);

    unit_mode = true;
    EXPECT_EQ(scale.FromFieldbus(5, keyword), 5000);
    EXPECT_EQ(keyword.m_to_internal, std::vector<std::int64_t>{5000});
}

TEST(CanOpenScaledObject, ReadsAndWritesTheKeywordInFieldbusUnits)
{
    std::int32_t internal = 0;
    std::unique_ptr<CReadWriteCommand<std::int32_t>> keyword(MakeSingleInstanceCommand<CReadWriteCommand<std::int32_t>>(
        603, "TEST.POS", 0, 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&internal),
        std::make_shared<CSetCmdDataDirect<std::int32_t>>(&internal),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-1000000, 1000000)));
    bool unit_mode = false;
    double factor = 0.5;
    const CScale scale(&factor, &unit_mode, "Position units");
    CObjectReadWriteScaleT<std::int32_t, std::int32_t> rw(
        "rw", 0x6000, 0, OBJECT_CODE_VAR, ACCESS_READ_WRITE, PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, scale,
        *keyword, 0, std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-5, 5));
    CObjectReadOnlyScaleT<std::uint32_t> ro("ro", 0x6001, 0, OBJECT_CODE_VAR, ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                            CATEGORY_OPTIONAL, false, scale, *keyword, 0);
    rw.InitEntry(0);
    EXPECT_EQ(rw.GetEntryMinimum(), -5);
    EXPECT_EQ(rw.GetEntryMaximum(), 5);
    EXPECT_EQ(rw.GetUnitText(), "Position units");

    EXPECT_EQ(rw.WriteValue(-21), STATUS_SUCCESS);
    EXPECT_EQ(internal, -42);
    std::int64_t value = 0;
    EXPECT_EQ(rw.ReadValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, -21);
    // Beyond the keyword's limits the keyword answers.
    EXPECT_EQ(rw.WriteValue(600000), CmdStatus::AboveMaximum);
    EXPECT_EQ(ro.WriteValue(1), CmdStatus::ReadOnly);
    ObjectCommandTest_ExpectAssert([&] { (void)rw.WriteValue(1LL << 31); }, kObjectCommandTest_NarrowPath, 453);
    ObjectCommandTest_ExpectAssert(
        [&] {
            CObjectCommandTest_Keyword single(0, 0x8);
            CObjectReadOnlyScaleT<std::int32_t> refused("f", 0x6002, 0, OBJECT_CODE_VAR, ACCESS_READ_ONLY,
                                                        PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, scale, single, 0);
        },
        kObjectCommandTest_ObjectPath, 706);
}

// A keyword whose direct read fails gives the scaled objects no value: each
// read answers the keyword's status.
TEST(CanOpenScaledObject, AFailedKeywordReadAnswersItsStatus)
{
    bool unit_mode = false;
    double factor = 0.5;
    const CScale scale(&factor, &unit_mode, "Position units");
    CObjectCommandTest_Keyword keyword(0);
    CObjectReadWriteScaleT<std::int32_t, std::int32_t> rw(
        "rw", 0x6000, 0, OBJECT_CODE_VAR, ACCESS_READ_WRITE, PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, scale,
        keyword, 0, std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-5, 5));
    CObjectReadOnlyScaleT<std::uint32_t> ro("ro", 0x6001, 0, OBJECT_CODE_VAR, ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                            CATEGORY_OPTIONAL, false, scale, keyword, 0);
    for (const CObject* object : {static_cast<const CObject*>(&rw), static_cast<const CObject*>(&ro)}) {
        std::int64_t value = 0;
        EXPECT_EQ(object->ReadValue(value), CmdStatus::UnknownFault);
    }
}

// ---- adapters ----

struct SObjectCommandTest_Owner
{
    EStatus SetByte(std::uint8_t value)
    {
        ++calls;
        byte = value;
        return STATUS_SUCCESS;
    }
    EStatus SetLong(std::int32_t value)
    {
        ++calls;
        word = value;
        return STATUS_SUCCESS;
    }
    int calls = 0;
    std::uint8_t byte = 0;
    std::int32_t word = 0;
};

TEST(CanOpenAdapters, SettersNarrowRequestsAndAssertOnDirectValues)
{
    using Owner = SObjectCommandTest_Owner;
    Owner owner;
    CSetCmdDataReturnEStatus<Owner, std::uint8_t> byte(&owner, [](Owner* o, std::uint8_t v) { return o->SetByte(v); });
    CSetCmdDataReturnEStatus<Owner, std::int32_t> word(&owner, [](Owner* o, std::int32_t v) { return o->SetLong(v); });
    CCommandRequest request;
    request.value = 256;
    EXPECT_EQ(byte.Set(request), CmdStatus::AboveMaximum);
    request.value = static_cast<std::uint64_t>(-2147483649LL);
    EXPECT_EQ(word.Set(request), CmdStatus::BelowMinimum);
    EXPECT_EQ(owner.calls, 0);
    ObjectCommandTest_ExpectAssert([&] { (void)byte.SetValue(256); }, kObjectCommandTest_NarrowPath, 453);
    EXPECT_EQ(owner.calls, 0);
    request.value = 255;
    EXPECT_EQ(byte.Set(request), STATUS_SUCCESS);
    EXPECT_EQ(owner.byte, 255);
}

TEST(CanOpenAdapters, GettersPlaceholdersAndValueLists)
{
    struct SFlagOwner
    {
        bool flag = true;
    } owner;
    CGetCmdDataReturnType<SFlagOwner, bool> getter(&owner, [](SFlagOwner* o) { return o->flag; });
    std::uint64_t value = 0;
    EXPECT_EQ(getter.Get(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);
    EXPECT_EQ(getter.GetValue(), 1U);
    EStatus status = CmdStatus::UnknownFault;
    EXPECT_EQ(getter.GetValueWithStatus(&status), 1U);
    EXPECT_EQ(status, STATUS_SUCCESS);

    CObjectReadOnlyT<std::int32_t> placeholder("p", 0x2001, 0, OBJECT_CODE_VAR, ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                               CATEGORY_OPTIONAL, false, false,
                                               std::make_shared<CGetCmdSubIndexDoesNotExist>());
    std::int64_t read = -1;
    EXPECT_EQ(placeholder.ReadValue(read), CmdStatus::SubIndexDoesNotExist);
    EXPECT_EQ(read, 0);

    CCommandLimitsRange<std::uint16_t> range{0x1A01, 0x1A00};
    EXPECT_EQ(range.GetMinimum(), 0x1A00U);
    EXPECT_EQ(range.GetMaximum(), 0x1A01U);
    EXPECT_EQ(range.Check(0x1A00), STATUS_SUCCESS);
    EXPECT_EQ(range.Check(0x1A02), CmdStatus::OutOfDataRange);
}

}  // namespace
}  // namespace CanOpen
