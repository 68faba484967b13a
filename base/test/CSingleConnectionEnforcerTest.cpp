#include "CSingleConnectionEnforcer.h"

#include <gtest/gtest.h>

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
