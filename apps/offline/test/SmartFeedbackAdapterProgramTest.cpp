// End-to-end: the smart feedback adapters the default model's description
// calls for (two external module masters serving FB1 and FB2) answer over
// telnet while their simulated links stay down: the drive information and
// the adapters' information, the failing firmware update, the keywords that
// need a role, and the feedback channels' monitor keywords; on every listed
// model the adapters agree across keywords, DRV.INFO, the object dictionary
// and the slave information document.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "COffline.h"
#include "CSystemInfo.h"
#include "OfflineKeywordSession.h"
#include "TelnetClient.h"

namespace {

class SmartFeedbackAdapterProgramTest : public OfflineKeywordSession
{
protected:
    std::string Log()
    {
        std::ostringstream out;
        m_host.GetLog(out);
        return out.str();
    }
};

TEST_F(SmartFeedbackAdapterProgramTest, AdaptersWithoutLinkAnswerWithoutARole)
{
    const std::string info = Line("DRV.INFO");
    const std::string tail = "\r\nSFA1\r\nNot connected\r\n\r\nSFA2\r\nNot connected\r\n" + kPrompt;
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail) << info;

    const std::string not_initialized =
        "Model Number           : --\r\nSerial Number          : --\r\nAvailable FPGA Version : --\r\n"
        "Installed FPGA Version : --\r\nFPGA Fallback Version  : --\r\nPart Number            : --\r\n"
        "Rev Number             : --\r\n";
    EXPECT_EQ(Value("SFA1.INFO"), not_initialized);
    EXPECT_EQ(Value("SFA2.INFO"), not_initialized);

