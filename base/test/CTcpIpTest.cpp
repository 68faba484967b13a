#include "CTcpIp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CMessageQueue.h"
#include "IFile.h"
#include "ScopedLogCapture.h"
#include "CControlFactoryParams.h"

namespace {

// A user manager without stored users, for the SSH server object.
class NoUsers : public UserMgmt::CDriveUserManager
{
public:
    NoUsers()
        : CDriveUserManager(UserMgmt::UserFileCreator([](const char*) { return std::unique_ptr<IFile>(); }),
                            [] { return std::string("0-0000-00000"); })
    {
    }
};

class CTextBuf : public CCharBufWithAllocatedBuffer
{
public:
    CTextBuf() : CCharBufWithAllocatedBuffer(1024) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

class CTcpIpTest : public ::testing::Test
{
protected:
    CTcpIpTest() : queue(sizeof(void*), 32), tcp_ip(2, queue, users) { tcp_ip.RegisterCommands(list); }

    CCommand& Find(const char* name)
    {
        auto found = list.FindCommand(name);
        EXPECT_EQ(found.GetStatus(), 0) << name;
        return *found.Value();
    }
    EStatus Write(const char* name, std::uint64_t value)
    {
        return list.SetValue(Find(name).GetId(), value, 0, 1);
    }
    std::uint64_t Read(const char* name)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(list.GetValue(Find(name).GetId(), value, 0, 1), 0) << name;
        return value;
    }
    std::string EnumList(const char* name)
    {
        CTextBuf out;
        CCommandRequest request;
        request.operation = CmdOperation::EnumTexts;
        request.output = &out;
        EXPECT_EQ(Find(name).Execute(request), 0);
        return std::string(out.GetView());
    }

    ScopedLogCapture log;
    vrx::CMessageQueue queue;
    NoUsers users;
    CCommandList list;
    CTcpIp tcp_ip;
};

}  // namespace

TEST_F(CTcpIpTest, SettingsStartAtTheirDefaults)
{
    EXPECT_EQ(Read("IP.ADDRESS"), 0xC0A80001u);
    EXPECT_EQ(Read("IP.SUBNET"), 0xFFFFFF00u);
    EXPECT_EQ(Read("IP.GATEWAY"), 0u);
    EXPECT_EQ(Read("IP.MODE"), 2u);
    EXPECT_EQ(Read("IP.DEFAULTINTERFACE"), 0u);
    EXPECT_EQ(Read("IP.PROTOCOL"), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(Read("DRV.NAME")), "no-name");
    EXPECT_EQ(tcp_ip.GetTelnet().GetPort(), 23);
    EXPECT_EQ(tcp_ip.GetTelnet6(), nullptr);
    // The address text stays empty: nothing runs its periodic update.
    std::uint64_t text = 0;
    ASSERT_EQ(list.GetValue(CTcpIp::ID_ADDRESS_TEXT, text, 0, 1), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "");
}

TEST_F(CTcpIpTest, AddressKeywordsTakeAnyValue)
{
    for (const char* name : {"IP.ADDRESS", "IP.GATEWAY", "IP.SUBNET"}) {
        SCOPED_TRACE(name);
        for (std::uint64_t value : {0x0A000005ull, 0ull, 0xFFFFFFFFull}) {
            EXPECT_EQ(Write(name, value), 0);
            EXPECT_EQ(Read(name), value);
        }
        CCommand& command = Find(name);
        EXPECT_EQ(command.GetDataType(), DataType::IpAddress);
        std::uint64_t bound = 1;
        EXPECT_EQ(command.GetMinValue(bound), 0);
        EXPECT_EQ(bound, 0u);
        EXPECT_EQ(command.GetMaxValue(bound), 0);
        EXPECT_EQ(bound, 0xFFFFFFFFu);
    }
    std::uint64_t value = 0;
    EXPECT_EQ(Find("IP.SUBNET").GetDefaultValue(value), 0);
    EXPECT_EQ(value, 0xFFFFFF00u);
    EXPECT_EQ(tcp_ip.GetIpAddress(), 0xFFFFFFFFu);
}

