#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCharBuf.h"
#include "CRunTime.h"
#include "FakeDataStorage.h"
#include "RunTimeCommand.h"

namespace {

class RunTimeCommandCTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    RunTimeCommandCTestCharBuf() : CCharBufWithAllocatedBuffer(256) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

// Boot time 10 s, run time 90071 s.
class RunTimeCommandTest : public ::testing::Test
{
protected:
    RunTimeCommandTest()
    {
        m_run_time.Initialize(m_storage);
        *m_run_time.GetRunTimeAddress() = 90071;
    }

    std::string Print(CCommand& cmd, std::uint8_t operation, EStatus& status)
    {
        RunTimeCommandCTestCharBuf out;
        CCommandRequest request;
        request.operation = operation;
        request.output = &out;
        status = cmd.Execute(request);
        return std::string(out.GetView());
    }

    FakeDataStorage m_storage{10};
    CRunTime m_run_time;
};

TEST_F(RunTimeCommandTest, PrintsDaysHoursMinutesSecondsOfEachCounter)
{
    DrvOnTimeCommand on(321, "DRV.ONTIME", &m_run_time);
    DrvRunTimeCommand run(306, "DRV.RUNTIME", &m_run_time);
    DrvBootTimeCommand boot(1089, "DRV.BOOTTIME", &m_run_time);
    struct Case
    {
        CCommand* cmd;
        std::uint8_t operation;
        const char* text;
    };
    const Case cases[] = {{&on, CmdOperation::Read, "01d:01h:01m:01s"},
                          {&on, CmdOperation::ReadInternal, "01d:01h:01m:01s"},
                          {&run, CmdOperation::Read, "01d:01h:01m:11s"},
                          {&boot, CmdOperation::Read, "00d:00h:00m:10s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd->GetName());
        EStatus status = 99;
        EXPECT_EQ(Print(*c.cmd, c.operation, status), c.text);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(run.GetUInt32(), 90071U);
    EXPECT_STREQ(on.GetName(), "DRV.ONTIME");
}

TEST_F(RunTimeCommandTest, WritesAreRefusedOtherOperationsInvalid)
{
    DrvOnTimeCommand on(321, "DRV.ONTIME", &m_run_time);
    struct Case
    {
        std::uint8_t operation;
        EStatus status;
    };
    const Case cases[] = {{CmdOperation::Write, CmdStatus::ReadOnly},
                          {CmdOperation::WriteInternal, CmdStatus::ReadOnly},
                          {CmdOperation::Maximum, CmdStatus::InvalidData},
                          {CmdOperation::ArrayData, CmdStatus::InvalidData}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.operation));
        EStatus status = 99;
        EXPECT_EQ(Print(on, c.operation, status), "");
        EXPECT_EQ(status, c.status);
    }
    CCommandRequest no_buffer;
    no_buffer.operation = CmdOperation::Read;
    EXPECT_EQ(on.Execute(no_buffer), CmdStatus::UnknownFault);
}

TEST_F(RunTimeCommandTest, KeepsTheBuffersNumberFormat)
{
    DrvRunTimeCommand run(306, "DRV.RUNTIME", &m_run_time);
    RunTimeCommandCTestCharBuf out;
    out.SetNumberFormat(CCharBuf::kModeHex);
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.output = &out;
    EXPECT_EQ(run.Execute(request), 0);
    EXPECT_EQ(out.GetSignedMode(), CCharBuf::kModeHex);
    EXPECT_EQ(out.GetView(), "01d:01h:01m:11s");
}

}  // namespace