    // The update begins the file access, which reconfigures the adapter into
    // its resident image; the link stays down, so the adapter never shows
    // that image and the update fails there.
    EXPECT_EQ(Value("SFA1.UPDATE"), "Error: [0010] Wrong operation mode for command.");
    {
        const std::string log = Log();
        std::size_t at = 0;
        for (const char* line : {"Failed to initialize EMM communication, status=143", "Failed reconfiguring into Resident 10",
                                 "Sfa begin file access error: 10"}) {
            SCOPED_TRACE(line);
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Sfa WriteFile error"), std::string::npos);
        EXPECT_EQ(log.find("Downloaded SFA FPGA version"), std::string::npos);
    }

    EXPECT_EQ(Value("SFA1.INIT"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Value("SFA3.INFO"), "Error: [0085] Command was not found.");

    // The adapter channels have their monitor keywords, stored as NV.
    EXPECT_EQ(Value("FB1.MONITOR1.SOURCE"), "0 (None)");
    EXPECT_EQ(Value("FB2.MONITOR2.SOURCE"), "0 (None)");
    // Each adapter's connector 41 goes by its feedback's connector, and its
    // encoder output follows that connector's keywords.
    for (const char* keyword : {"X1.MODE", "X21.MODE", "EEO3.MODE", "EEO4.MODE"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(Value(keyword), "0");
    }
    EXPECT_EQ(Log().find("connector keyword"), std::string::npos);
    const std::string nv = Value("DRV.NVLIST");
    EXPECT_NE(nv.find("FB1.MONITOR1.SOURCE 0\r\n"), std::string::npos);
    EXPECT_NE(nv.find("FB2.MONITOR2.SOURCE 0\r\n"), std::string::npos);
}

TEST_F(SmartFeedbackAdapterProgramTest, ProductionRoleReachesTheAdapterKeywords)
{
    BecomeProduction();
    EXPECT_EQ(Value("SFA1.PRINTEDS"), "0 = SFA Factory EDS \r\n1 = SFA FPGA EDS \r\n");
    EXPECT_EQ(Value("SFA1.PRINTEDS 2"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("SFA1.PROGRAMEDS 1"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("TEST.SFA1RESISTANCE"), "Error: [0001] Unknown Fault!");
    // The factory description's defaults answer by name.
    EXPECT_EQ(Value("SFA2.EDSPARAM 0 ModelNumber"), "VRX7T-SFA-0000000");
    EXPECT_EQ(Value("SFA2.EDSPARAM 1 ModelNumber"), "Error: [0003] Data value is invalid.");

    EXPECT_EQ(Value("SFA1.INIT"), "Error: [0143] Communication error detected.");
    const std::string log = Log();
    EXPECT_NE(log.find("Failed to initialize EMM communication, status=143"), std::string::npos) << log;
    EXPECT_NE(log.find("Failing initializing SFA, Downloading FPGA"), std::string::npos);
    EXPECT_EQ(log.find("Downloaded SFA FPGA version"), std::string::npos);
}

// A motor that carries its temperature sensor in the feedback (motor types 2
// and 10) is read through the feedback of AXIS1.MOTOR.TEMPSOURCE, here FB1
// on adapter 1: choosing such a motor brings the adapter up (its link stays
// down in this program), another such type keeps the reading, and any other
// type lets the adapter go.
TEST_F(SmartFeedbackAdapterProgramTest, AFeedbackTemperatureMotorReadsThroughTheAdapterOfItsSource)
{
    const auto count = [this](const std::string& text) {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    const std::string kBroughtUp = "Failing initializing SFA, Downloading FPGA";
    const std::string kShutDown = "SFA ShutDown";
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPSOURCE"), "1");
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPSOURCE 3"), "Error: [0009] Argument is out of data-range.");
    ASSERT_EQ(Line("AXIS1.MOTOR.AUTOSET 0"), kPrompt);
    const std::size_t up = count(kBroughtUp);
    const std::size_t down = count(kShutDown);

    ASSERT_EQ(Line("AXIS1.MOTOR.TYPE 2"), kPrompt);
    EXPECT_EQ(count(kBroughtUp), up + 1);
    ASSERT_EQ(Line("AXIS1.MOTOR.TYPE 10"), kPrompt);
    EXPECT_EQ(count(kBroughtUp), up + 1);
    const std::size_t down_while_read = count(kShutDown);
    ASSERT_EQ(Line("AXIS1.MOTOR.TYPE 0"), kPrompt);
    EXPECT_EQ(count(kShutDown), down_while_read + 1);
    EXPECT_EQ(count(kBroughtUp), up + 1);
    EXPECT_GE(down_while_read, down);
}

// On every listed model the adapters seen by the keywords, DRV.INFO, the
// object dictionary and the slave information document agree: as many
// adapters as the board's feedback description calls for, each with its
// feedback channel's monitor keywords (bound, NV objects 19 and 20 of the
// channel's record) and its own encoder output (keywords and record at
// 0x4600 + number - 1), and nothing beyond them. A base-role client sees it.
TEST(SmartFeedbackAdapterViewTest, EveryModelShowsTheSameAdapters)
{
    std::ostringstream listed;
    offline::COffline lister;
    lister.ReadModels(listed);
    std::istringstream models(listed.str());
    std::string model;
    std::size_t model_count = 0;
    while (std::getline(models, model)) {
        SCOPED_TRACE(model);
        ++model_count;
        offline::COffline host;
        std::ostringstream out;
        const std::uint16_t port = TelnetClient::FindFreePort();
        host.WriteModel(out, model);
        host.WritePort(out, std::to_string(port));
        host.Start(out);
        ASSERT_TRUE(host.IsStarted()) << out.str();
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        const auto ask = [&client](const std::string& line) {
            return client.Ask(line, std::chrono::seconds(20));
        };
        constexpr const char* kNotFound = "Error: [0085] Command was not found.";

        // The adapters of DRV.INFO, each "SFAk" followed by its state.
        const std::string info = ask("DRV.INFO");
        std::size_t adapters = 0;
        while (info.find("\r\nSFA" + std::to_string(adapters + 1) + "\r\nNot connected\r\n") != std::string::npos) {
            ++adapters;
        }
        // Both feedback entries of the board have an adapter.
        EXPECT_EQ(adapters, 2U) << info;
        EXPECT_EQ(info.find("\r\nSFA" + std::to_string(adapters + 1) + "\r\n"), std::string::npos);

        CDriveCore& core = *host.GetDriveCore();
        EXPECT_EQ(core.GetHwInterface().GetSystemInfo().GetAdapterCount(), adapters);
        auto& slave = dynamic_cast<EtherCat::CEtherCat&>(*core.GetFieldbus());
        const CanOpen::CObjectDictionary& dictionary = slave.GetStack().GetObjectDictionary();
        const std::string esi = ask("ECAT.PRINTESI");
        for (std::size_t k = 1; k <= adapters + 1; ++k) {
            SCOPED_TRACE("adapter " + std::to_string(k));
            const bool fitted = k <= adapters;
            const std::string n = std::to_string(k);
            const std::string output = std::to_string(k + 2);
            EXPECT_EQ(ask("SFA" + n + ".INFO") != kNotFound, fitted);
            EXPECT_EQ(ask("EEO" + output + ".MODE"), fitted ? "0" : kNotFound);
            // The adapter's encoder output record, named by the output.
            const auto record = static_cast<std::uint16_t>(0x4600 + k + 1);
            EXPECT_EQ(dictionary.Find(record, 0) != nullptr, fitted);
            char index[8];
            std::snprintf(index, sizeof(index), "%X", static_cast<unsigned>(record));
            EXPECT_EQ(esi.find(std::string("<Index>#x") + index + "</Index>\r\n\t\t\t\t\t\t\t\t<Name>EEO" + output +
                               ".*</Name>") != std::string::npos,
                      fitted);
            if (!fitted) {
                continue;
            }
            // The channel's monitor source keywords, their bound objects and
            // their backed-up entries in the document.
            EXPECT_EQ(ask("FB" + n + ".MONITOR1.SOURCE"), "0 (None)");
            for (std::uint8_t sub_index : {std::uint8_t{19}, std::uint8_t{20}}) {
                const CanOpen::CObject* object = dictionary.Find(static_cast<std::uint16_t>(0x3500 + k - 1), sub_index);
                ASSERT_NE(object, nullptr);
                std::int64_t value = -1;
                EXPECT_EQ(object->ReadValue(value), 0);
                EXPECT_EQ(value, 0);
                const std::string name = "<Name>FB" + n + ".MONITOR" + std::to_string(sub_index - 18) + ".SOURCE</Name>";
                const std::size_t at = esi.find(name);
                ASSERT_NE(at, std::string::npos) << name;
                const std::string item = esi.substr(at, esi.find("</SubItem>", at) - at);
                EXPECT_NE(item.find("<Backup>1</Backup>"), std::string::npos) << item;
            }
        }
        client.Close();
        host.Stop(out);
    }
    EXPECT_GT(model_count, 0U);
}

}  // namespace
