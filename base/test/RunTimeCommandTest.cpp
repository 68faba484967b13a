#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCharBuf.h"
#include "CRunTime.h"
#include "DataStorage.h"
#include "RunTimeCommand.h"

namespace {

class CTestCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    CTestCharBuf() : CCharBufWithAllocatedBuffer(256) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

class FixedDataStorage : public DataStorage
{
public:
    explicit FixedDataStorage(std::uint32_t run_time) : m_run_time(run_time) {}
    EStatus SetRunTime(std::uint32_t seconds) override
    {
        m_run_time = seconds;
        return 0;
    }
    EStatus Init(std::uint8_t, std::uint8_t) override { return 0; }
    void Save() override {}
    void WriteValue(std::uint8_t, std::uint64_t) override {}
    CExpected<std::uint64_t> ReadValue(std::uint8_t) override { return CExpected<std::uint64_t>::Failure(1); }
    bool IsValueValid(std::uint8_t) override { return false; }
    void ClearValue(std::uint8_t) override {}
    std::uint32_t GetRunTime() override { return m_run_time; }
    std::uint16_t GetWord() override { return 0; }
    void SetWord(std::uint32_t) override {}

private:
    std::uint32_t m_run_time;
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
        CTestCharBuf out;
        CCommandRequest request;
        request.operation = operation;
        request.output = &out;
        status = cmd.Execute(request);
        return std::string(out.GetView());
    }

    FixedDataStorage m_storage{10};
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
    CTestCharBuf out;
    out.SetNumberFormat(CCharBuf::kModeHex);
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.output = &out;
    EXPECT_EQ(run.Execute(request), 0);
    EXPECT_EQ(out.GetSignedMode(), CCharBuf::kModeHex);
    EXPECT_EQ(out.GetView(), "01d:01h:01m:11s");
}

}  // namespace
