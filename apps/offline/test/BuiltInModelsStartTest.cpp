// "start" stores the four built-in block models and the drive core loads the
// action model into slot 0 and the loop models into the slots of its axes.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "BuiltInModels.h"
#include "CDriveCore.h"
#include "COffline.h"
#include "CTessaformModelLoader.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "CTessaformDrive.h"
#include "Tessaform/CModel.h"
#include "TelnetClient.h"

namespace {

constexpr auto kBuiltInModelsStartTimeout = std::chrono::seconds(20);

std::string Log(offline::COffline& host)
{
    std::ostringstream out;
    host.GetLog(out);
    return out.str();
}

TEST(BuiltInModelsStartTest, StartLoadsTheActionAndLoopModels)
{
    offline::COffline host;
    std::ostringstream out;
    const std::uint16_t port = TelnetClient::FindFreePort();
    host.WritePort(out, std::to_string(port));
    host.Start(out);
    ASSERT_TRUE(host.IsStarted());
    const std::string log = Log(host);
    for (const char* name : {"ModelActionFactory", "ModelLoopsFactory1", "ModelLoopsFactory2", "ModelSequencerFactory"}) {
        EXPECT_NE(log.find(std::string("Model [") + name + "] pre-loaded ["), std::string::npos) << name;
    }
    EXPECT_NE(log.find("Loading Model [ModelLoopsFactory1]"), std::string::npos);
    EXPECT_NE(log.find("Sequencer model present, but not being loaded - Feature not supported in this firmware"),
              std::string::npos);
    EXPECT_EQ(log.find("LoadModel failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("LoadModel ["), std::string::npos) << log;
    // The loaded models link: no link failure, and a factory model is there.
    for (const char* text : {"LinkModelAddresses", "No Action Table!", "No Factory Model loaded!",
                             "Tessaform Initialization failed"}) {
        EXPECT_EQ(log.find(text), std::string::npos) << text;
    }

    CTessaformDrive& tf = host.GetDriveCore()->GetTessaformDrive();
    const Tessaform::CModel& action = *tf.Model(0);
    ASSERT_EQ(action.m_loaded, 1);
    ASSERT_EQ(action.m_built_block_count, 96);
    for (int k = 0; k < 32; ++k) {
        for (int j = 0; j < 3; ++j) {
            const auto index = static_cast<std::size_t>(3 * k + j);
            ASSERT_NE(action.m_block_objects[index], nullptr);
            EXPECT_EQ(action.m_block_objects[index]->GetExecEntry()->type, 67 + j) << index;
        }
    }
    ASSERT_NE(tf.Model(1), nullptr);
    EXPECT_EQ(tf.Model(1)->m_loaded, 1);
    EXPECT_EQ(tf.Model(1)->m_default_axis, 1);
    EXPECT_TRUE(tf.Model(2) == nullptr || tf.Model(2)->m_loaded == 0);

    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send("TF.FAULTS\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", kBuiltInModelsStartTimeout), "No faults\r\n-->");
    client.Close();
    host.Stop(out);
}

TEST(BuiltInModelsStartTest, ATwoAxisDriveLoadsBothLoopModels)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) {
        DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000");
        ASSERT_EQ(CTessaformModelLoader::PreloadModels(*core.GetHwInterface().GetFlashDriver()), 0);
    });
    ASSERT_TRUE(drive.IsTelnetStarted());
    CTessaformDrive& tf = drive.Core().GetTessaformDrive();
    for (std::uint8_t slot : {1, 2}) {
        ASSERT_NE(tf.Model(slot), nullptr);
        EXPECT_EQ(tf.Model(slot)->m_loaded, 1);
        EXPECT_EQ(tf.Model(slot)->m_default_axis, slot);
        EXPECT_EQ(tf.Model(slot)->m_name, "VRX7TModelLoopsFactory" + std::to_string(slot));
    }
}

// A factory model that loads but cannot be linked (its analog input does not
// exist) is that model's failure; the other models still link.
TEST(BuiltInModelsStartTest, AFactoryModelThatFailsToLinkIsListedOnce)
{
    ScopedLogCapture log;
    MemoryPowerBoardFiles files;
    std::string text = BuiltInModels::LoopModelText(2);
    const std::string end = "</System>\n__MWOPC_PACKAGE_END__";
    const std::size_t at = text.rfind(end);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "  <Block BlockType=\"Reference\" Name=\"MissingInput\" SID=\"900\">\n"
                    "    <P Name=\"Tag\">ANALOG_INPUT</P>\n    <P Name=\"Ports\">[0, 1]</P>\n"
                    "    <InstanceData>\n      <P Name=\"SubSample\">0</P>\n      <P Name=\"Order\">-1</P>\n"
                    "      <P Name=\"AnalogInputNumber\">9</P>\n    </InstanceData>\n  </Block>\n");
    {
        StartedDriveCore drive([&](CDriveCore& core) {
            DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000");
            ASSERT_EQ(CTessaformModelLoader::PreloadModels(*core.GetHwInterface().GetFlashDriver()), 0);
            ASSERT_EQ(CTessaformModelLoader::PreloadModel(*core.GetHwInterface().GetFlashDriver(),
                                                          "ModelLoopsFactory2", text),
                      0);
        });
        ASSERT_TRUE(drive.IsTelnetStarted());
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port()));
        ASSERT_TRUE(client.Send("TF.FAULTS\r\n"));
        const std::string faults = client.ReadUntil("-->", kBuiltInModelsStartTimeout);
        EXPECT_NE(faults.find("MissingInput, analog input invalid\r\n"), std::string::npos) << faults;
        const std::string failed = "Factory Model# 2 failed to load.";
        EXPECT_EQ(faults.find(failed), faults.rfind(failed)) << faults;
        EXPECT_NE(faults.find(failed), std::string::npos) << faults;
        EXPECT_EQ(faults.find("Factory Model# 1"), std::string::npos) << faults;
        EXPECT_EQ(drive.Core().GetTessaformDrive().Model(1)->m_loaded, 1);
    }
    EXPECT_EQ(log.Count("LinkModelAddresses [ModelLoopsFactory2] failed [284]"), 1u);
    EXPECT_FALSE(log.Contains("No Factory Model loaded!"));
}

TEST(BuiltInModelsStartTest, TheModelTextsKeepTheirLinesShortAndAscii)
{
    for (const std::string& text : {BuiltInModels::ActionModelText("ModelActionFactory", 0),
                                    BuiltInModels::LoopModelText(1)}) {
        std::size_t line = 0;
        for (const char c : text) {
            ASSERT_LT(static_cast<unsigned char>(c), 0x80);
            line = c == '\n' ? 0 : line + 1;
            ASSERT_LT(line, 1024u);
        }
    }
    // The axis-2 model differs only in its axis numbers.
    std::string second = BuiltInModels::LoopModelText(2);
    std::string first = BuiltInModels::LoopModelText(1);
    EXPECT_EQ(first.size(), second.size());
}

}  // namespace
