// End-to-end: ECAT.PRINTESI over telnet on the default model's drive streams
// the slave information document. Its fixed lines are checked byte for byte;
// the whole document goes through xmllint and the independent ESI reader,
// which compare its identity with ECAT.INFO, the identity object and the
// EEPROM image the slave presents.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "CDriveCore.h"
#include "COffline.h"
#include "CObjectDictionary.h"
#include "DeviceIdentity.h"
#include "EsiDocumentCheck.h"
#include "StartedHostTest.h"
#include "TelnetClient.h"

namespace {

class EsiProgramTest : public StartedHostTest
{
protected:
    static EtherCat::CEtherCat& Slave()
    {
        return dynamic_cast<EtherCat::CEtherCat&>(*s_host->GetDriveCore()->GetFieldbus());
    }
    static std::uint32_t IdentityValue(std::uint8_t sub_index)
    {
        const CanOpen::CObject* object = Slave().GetStack().GetObjectDictionary().Find(0x1018, sub_index);
        EXPECT_NE(object, nullptr);
        std::int64_t value = -1;
        if (object != nullptr) {
            EXPECT_EQ(object->ReadValue(value), 0);
        }
        return static_cast<std::uint32_t>(value);
    }
    // The hexadecimal number after `label` in the ECAT.INFO reply.
    static std::uint32_t InfoNumber(const std::string& info, const std::string& label)
    {
        const std::size_t at = info.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0U : static_cast<std::uint32_t>(std::stoul(info.substr(at + label.size()), nullptr, 16));
    }
};

TEST_F(EsiProgramTest, PrintEsiStreamsTheDriveDocument)
{
    const std::string document = Line("ECAT.PRINTESI");

    const std::string head =
        "<?xml version=\"1.0\"?>\r\n"
        "<EtherCATInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"EtherCATInfo.xsd\" Version=\"1.2\">\r\n"
        "\t<Vendor FileVersion=\"1150\">\r\n"
        "\t\t<Id>1448237111</Id>\r\n"
        "\t\t<Name>Halvestrom</Name>\r\n";
    EXPECT_EQ(document.compare(0, head.size(), head), 0) << document.substr(0, 600);
    const std::string tail = "\t\t</Modules>\r\n\t</Descriptions>\r\n</EtherCATInfo>\r\n";
    ASSERT_GE(document.size(), tail.size());
    EXPECT_EQ(document.substr(document.size() - tail.size()), tail);

    const char* const lines[] = {
        "\t\t\t\t<Type ProductCode=\"#x2110100\" RevisionNo=\"#xc020001\" CheckRevisionNo=\"EQ_OR_G\">VRX7T Single "
        "Axis FS1</Type>\r\n",
        "\t\t\t\t<Name LcId=\"1033\"><![CDATA[VRX7T Single Axis FS1 Orvane Drive (CoE)]]></Name>\r\n",
        "\t\t\t\t<GroupType>Drive</GroupType>\r\n",
        "\t\t\t\t\t<ProfileNo>402</ProfileNo>\r\n",
        "\t\t\t\t\t<ChannelCount>1</ChannelCount>\r\n",
        "\t\t\t\t<Sm StartAddress=\"#x1100\" DefaultSize=\"6\" ControlByte=\"#x64\" Enable=\"1\">Outputs</Sm>\r\n",
        "\t\t\t\t<Sm StartAddress=\"#x1300\" DefaultSize=\"10\" ControlByte=\"#x20\" Enable=\"1\">Inputs</Sm>\r\n",
        "\t\t\t\t<Su>Drives</Su>\r\n",
        "\t\t\t\t<RxPdo Fixed=\"0\" Sm=\"2\">\r\n\t\t\t\t\t<Index>#x1600</Index>\r\n\t\t\t\t\t<Name>Outputs</Name>\r\n"
        "\t\t\t\t\t<Exclude>#x1700</Exclude>\r\n\t\t\t\t\t<Exclude>#x1701</Exclude>\r\n"
        "\t\t\t\t\t<Exclude>#x1702</Exclude>\r\n",
        "DownloadModuleIdentList=\"0\">\r\n",
        "\t\t\t\t\t\t<Name>X22</Name>\r\n",
        "\t\t\t\t\t\t<Name>X23</Name>\r\n",
        "\t\t\t\t\t\t<CatNo>2048</CatNo>\r\n"
        "\t\t\t\t\t\t<Data>56525837542D5850455856582D585841582D58585858</Data>\r\n",
    };
    for (const char* line : lines) {
        EXPECT_NE(document.find(line), std::string::npos) << line;
    }

    // The five start-up commands of the axis, with the names of their objects.
    struct SInitCmd
    {
        const char* index;
        int sub_index;
        const char* data;
        const char* comment;
    };
    const SInitCmd init_cmds[] = {{"#x6060", 0, "08", "Modes of operation - Axis 1"},
                                  {"#x60C2", 1, "02", nullptr},
                                  {"#x60C2", 2, "fd", nullptr},
                                  {"#x6096", 1, "3c000000", nullptr},
                                  {"#x6096", 2, "00000100", "Divisor - Axis 1"}};
    std::size_t from = 0;
    for (const SInitCmd& c : init_cmds) {
        const std::string expected = std::string("\t\t\t\t\t\t<InitCmd>\r\n\t\t\t\t\t\t\t<Transition>PS</Transition>\r\n"
                                                 "\t\t\t\t\t\t\t<Index>") +
                                     c.index + "</Index>\r\n\t\t\t\t\t\t\t<SubIndex>" + std::to_string(c.sub_index) +
                                     "</SubIndex>\r\n\t\t\t\t\t\t\t<Data>" + c.data + "</Data>\r\n";
        const std::size_t at = document.find(expected, from);
        ASSERT_NE(at, std::string::npos) << expected;
        if (c.comment != nullptr) {
            const std::string comment = std::string("\t\t\t\t\t\t\t<Comment>") + c.comment + "</Comment>\r\n";
            EXPECT_EQ(document.compare(at + expected.size(), comment.size(), comment), 0) << comment;
        }
        from = at + expected.size();
    }

    // Identity: ECAT.INFO, the identity object and the EEPROM image agree
    // with the document.
    const std::string info = Line("ECAT.INFO");
    const std::uint32_t product = InfoNumber(info, "Product code: 0x");
    const std::uint32_t revision = InfoNumber(info, "Revision number: 0x");
    EXPECT_EQ(IdentityValue(1), DeviceIdentity::VENDOR_ID);
    EXPECT_EQ(IdentityValue(2), product);
    EXPECT_EQ(IdentityValue(3), revision);
    EXPECT_EQ(revision, DeviceIdentity::REVISION_NUMBER);
    const CEtherCatEeprom& eeprom = Slave().GetController().GetEeprom();
    const auto image_word = [&eeprom](std::size_t word) {
        return static_cast<std::uint32_t>(eeprom.ReadWord(word)) |
               (static_cast<std::uint32_t>(eeprom.ReadWord(word + 1)) << 16);
    };
    EXPECT_EQ(image_word(8), DeviceIdentity::VENDOR_ID);
    EXPECT_EQ(image_word(10), product);
    EXPECT_EQ(image_word(12), revision);

    EsiDocumentCheck::SExpected expected;
    expected.vendor = DeviceIdentity::VENDOR_ID;
    expected.product = product;
    expected.revision = revision;
    expected.sm2 = eeprom.GetSyncManager(2).length;
    expected.sm3 = eeprom.GetSyncManager(3).length;
    const EsiDocumentCheck check = EsiDocumentCheck::Run(document, expected);
    if (check.skipped) {
        GTEST_SKIP() << "xmllint or python3 missing";
    }
    // The connector slots X22 and X23 are offered whether or not the
    // connectors are fitted; this drive has neither, so their modules are not
    // described. Everything else must pass.
    EXPECT_EQ(check.output.substr(0, check.output.find("(document kept")),
              "Slot ModuleIdent #x400000 names no Module\nSlot ModuleIdent #x800000 names no Module\n");
}

}  // namespace
