#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CId.h"
#include "CNotifier.h"
#include "CNotifierAxisEnum.h"
#include "CProgressNotifier.h"

namespace {

using CDoubleNotifier = CNotifier<double, 4>;

// Records "<tag>:<value>" into a shared log and counts its deletion.
class NotifierCRecorder : public CDoubleNotifier::CObserver
{
public:
    NotifierCRecorder(std::string tag, std::vector<std::string>& log, int& deleted)
        : m_tag(std::move(tag)), m_log(log), m_deleted(deleted) {}
    ~NotifierCRecorder() override { ++m_deleted; }
    void Update(double value) override
    {
        std::ostringstream text;
        text << m_tag << ":" << static_cast<int>(value);
        m_log.push_back(text.str());
    }

private:
    std::string m_tag;
    std::vector<std::string>& m_log;
    int& m_deleted;
};

}  // namespace

TEST(CNotifierTest, FullListIgnoresAttachUntilAPlaceIsFree)
{
    std::vector<std::string> log;
    int deleted = 0;
    {
        CDoubleNotifier notifier;
        NotifierCRecorder* observers[5];
        for (int i = 0; i < 5; ++i) {
            const char tag[] = {'o', static_cast<char>('0' + i), '\0'};
            observers[i] = new NotifierCRecorder(tag, log, deleted);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(notifier.AppendObserver(observers[i]));
        }
        EXPECT_FALSE(notifier.AppendObserver(observers[4]));
        notifier.Notify(1);
        EXPECT_EQ(log, (std::vector<std::string>{"o0:1", "o1:1", "o2:1", "o3:1"}));

        notifier.RemoveObserver(observers[1]);
        delete observers[1];
        EXPECT_TRUE(notifier.AppendObserver(observers[4]));
        log.clear();
        notifier.Notify(2);
        EXPECT_EQ(log, (std::vector<std::string>{"o0:2", "o2:2", "o3:2", "o4:2"}));
        EXPECT_EQ(deleted, 1);
    }
    // The notifier deleted the four observers still attached.
    EXPECT_EQ(deleted, 5);
}

TEST(CNotifierTest, ObserverAttachedTwiceIsRemovedTwiceAndDeletedOnce)
{
    std::vector<std::string> log;
    int deleted = 0;
    {
        CDoubleNotifier notifier;
        auto* twice = new NotifierCRecorder("t", log, deleted);
        auto* other = new NotifierCRecorder("x", log, deleted);
        notifier.AppendObserver(twice);
        notifier.AppendObserver(other);
        notifier.AppendObserver(twice);
        EXPECT_EQ(notifier.GetCount(), 3u);
        notifier.Notify(3);
        EXPECT_EQ(log, (std::vector<std::string>{"t:3", "x:3", "t:3"}));
        notifier.RemoveObserver(twice);
        EXPECT_EQ(notifier.GetCount(), 1u);
        EXPECT_FALSE(notifier.Contains(twice));
        notifier.AppendObserver(twice);
        notifier.AppendObserver(twice);
    }
    EXPECT_EQ(deleted, 2);
}

namespace {

struct SOwner
{
    std::vector<int> seen;
    void OnValue(int value) { seen.push_back(value); }
};

}  // namespace

TEST(CNotifierTest, CustomisedObserversAndGlobalList)
{
    CNotifier<int, 2> notifier;
    SOwner owner;
    int called = 0;
    notifier.AppendObserver(new CNotifier<int, 2>::CCustomisedObserver<SOwner>(owner, &SOwner::OnValue));
    notifier.AppendObserver(new CNotifier<int, 2>::CCustomisedObserverStdFunction([&](int v) { called += v; }));
    notifier.Notify(7);
    EXPECT_EQ(owner.seen, std::vector<int>{7});
    EXPECT_EQ(called, 7);

    int deleted = 0;
    class CFlag : public CGlobalObjectList::CObserver
    {
    public:
        explicit CFlag(int& deleted) : m_deleted(deleted) {}
        ~CFlag() override { ++m_deleted; }
        void Update(bool) override {}

    private:
        int& m_deleted;
    };
    GlobalObjectList().AppendObserver(new CFlag(deleted));
    GlobalObjectList().AppendObserver(new CFlag(deleted));
    ResetGlobalObjectList();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(GlobalObjectList().GetCount(), 0u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(GlobalObjectList().AppendObserver(new CFlag(deleted)));
    }
    ResetGlobalObjectList();
    EXPECT_EQ(deleted, 32);
}

