#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CUserVariableCollection.h"
#include "OperationalNotifier.h"

namespace {

std::uint64_t UserVariableCollectionWord(std::int64_t v) { return static_cast<std::uint64_t>(v); }

TEST(CUserVariableCollectionTest, RegistersTenSignedSixteenBitNvKeywords)
{
    CCommandList list;
    CUserVariableCollection variables;
    variables.RegisterCommands(list);

    for (std::uint16_t i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const auto found = list.FindCommand("USER.INT" + std::to_string(i));
        ASSERT_TRUE(found.HasValue());
        CCommand* cmd = found.Value();
        EXPECT_EQ(cmd->GetId(), 291);
        EXPECT_EQ(cmd->GetInstance(), i);
        EXPECT_EQ(cmd->GetDataType(), DataType::S16);
        EXPECT_EQ(cmd->GetFieldbusType(), 1);
        EXPECT_EQ(cmd->GetFlags(), ATT_NV | ATT_RECORDABLE | ATT_GROUPED | ATT_INT16 | ATT_SIGNED);
        EXPECT_TRUE(cmd->IsNvCandidate());
        std::uint64_t value = 1;
        EXPECT_EQ(cmd->GetValue(value), 0);
        EXPECT_EQ(value, 0U);
    }
    EXPECT_FALSE(list.FindCommand("USER.INT11").HasValue());
    EXPECT_FALSE(list.GetCommand(291, 11).HasValue());
}

TEST(CUserVariableCollectionTest, ValuesStayWithinSigned16Bits)
{
    CCommandList list;
    CUserVariableCollection variables;
    variables.RegisterCommands(list);
    CCommand* int10 = list.FindCommand("USER.INT10").Value();

    struct Case
    {
        std::int64_t value;
        EStatus status;
        std::int16_t stored;
    };
    const Case cases[] = {{-32768, 0, -32768}, {32768, CmdStatus::AboveMaximum, -32768}, {32767, 0, 32767},
                          {-32769, CmdStatus::BelowMinimum, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(int10->SetValue(UserVariableCollectionWord(c.value)), c.status);
        std::uint64_t read = 0;
        EXPECT_EQ(int10->GetValue(read), 0);
        EXPECT_EQ(read, UserVariableCollectionWord(c.stored));
        EXPECT_EQ(variables.Variable(9).Get(), c.stored);
    }
    EXPECT_EQ(variables.Variable(0).Get(), 0);  // USER.INT1 untouched
}

class CountingObserver : public COperationalNotifier::CObserver
{
public:
    explicit CountingObserver(int& calls) : m_calls(calls) {}
    void Update(bool value) override { m_calls += value ? 1 : 100; }

private:
    int& m_calls;
};

TEST(OperationalNotifierTest, TellsUpToFourObserversOnce)
{
    ResetOperationalNotifier();
    NotifyOperational();  // nobody attached: nothing happens

    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(OperationalNotifier().AppendObserver(new CountingObserver(calls)));
    }
    CountingObserver fifth(calls);
    EXPECT_FALSE(OperationalNotifier().AppendObserver(&fifth));
    NotifyOperational();
    EXPECT_EQ(calls, 4);
    ResetOperationalNotifier();
    NotifyOperational();
    EXPECT_EQ(calls, 4);
}

}  // namespace
