// In process at the Maintainer role: CANOPEN.SDOINDEX and CANOPEN.SDOSUBINDEX
// select an object and CANOPEN.SDOVALUE answers the value the protocol core
// holds for it (the core is not initialised offline: its own objects hold
// their initial values).
#include <gtest/gtest.h>

#include <string>

#include "DescribedTelnetDrive.h"

namespace {

constexpr const char* kCanOpenSdoKeywordsModel = "VRX7T-OPE-2V03S-A100-0000";

class CanOpenSdoKeywordsTest : public ::testing::Test, public DescribedTelnetDrive
{
};

TEST_F(CanOpenSdoKeywordsTest, SelectAndReadAtTheMaintainerRole)
{
    StartDescribed(kCanOpenSdoKeywordsModel);
    LogInMaintainer();
    struct SCase
    {
        const char* line;
        const char* reply;
    };
    for (const SCase c : {SCase{"CANOPEN.SDOINDEX", "4096"},
                          SCase{"CANOPEN.SDOSUBINDEX", "0"},
                          SCase{"CANOPEN.SDOINDEX 4101", ""},
                          SCase{"CANOPEN.SDOVALUE", "128"},
                          SCase{"CANOPEN.SDOINDEX 4608", ""},
                          SCase{"CANOPEN.SDOSUBINDEX 1", ""},
                          SCase{"CANOPEN.SDOVALUE", "1537"},
                          SCase{"CANOPEN.SDOINDEX 4660", ""},
                          SCase{"CANOPEN.SDOVALUE", "Error: [0002] Data Not Found"},
                          SCase{"CANOPEN.SDOINDEX 4095", "Error: [0006] Argument less than minimum."},
                          SCase{"CANOPEN.SDOINDEX 65536", "Error: [0006] Argument less than minimum."},
                          SCase{"CANOPEN.SDOINDEX", "4660"},
                          SCase{"CANOPEN.SDOINDEX 65535", ""},
                          SCase{"CANOPEN.SDOINDEX", "65535"},
                          SCase{"CANOPEN.SDOSUBINDEX 256", "Error: [0004] Argument greater than maximum."},
                          SCase{"CANOPEN.SDOSUBINDEX 255", ""},
                          SCase{"CANOPEN.SDOSUBINDEX", "255"},
                          SCase{"CANOPEN.SDOVALUE 5", "Error: [0007] Command is read-only."}}) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
}

}  // namespace