namespace {

enum class EFault : int { OverCurrent = 3, OverVoltage = 4 };

std::string Heard(const char* tag, EFault fault, CId axis)
{
    std::ostringstream text;
    text << tag << static_cast<int>(fault) << "@" << axis.Get();
    return text.str();
}

}  // namespace

TEST(CNotifierAxisEnumTest, ObserversHearValueAndAxisInOrder)
{
    struct SSubscriber
    {
        std::vector<std::string> heard;
        void OnFault(EFault fault, CId axis) { heard.push_back(Heard("m", fault, axis)); }
    } subscriber;
    CNotifierAxisEnum<EFault> notifier;
    notifier.RegisterNotification(&subscriber, &SSubscriber::OnFault);
    notifier.RegisterNotification(
        [&](EFault fault, CId axis) { subscriber.heard.push_back(Heard("f", fault, axis)); });
    notifier.Notify(EFault::OverVoltage, CId(2));
    EXPECT_EQ(subscriber.heard, (std::vector<std::string>{"m4@2", "f4@2"}));

    notifier.RegisterNotification(CNotifierAxisEnum<EFault>::Function{});
    EXPECT_THROW(notifier.Notify(EFault::OverCurrent, CId(1)), std::bad_function_call);
}

namespace {

class CPercentLog : public CProgressNotifier::CPercentNotifier::CObserver
{
public:
    explicit CPercentLog(std::vector<double>& values) : m_values(values) {}
    void Update(double value) override { m_values.push_back(value); }

private:
    std::vector<double>& m_values;
};

class CStatusLog : public CProgressNotifier::CStatusNotifier::CObserver
{
public:
    explicit CStatusLog(std::vector<EStatus>& values) : m_values(values) {}
    void Update(EStatus value) override { m_values.push_back(value); }

private:
    std::vector<EStatus>& m_values;
};

}  // namespace

TEST(CProgressNotifierTest, PercentIsCappedAtTheTotal)
{
    std::vector<double> percents;
    std::vector<EStatus> statuses;
    CProgressNotifier progress;
    progress.Start(50);
    EXPECT_TRUE(progress.AttachPercentObserver(new CPercentLog(percents)));
    progress.AttachStatusObserver(new CStatusLog(statuses));
    progress.AddProgress(30);
    progress.AddProgress(30);
    EXPECT_EQ(percents, (std::vector<double>{60.0, 100.0}));
    EXPECT_EQ(progress.GetDone(), 50.0);
    progress.NotifyFinalStatus(22);
    EXPECT_EQ(statuses, std::vector<EStatus>{22});

    // Starting again begins from nothing; no work at all reads as complete.
    progress.Start(0);
    EXPECT_EQ(progress.GetPercent(), 0.0);
    progress.AddProgress(5);
    EXPECT_EQ(progress.GetDone(), 0.0);
    EXPECT_EQ(percents.back(), 100.0);
}

TEST(CProgressNotifierTest, FifthStatusObserverAsserts)
{
    std::vector<EStatus> statuses;
    CProgressNotifier progress;
    for (int i = 0; i < 4; ++i) {
        progress.AttachStatusObserver(new CStatusLog(statuses));
    }
    CStatusLog fifth(statuses);
    try {
        progress.AttachStatusObserver(&fifth);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CProgressNotifier");
        EXPECT_EQ(e.GetLine(), 51);
    }
}
