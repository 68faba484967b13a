// A channel's feedback user parameters: the type lists built from the allowed
// types, type selection, guard flags, setter checks and change bits; and the
// type-code tables they use.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/FeedbackType.h"

namespace {

std::vector<std::int64_t> Selectable(const CFeedbackUserParameters& parameters)
{
    std::uint16_t count = 0;
    const std::int64_t* list = parameters.GetSelectableTypes(count);
    return std::vector<std::int64_t>(list, list + count);
}

// Collects every delivered change mask.
class ChangeRecorder
{
public:
    explicit ChangeRecorder(CFeedbackUserParameters& parameters)
    {
        parameters.GetNotifier().AppendObserver(
            new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
                [this](std::uint64_t bits) { masks.push_back(bits); }));
    }
    std::vector<std::uint64_t> masks;
};

TEST(FeedbackUserParametersTest, ListsWithoutIdentifiableTypeDropAutoIdentify)
{
    CFeedbackUserParameters parameters({-1, 1, 10, 11, 20, 57});
    EXPECT_EQ(Selectable(parameters), (std::vector<std::int64_t>{1, 10, 11, 20}));
    EXPECT_EQ(parameters.GetIdentifiableTypes(), (std::vector<std::int16_t>{1}));
    EXPECT_EQ(parameters.GetAllowedTypes(), (std::vector<std::int16_t>{1, 10, 11, 20, 57}));
    EXPECT_EQ(parameters.SetFeedbackType(-1), 3);
    EXPECT_EQ(parameters.GetFeedbackType(), 1);
}

TEST(FeedbackUserParametersTest, IdentifiableTypesFollowTheTableOrder)
{
    CFeedbackUserParameters parameters({-1, 1, 33, 46});
    EXPECT_EQ(parameters.GetIdentifiableTypes(), (std::vector<std::int16_t>{46, 33, 1}));
    EXPECT_EQ(Selectable(parameters), (std::vector<std::int64_t>{-1, 1, 33, 46}));
    EXPECT_EQ(parameters.SetFeedbackType(-1), 0);
}

TEST(FeedbackUserParametersTest, TypeSelection)
{
    CFeedbackUserParameters parameters({-1, 1, 10, 11, 20, 57});
    ChangeRecorder changes(parameters);
    // 64 is accepted on any channel.
    EXPECT_EQ(parameters.SetFeedbackType(64), 0);
    EXPECT_EQ(parameters.GetFeedbackType(), 64);
    EXPECT_TRUE(parameters.WasTypeChanged());
    // 57 offers the selectable types and itself.
    EXPECT_EQ(parameters.SetFeedbackType(57), 0);
    EXPECT_EQ(Selectable(parameters), (std::vector<std::int64_t>{1, 10, 11, 20, 57}));
    // Setting the same type again still announces it.
    EXPECT_EQ(parameters.SetFeedbackType(57), 0);
    EXPECT_FALSE(parameters.WasTypeChanged());
    EXPECT_EQ(parameters.SetFeedbackType(63), 3);
    EXPECT_EQ(parameters.SetFeedbackType(10), 0);
    EXPECT_EQ(Selectable(parameters), (std::vector<std::int64_t>{1, 10, 11, 20}));
    EXPECT_EQ(changes.masks, (std::vector<std::uint64_t>{0x2, 0x2, 0x2, 0x2}));
    EXPECT_EQ(CFeedbackUserParameters::GetDefaultFeedbackType(2), -1);
    EXPECT_EQ(CFeedbackUserParameters::GetDefaultFeedbackType(3), 1);
}

TEST(FeedbackUserParametersTest, GuardFlagsFollowTypeAndMechanics)
{
    CFeedbackUserParameters parameters({1, 34, 36});
    bool enabled = true;
    parameters.SetUsedByEnabledAxis([&enabled] { return enabled; });
    EXPECT_EQ(parameters.SetSingleturnBits(20), 0);  // not guarded yet
    ASSERT_EQ(parameters.SetFeedbackType(34), 0);
    EXPECT_TRUE(parameters.IsSingleturnBitsGuarded());
    EXPECT_TRUE(parameters.IsMultiturnBitsGuarded());
    EXPECT_EQ(parameters.SetSingleturnBits(21), 11);
    EXPECT_EQ(parameters.SetMultiturnBits(13), 11);
    EXPECT_EQ(parameters.GetSingleturnBits(), 20);
    EXPECT_EQ(parameters.GetMultiturnBits(), 12);
    EXPECT_FALSE(parameters.IsBitsInUse());
    EXPECT_EQ(parameters.SetMechType(CFeedbackUserParameters::LINEAR), 0);
    EXPECT_FALSE(parameters.IsSingleturnBitsGuarded());
    EXPECT_FALSE(parameters.IsMultiturnBitsGuarded());
    EXPECT_TRUE(parameters.IsBitsInUse());
    EXPECT_TRUE(parameters.IsLinePitchInUse());
    EXPECT_EQ(parameters.SetSingleturnBits(21), 0);
}

