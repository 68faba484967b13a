#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "CReadWriteHiddenUntilAccessedCommand.h"
#include "CReadWriteObserved.h"
#include "DriveOperational.h"
#include "NvParameterActivity.h"

namespace {

// Restores both process-wide flags to their start-up values.
class HiddenUntilAccessedTest : public ::testing::Test
{
protected:
    // A drive started by an earlier test of the program leaves the flag set:
    // these tests begin as at power-up.
    HiddenUntilAccessedTest() { SetDriveOperational(false); }

    ~HiddenUntilAccessedTest() override
    {
        SetDriveOperational(false);
        NvParameters::SetNoLoadOrSaveRunning(true);
    }

    std::unique_ptr<CReadWriteHiddenUntilAccessedCommand<std::uint32_t>> Make()
    {
        return std::make_unique<CReadWriteHiddenUntilAccessedCommand<std::uint32_t>>(
            600, "TEST.HIDDEN", 1, 0U, ATT_NV, 0U, 0, true, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_value),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&m_value),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 10));
    }

    static EStatus Run(CCommand& cmd, std::uint8_t operation)
    {
        CCommandRequest request;
        request.operation = operation;
        request.value = 1;
        return cmd.Execute(request);
    }

    std::uint32_t m_value = 0;
};

TEST_F(HiddenUntilAccessedTest, StartsOutOfTheSaveAndFlagsStartAsAtPowerUp)
{
    EXPECT_FALSE(IsDriveOperational());
    EXPECT_TRUE(NvParameters::IsNoLoadOrSaveRunning());
    auto cmd = Make();
    EXPECT_NE(cmd->GetFlags() & ATT_NOT_SAVED, 0U);
    EXPECT_FALSE(cmd->IsNvCandidate());
}

TEST_F(HiddenUntilAccessedTest, OnlyAClientAccessAfterStartUpUnhidesIt)
{
    // During start-up: stays hidden.
    auto early = Make();
    EXPECT_EQ(Run(*early, CmdOperation::Read), 0);
    EXPECT_NE(early->GetFlags() & ATT_NOT_SAVED, 0U);

    // The parameter manager's own load after start-up: stays hidden.
    SetDriveOperational(true);
    NvParameters::SetNoLoadOrSaveRunning(false);
    auto loading = Make();
    EXPECT_EQ(Run(*loading, CmdOperation::Write), 0);
    EXPECT_EQ(m_value, 1U);
    EXPECT_NE(loading->GetFlags() & ATT_NOT_SAVED, 0U);
    NvParameters::SetNoLoadOrSaveRunning(true);

    // Operations other than 1 to 4 leave it hidden.
    EXPECT_EQ(Run(*loading, CmdOperation::Maximum), 0);
    EXPECT_NE(loading->GetFlags() & ATT_NOT_SAVED, 0U);

    // A client access: unhidden for good.
    for (std::uint8_t op : {CmdOperation::Read, CmdOperation::Write, CmdOperation::ReadInternal,
                            CmdOperation::WriteInternal}) {
        auto cmd = Make();
        EXPECT_EQ(Run(*cmd, op), 0) << int(op);
        EXPECT_EQ(cmd->GetFlags() & ATT_NOT_SAVED, 0U) << int(op);
        EXPECT_TRUE(cmd->IsNvCandidate());
        NvParameters::SetNoLoadOrSaveRunning(false);
        EXPECT_EQ(Run(*cmd, CmdOperation::Read), 0);
        EXPECT_EQ(cmd->GetFlags() & ATT_NOT_SAVED, 0U);
        NvParameters::SetNoLoadOrSaveRunning(true);
    }
}

TEST(CReadWriteObservedTest, HandsObserverFunctionsToTheOwner)
{
    double value = 0;
    CCommand::ObserverFunction kept;
    CReadWriteObserved<double> cmd(601, "TEST.OBSERVED", 1, 0.0, 0, 0U, 0,
                                   std::make_shared<CGetCmdDataDirect<double>>(&value),
                                   std::make_shared<CSetCmdDataDirect<double>>(&value),
                                   std::make_shared<CCommandLimitsMinMax<double>>(0.0, 1.0),
                                   [&](CCommand::ObserverFunction function) {
                                       kept = std::move(function);
                                       return true;
                                   });
    std::uint64_t seen = 0;
    EXPECT_TRUE(cmd.SetObserverFunction([&](std::uint64_t v) { seen = v; }));
    ASSERT_TRUE(kept);
    kept(42);
    EXPECT_EQ(seen, 42U);
}

}  // namespace
