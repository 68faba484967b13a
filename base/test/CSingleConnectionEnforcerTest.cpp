#include "CSingleConnectionEnforcer.h"

#include <gtest/gtest.h>

#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "ScopedLogCapture.h"

TEST(CSingleConnectionEnforcerTest, OneOwnerAtATime)
{
    CSingleConnectionEnforcer enforcer;
    EXPECT_EQ(enforcer.GetOwner(), 0);
    EXPECT_TRUE(enforcer.Acquire(1, 0x0100007F));
    EXPECT_FALSE(enforcer.Acquire(1, 0x0200007F));
    EXPECT_EQ(enforcer.GetOwner(), 1);
    EXPECT_EQ(enforcer.GetOwnerAddress(), 0x0100007Fu);

    enforcer.Release(1);
    EXPECT_EQ(enforcer.GetOwner(), 0);
    EXPECT_EQ(enforcer.GetOwnerAddress(), 0u);
    EXPECT_TRUE(enforcer.Acquire(1, 0x0300007F));
    EXPECT_EQ(enforcer.GetOwnerAddress(), 0x0300007Fu);
}

TEST(CSingleConnectionEnforcerTest, ReleaseByAnotherRequesterKeepsTheOwner)
{
    ScopedLogCapture log;
    CSingleConnectionEnforcer enforcer;
    ASSERT_TRUE(enforcer.Acquire(1, 5));
    enforcer.Release(2);
    EXPECT_EQ(enforcer.GetOwner(), 1);
    EXPECT_TRUE(log.Contains("Owner [1] not the same as requester [2]"));
}

TEST(CSingleConnectionEnforcerTest, PermissionFollowsTheProtocolSetting)
{
    CSingleConnectionEnforcer enforcer;
    EXPECT_EQ(enforcer.GetPermission(), 0);
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0x80}, {1, 0xC0}, {2, 0x40}, {3, 0}, {255, 0}};
    for (const auto& [value, permission] : cases) {
        SCOPED_TRACE(static_cast<int>(value));
        enforcer.SetAllowedProtocol(value);
        EXPECT_EQ(enforcer.GetAllowedProtocol(), value);
        EXPECT_EQ(enforcer.GetPermission(), permission);
    }
}

TEST(CSingleConnectionEnforcerTest, ProtocolKeywordTakesOnlyTelnetOnly)
{
    CSingleConnectionEnforcer enforcer;
    CCommandList list;
    enforcer.RegisterCommands(list);

    auto found = list.FindCommand("IP.PROTOCOL");
    ASSERT_EQ(found.GetStatus(), 0);
    CCommand* protocol = found.Value();
    EXPECT_EQ(protocol->GetId(), 564);
    EXPECT_EQ(protocol->GetFieldbusType(), 1);
    const std::uint64_t expected_flags = ATT_NV | 0x2000 | ATT_ENUM | ATT_INT8;
    EXPECT_EQ(protocol->GetFlags() & expected_flags, expected_flags);

    CCommandRequest write;
    write.operation = CmdOperation::Write;
    write.value = 1;
    EXPECT_EQ(protocol->Execute(write), 4);
    EXPECT_EQ(enforcer.GetPermission(), 0);
    write.value = 0;
    EXPECT_EQ(protocol->Execute(write), 0);
    EXPECT_EQ(enforcer.GetPermission(), 0x80);

    CCommandRequest read;
    read.operation = CmdOperation::Read;
    EXPECT_EQ(protocol->Execute(read), 0);
    EXPECT_EQ(read.value, 0u);
    EXPECT_EQ(protocol->GetEnumText(), "Telnet Only");

    // The owner, by id only.
    CCommand* owner = list.GetCommandInstance(563, 1);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "");
    ASSERT_TRUE(enforcer.Acquire(1, 0));
    EXPECT_EQ(owner->Execute(read), 0);
    EXPECT_EQ(read.value, 1u);
    CCommandRequest write_owner;
    write_owner.operation = CmdOperation::Write;
    EXPECT_EQ(owner->Execute(write_owner), 7);
}