TEST_F(CTcpIpTest, LimitedSettingsRefuseValuesOutOfRange)
{
    struct SCase
    {
        const char* name;
        std::uint64_t value;
        EStatus status;
    };
    const SCase cases[] = {
        {"IP.MODE", 3, 4},  {"IP.MODE", 0, 6},  {"IP.MODE", 1, 0},
        {"IP.DEFAULTINTERFACE", 2, 4}, {"IP.DEFAULTINTERFACE", 1, 0},
        {"IP.PROTOCOL", 1, 4}, {"IP.PROTOCOL", 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const std::uint64_t before = Read(c.name);
        EXPECT_EQ(Write(c.name, c.value), c.status);
        EXPECT_EQ(Read(c.name), c.status == 0 ? c.value : before);
    }
    EXPECT_EQ(tcp_ip.GetDefaultInterface(), 1);
    EXPECT_EQ(tcp_ip.GetEnforcer().GetPermission(), 0x80);
}

TEST_F(CTcpIpTest, DriveNameKeepsUpToThirtyTwoCharacters)
{
    const std::string longest(32, 'n');
    EXPECT_EQ(Write("DRV.NAME", reinterpret_cast<std::uintptr_t>(longest.c_str())), 0);
    EXPECT_EQ(std::string(tcp_ip.GetDriveName()), longest);
    const std::string too_long(33, 'x');
    EXPECT_EQ(Write("DRV.NAME", reinterpret_cast<std::uintptr_t>(too_long.c_str())), 5);
    EXPECT_EQ(std::string(tcp_ip.GetDriveName()), longest);
}

TEST_F(CTcpIpTest, EnumerationKeywordsListTheirTexts)
{
    EXPECT_EQ(EnumList("IP.PROTOCOL"), "0 (Telnet Only)");
    EXPECT_EQ(EnumList("IP.DEFAULTINTERFACE"), "0 (Default to Service Interface), 1 (Default to EoE)");
}

TEST_F(CTcpIpTest, ResetIsRefusedWithTheCheckOrAccessDenied)
{
    EXPECT_EQ(Write("IP.RESET", 0), 52);
    tcp_ip.SetResetCheck([] { return CmdStatus::ResetIpWhileEnabled; });
    EXPECT_EQ(Write("IP.RESET", 0), 61);
    EXPECT_EQ(Read("IP.ADDRESS"), 0xC0A80001u);
}

TEST_F(CTcpIpTest, TelnetTimeIsReadOnly)
{
    EXPECT_EQ(Read("IP.TELNETTIME"), 0u);
    EXPECT_EQ(Write("IP.TELNETTIME", 5), 7);
}

TEST_F(CTcpIpTest, StackStartClearsTheMacAddress)
{
    EXPECT_EQ(tcp_ip.InitStack(), 0);
    EXPECT_EQ(tcp_ip.GetMacAddress(), 0u);
}

TEST(CTcpIpBoardTest, LineUpDriveHasASecondIpv6Server)
{
    vrx::CMessageQueue queue(sizeof(void*), 32);
    NoUsers users;
    CTcpIp line_up(CControlFactoryParams::BOARD_TYPE_LINE_UP, queue, users);
    ASSERT_NE(line_up.GetTelnet6(), nullptr);
    EXPECT_TRUE(line_up.GetTelnet6()->IsIpv6());
    EXPECT_FALSE(line_up.GetTelnet().IsIpv6());
}

TEST(CTcpIpBoardTest, AddressTextBecomesLoopbackOnce)
{
    vrx::CMessageQueue queue(sizeof(void*), 32);
    NoUsers users;
    CTcpIp tcp_ip(2, queue, users);
    tcp_ip.UpdateAddressText();
    EXPECT_STREQ(tcp_ip.GetAddressText(), "127.0.0.1");
    EXPECT_TRUE(tcp_ip.IsAddressTextChanged());
}
