// The NV reset on a keyword table of its own where one keyword's default is
// refused until a keyword later in the walk is back at its default: the reset
// puts both back without a report, while a keyword that refuses its default
// whatever the others hold is still reported, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CManager.h"
#include "CReadWriteCommand.h"
#include "CService.h"
#include "CSetCommandData.h"
#include "CStatusMessage.h"
#include "CmdStatus.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"

namespace {

class NvResetDependentDefaultsTest : public ::testing::Test
{
protected:
    NvResetDependentDefaultsTest()
    {
        CStatusMessage::BuildTable();
        m_service.SetCommandList(&m_list);
        m_manager.SetPreResetHook([] { return STATUS_SUCCESS; });
        // The table is walked by name: TEST.MODE comes before TEST.PERIOD,
        // whose value decides whether TEST.MODE's default 1 is taken.
        m_list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
            3100, "TEST.MODE", 1, 1U, ATT_NV, 0U, 0, true, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_mode),
            std::make_shared<CSetCmdDataReturnEStatus<NvResetDependentDefaultsTest, std::uint32_t>>(
                this,
                [](NvResetDependentDefaultsTest* test, std::uint32_t mode) -> EStatus {
                    if (mode == 1 && test->m_period % 1000 != 0) {
                        return CmdStatus::InvalidData;
                    }
                    test->m_mode = mode;
                    return STATUS_SUCCESS;
                }),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 1U)));
        m_list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
            3101, "TEST.PERIOD", 1, 2000U, ATT_NV, 0U, 0, true,
            std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_period),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&m_period),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(250U, 10000U)));
        // Refuses every write, its default included.
        m_list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
            3102, "TEST.STUCK", 1, 5U, ATT_NV, 0U, 0, true, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_stuck),
            std::make_shared<CSetCmdDataReturnEStatus<NvResetDependentDefaultsTest, std::uint32_t>>(
                this, [](NvResetDependentDefaultsTest*, std::uint32_t) -> EStatus { return CmdStatus::InvalidData; }),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 10U)));
        m_service.GenerateKeywords();
    }

    ScopedLogCapture m_log;
    CCommandList m_list;
    CService m_service;
    NvParameters::CManager m_manager{m_list, m_service, nullptr};
    std::uint32_t m_mode = 0;
    std::uint32_t m_period = 2500;
    std::uint32_t m_stuck = 7;
};

TEST_F(NvResetDependentDefaultsTest, DefaultMadeValidLaterInTheWalkIsReachedAndOnlyTheRefusedOneIsReported)
{
    CollectingReply reply;
    EXPECT_EQ(m_manager.Reset(&reply), CmdStatus::NvError);
    EXPECT_EQ(m_mode, 1U);
    EXPECT_EQ(m_period, 2000U);
    EXPECT_EQ(m_stuck, 7U);
    EXPECT_EQ(reply.Text(), "(TEST.STUCK) Reset Error: [3] Data value is invalid.\r\n");
    EXPECT_EQ(m_log.Count("Reset Error"), 1U);
}

}  // namespace
