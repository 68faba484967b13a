// End-to-end: what the started program tells about itself over telnet
// without a role: drive information, versions, features, connectors, the
// run-time statistics and the refusals of the reboot guard and the
// cache-metric selection.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "StartedProgramTest.h"

namespace {

class DriveInformationProgramTest : public StartedProgramTest
{
protected:
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
};

TEST_F(DriveInformationProgramTest, DriveInformationAndFallbackListing)
{
    const std::string info = Line("DRV.INFO");
    for (const char* expected : {
             "Drive model           : VRX7T-OPE-2V03S-A100-0000\r\n",
             "Product Family        : QTZ\r\n",
             "Axis 1 Continuous current    : 3.000 Arms\r\n",
             "Axis 1 Peak current          : 9.000 Arms\r\n",
             "Voltage               : 120/240 Vac\r\n",
             "Connectivity          : EtherCAT\r\n",
             "Product serial number  : 0-0000-00000\r\n",
             "Control board revision : --\r\n",
             "Version               : M_02-12-00-001_00000_24ab745_alpha\r\n",
             "Run Mode              : Standard\r\n",
             "Boot Source           : Flash\r\n",
             "Boot Mode             : Normal\r\n\r\n",
             "IP Address            : 127.0.0.1\r\n",
             "Safety HW Certified   : No",
         }) {
        EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
    }
    // No simulated-hardware bits on this model: no line for them.
    EXPECT_EQ(info.find("Simulated HW bits"), std::string::npos);
    // The listing ends with the two smart feedback adapters, whose links
    // never come up.
    const std::string adapters =
        "Safety HW Certified   : No\r\n\r\nSFA1\r\nNot connected\r\n\r\nSFA2\r\nNot connected\r\n";
    ASSERT_GE(info.size(), adapters.size());
    EXPECT_EQ(info.substr(info.size() - adapters.size()), adapters);

    EXPECT_EQ(Line("DRV.FALLBACKINFO"), "Fallback Firmware\r\nVersion               : \r\nSlot                  : B\r\n");
    EXPECT_EQ(Line("DRV.VER"),
              "FPGA version          : FP001E_1015_00_01\r\n"
              "Firmware Version      : M_02-12-00-001_00000_24ab745_alpha\r\n");
    EXPECT_EQ(Line("DRV.TYPE"), "2");
    EXPECT_EQ(Line("DRV.TYPE 3"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Line("AXIS1.IPEAK").rfind("9.000", 0), 0u);
    EXPECT_EQ(Line("HW.INFO"),
              "FB1: X1\r\nFB2: X21\r\nTEMPSOURCE1: X1 - SFA\r\nEEO3: X1 - SFA\r\nDIN1: X21\r\nDIN2: X21\r\n"
              "DIN3: X21\r\nDIN4: X21\r\nDOUT1: X21\r\nDOUT2: X21\r\n");
}

TEST_F(DriveInformationProgramTest, FirmwareNumbersFeaturesAndRefusals)
{
    const struct
    {
        const char* keyword;
        const char* value;
    } numbers[] = {{"FIRMWARE.MAJOR", "2"}, {"FIRMWARE.MINOR", "12"}, {"FIRMWARE.REVISION", "0"}, {"FIRMWARE.BRANCH", "1"}};
    const std::string list = Line("DRV.LIST");
    EXPECT_NE(list.find("DRV.INFO"), std::string::npos);
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.keyword);
        EXPECT_EQ(Line(number.keyword), number.value);
        EXPECT_EQ(list.find(number.keyword), std::string::npos);
    }
    for (const char* unlisted : {"DRV.DIAG", "DRV.FEATURES", "DRV.CRASHDUMP", "PERF.L2CACHEMETRIC"}) {
        EXPECT_EQ(list.find(unlisted), std::string::npos) << unlisted;
    }

    EXPECT_EQ(Line("DRV.FEATURES"),
              "001: Spaces in strings\r\n002: WS.MODE 2 Available\r\n003: Telnet Message Grouping\r\n"
              "006: Sensorless frequency limitation\r\n007: Array Chunk Writes");
    EXPECT_EQ(Line("DRV.REBOOT 5"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Line("DRV.TICKCOUNT"), "Error: [0291] Insufficient privilege.");
    for (const char* keyword : {"PERF.L2CACHEMETRIC", "PERF.L2CACHEMETRIC 1", "PERF.L1CACHEMETRIC",
                                "PERF.ENABLEL1CACHEMETRIC 1", "DRV.FILES", "FLASH.DIR"}) {
        EXPECT_EQ(Line(keyword), "Error: [0291] Insufficient privilege.") << keyword;
    }
    // Hidden below Production: as if they did not exist.
    EXPECT_EQ(Line("HW.PRINTEDS"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Line("DRV.CPUPERCENT"), "0.000 [%]");
    EXPECT_EQ(Line("DRV.FAULT3008.ACTION 2"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Line("DRV.FAULT3008.ACTION 1"), "");
    EXPECT_EQ(Line("DRV.FAULT3008.ACTION"), "1");
    EXPECT_EQ(Line("DRV.CLRFAULTS"), "");
    EXPECT_EQ(Line("DRV.DOWNLOADALLOWED"), "1");
}

TEST_F(DriveInformationProgramTest, RunTimeStatisticsListing)
{
    ASSERT_EQ(Line("FIRMWARE.MAJOR"), "2");
    const std::string first = Line("DRV.DIAG");
    const std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 53u) << first;
    EXPECT_EQ(lines[0], "16kHz Start Time             0.000000us");
    EXPECT_EQ(lines[1], "16kHz Start Time Min         2621.399902us");
    EXPECT_EQ(lines[3], "16kHz Start Time Max Count   0");
    EXPECT_EQ(lines[9], "16kHz Execute Time Min       65.535004us");
    EXPECT_EQ(lines[10], "16kHz Execute Time Max       0.000000us @ 0");
    EXPECT_EQ(lines[11], "16kHz Execute Time Max Count 0");
    EXPECT_EQ(lines[12], "16 kHz L2-cache (data) Miss 0");
    EXPECT_EQ(lines[13], "16 kHz L2-cache (data) Miss:Min 4294967295");
    EXPECT_EQ(lines[51], "Nv parameters Clear took 0ms");
    EXPECT_EQ(lines[52], "telnet capacity: 32768");
    // The telnet worker has handled this client's lines.
    EXPECT_NE(lines[41], "telnet Worker Execute Time Max  0.000000us");
    EXPECT_EQ(lines[41].rfind("telnet Worker Execute Time Max  ", 0), 0u);
    // The loop counters restart with every listing.
    EXPECT_EQ(lines[43].rfind("service thread loops   ", 0), 0u);
    const std::vector<std::string> second = Lines(Line("DRV.DIAG"));
    ASSERT_EQ(second.size(), 53u);
    EXPECT_EQ(second[43], "service thread loops   1");
    // The service thread's time of the previous line is shown.
    EXPECT_NE(second[23], "ServiceThread Execute Time      0.000000us");
}

}  // namespace