TEST(FeedbackUserParametersTest, SetterChecks)
{
    CFeedbackUserParameters parameters({1});
    struct Case
    {
        std::uint16_t poles;
        EStatus status;
    };
    for (const Case& c : {Case{7, 13}, Case{512, 4}, Case{1, 6}, Case{510, 0}, Case{2, 0}}) {
        EXPECT_EQ(parameters.SetResolverPoles(c.poles), c.status) << c.poles;
    }
    EXPECT_EQ(parameters.GetResolverPoles(), 2);
    EXPECT_EQ(parameters.SetResolverKtr(50001), 4);
    EXPECT_EQ(parameters.SetResolverKtr(249), 6);
    EXPECT_EQ(parameters.SetResolverRefPhase(180001), 4);
    EXPECT_EQ(parameters.SetResolverRefPhase(-180001), 6);
    EXPECT_EQ(parameters.GetResolverKtr(), 500);
    EXPECT_EQ(parameters.GetResolverRefPhase(), 2200);
    bool enabled = true;
    parameters.SetUsedByEnabledAxis([&enabled] { return enabled; });
    EXPECT_EQ(parameters.SetResolverPoles(4), 11);
    EXPECT_EQ(parameters.SetEncoderLines(2048), 11);
    EXPECT_EQ(parameters.SetStoreMultiturnBits(3), 11);
    EXPECT_EQ(parameters.GetEncoderLines(), 1024U);
    EXPECT_FALSE(parameters.IsUsedByAxis());
    EXPECT_FALSE(parameters.GetInitSigned());
}

TEST(FeedbackUserParametersTest, EverySetterRaisesExactlyItsBit)
{
    CFeedbackUserParameters parameters({1});
    ChangeRecorder changes(parameters);
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::uint64_t bit;
    };
    const std::vector<Case> cases{
        {"poles", [&] { (void)parameters.SetResolverPoles(4); }, 0x4},
        {"lines", [&] { (void)parameters.SetEncoderLines(2048); }, 0x8},
        {"ktr", [&] { (void)parameters.SetResolverKtr(600); }, 0x10},
        {"phase", [&] { (void)parameters.SetResolverRefPhase(-5); }, 0x20},
        {"singleturn", [&] { (void)parameters.SetSingleturnBits(20); }, 0x40},
        {"multiturn", [&] { (void)parameters.SetMultiturnBits(16); }, 0x80},
        {"mechanics", [&] { (void)parameters.SetMechType(CFeedbackUserParameters::ROTARY); }, 0x100},
        {"line pitch", [&] { parameters.SetLinePitch(10); }, 0x200},
        {"bits", [&] { (void)parameters.SetBits(30); }, 0x400},
        {"motor pitch", [&] { parameters.SetMotorPitch(5); }, 0x1000},
        {"motor poles", [&] { parameters.SetMotorPoles(8); }, 0x2000},
        {"ssi", [&] { (void)parameters.SetSsiType(CFeedbackUserParameters::SSI_TYPE_2); }, 0x8000},
        {"store bits", [&] { (void)parameters.SetStoreMultiturnBits(3); }, 0},
        {"signed", [&] { (void)parameters.SetInitSigned(true); }, 0},
        {"dsl mode", [&] { parameters.SetDslFaultMode(1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.masks.clear();
        c.set();
        EXPECT_EQ(changes.masks, c.bit == 0 ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{c.bit});
    }
}

TEST(FeedbackUserParametersTest, AttachRefusesAKnownObserverAndAFullList)
{
    CFeedbackUserParameters parameters({1});
    using Observer = CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction;
    std::vector<std::unique_ptr<Observer>> refused;
    int calls = 0;
    auto* first = new Observer([&calls](std::uint64_t) { ++calls; });
    ASSERT_TRUE(parameters.AttachObserver(first));
    EXPECT_FALSE(parameters.AttachObserver(first));
    for (int i = 1; i < 8; ++i) {
        ASSERT_TRUE(parameters.AttachObserver(new Observer([&calls](std::uint64_t) { ++calls; })));
    }
    refused.push_back(std::make_unique<Observer>([&calls](std::uint64_t) { ++calls; }));
    EXPECT_FALSE(parameters.AttachObserver(refused.back().get()));
    (void)parameters.SetBits(1);
    EXPECT_EQ(calls, 8);
}

TEST(FeedbackTypeTest, DescriptionTables)
{
    EXPECT_EQ(FEEDBACK_TYPE_DESCRIPTION.title, "Feedback Types");
    EXPECT_EQ(FEEDBACK_TYPE_DESCRIPTION.values.size(), 33U);
    EXPECT_STREQ(FindFeedbackTypeText(12), "Halls only");
    EXPECT_STREQ(FindFeedbackTypeText(112), "SFA - Halls Only");
    EXPECT_STREQ(FindFeedbackTypeText(-1), "Auto Identify");
    EXPECT_STREQ(FindFeedbackTypeText(0), "No Feedback Identified");
    EXPECT_EQ(FindFeedbackTypeText(63), nullptr);
    EXPECT_EQ(FindFeedbackTypeText(57), nullptr);
    EXPECT_EQ(MONITOR_SOURCE_DESCRIPTION.title, "Monitor Source");
    EXPECT_EQ(GetEnumDescription(MONITOR_SOURCE_DESCRIPTION, 2), std::string("Signal Amplitude"));
    EXPECT_EQ(GetEnumDescription(MECH_TYPE_DESCRIPTION, 1), std::string("Linear"));
    EXPECT_EQ(GetEnumDescription(SSI_TYPE_DESCRIPTION, 2), std::string("Type 2"));
    EXPECT_TRUE(IsAnalogSignalType(140));
    EXPECT_FALSE(IsAnalogSignalType(132));
    EXPECT_TRUE(IsSinCosCalibrationType(132));
    EXPECT_TRUE(IsIncrementalType(14));
    EXPECT_TRUE(IsModelFeedbackType(61));
    EXPECT_FALSE(IsModelFeedbackType(63));
}

}  // namespace
