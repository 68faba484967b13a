// "start" stores the four built-in block models and the drive core loads the
// action model into slot 0 and the loop models into the slots of its axes;
// every keyword the loop models declare holds a value its limits take.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "BuiltInModels.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CEmptyCommand.h"
#include "CFlashDriver.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "CTessaformModelLoader.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "DescribedDrive.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "CTessaformDrive.h"
#include "Tessaform/CModel.h"
#include "TelnetClient.h"

namespace {

constexpr auto kBuiltInModelsStartTimeout = std::chrono::seconds(20);
constexpr const char* kTwoAxisDrive = "VRX7T-SPE-2V03D-A100-0000";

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
        DescribeDrive(core, files, kTwoAxisDrive);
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
            DescribeDrive(core, files, kTwoAxisDrive);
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

// The names of every keyword in a started drive's list. The list is complete
// before the drive's threads start; read it while no client asks the drive.
std::set<std::string> KeywordNames(const CCommandList& list)
{
    std::set<std::string> names;
    for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
        for (const CCommand* command : list.GetInstances(id)) {
            if (command != nullptr && command != CEmptyCommand::Instance()) {
                names.insert(command->GetNameString());
            }
        }
    }
    return names;
}

// The keywords of a two-axis drive whose flash holds no loop models.
std::set<std::string> KeywordNamesWithoutLoopModels()
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) {
        DescribeDrive(core, files, kTwoAxisDrive);
        for (const char* name : {"ModelLoopsFactory1", "ModelLoopsFactory2"}) {
            const std::unique_ptr<IFile> file =
                IFileFactory::CreateFile(*core.GetHwInterface().GetFlashDriver(), name);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->Delete(), 0) << name;
        }
    });
    return KeywordNames(drive.Core().GetCommandList());
}

// The text after "<label> = " up to the line end; empty when absent.
std::string HelpField(const std::string& help, const std::string& label)
{
    const std::string key = "\r\n" + label + " = ";
    const std::size_t at = help.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + key.size();
    return help.substr(from, help.find("\r\n", from) - from);
}

// The number a reply starts with (an enumeration's text or a units text may
// follow it); long double holds every 64-bit integer exactly.
bool LeadingNumber(const std::string& text, long double& value, std::string& token)
{
    token = text.substr(0, text.find(' '));
    char* end = nullptr;
    value = std::strtold(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size();
}

// Whether a number lies within the limits DRV.HELP shows (either may be
// absent).
void ExpectWithinLimits(long double value, const std::string& help)
{
    long double limit = 0;
    std::string token;
    const std::string minimum = HelpField(help, "Minval");
    if (!minimum.empty()) {
        ASSERT_TRUE(LeadingNumber(minimum, limit, token)) << help;
        EXPECT_GE(value, limit) << help;
    }
    const std::string maximum = HelpField(help, "Maxval");
    if (!maximum.empty()) {
        ASSERT_TRUE(LeadingNumber(maximum, limit, token)) << help;
        EXPECT_LE(value, limit) << help;
    }
}

// One value of a keyword (an element of an array when `index` is given): it
// lies within the limits DRV.HELP shows, and writing it back is accepted.
void ExpectValueWithinLimitsAndWritable(TelnetClient& client, const std::string& name, const std::string& help,
                                        const std::string& index)
{
    const std::string target = index.empty() ? name : name + " " + index;
    SCOPED_TRACE(target);
    const std::string reply = client.Ask(target, kBuiltInModelsStartTimeout);
    long double value = 0;
    std::string token;
    ASSERT_TRUE(LeadingNumber(reply, value, token)) << reply;
    ExpectWithinLimits(value, help);
    if (help.find("[ReadOnly]") == std::string::npos) {
        EXPECT_EQ(client.Ask(target + " " + token, kBuiltInModelsStartTimeout), "") << help;
    }
}

// Every keyword the built-in loop models bring to a started two-axis drive
// (those a drive without them lacks): its model value, shown as the default,
// and its value lie within its limits, and the value writes back. A model
// value outside its keyword's limits would read as a value no client can
// write back.
TEST(BuiltInModelsStartTest, EveryLoopModelKeywordHoldsAValueItsLimitsTake)
{
    const std::set<std::string> without = KeywordNamesWithoutLoopModels();
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kTwoAxisDrive); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    std::set<std::string> names;
    for (const std::string& name : KeywordNames(drive.Core().GetCommandList())) {
        if (without.count(name) == 0) {
            names.insert(name);
        }
    }
    // The gains, filters, interpolator, feedback scale, compensation table
    // and observer of both axes, and the models' block outputs.
    ASSERT_GT(names.size(), 100U);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    std::size_t values = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string help = client.Ask("DRV.HELP " + name, kBuiltInModelsStartTimeout);
        ASSERT_EQ(help.rfind("Help for: " + name + " [", 0), 0U) << help;
        const std::string header = help.substr(0, help.find("\r\n"));
        // The default is the value the model gave.
        const std::string model_value = HelpField(help, "Default");
        long double value = 0;
        std::string token;
        if (!model_value.empty()) {
            ASSERT_TRUE(LeadingNumber(model_value, value, token)) << help;
            ExpectWithinLimits(value, help);
        }
        if (header.find("[ActionCommand]") != std::string::npos) {
            continue;  // an action keyword holds no value
        }
        if (header.find("[Array]") == std::string::npos) {
            ExpectValueWithinLimitsAndWritable(client, name, help, "");
            ++values;
            continue;
        }
        unsigned first = 0;
        unsigned last = 0;
        ASSERT_EQ(std::sscanf(HelpField(help, "Index range").c_str(), "[%u to %u]", &first, &last), 2) << help;
        for (unsigned index = first; index <= last; ++index) {
            ExpectValueWithinLimitsAndWritable(client, name, help, std::to_string(index));
            ++values;
        }
    }
    EXPECT_GT(values, names.size());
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
