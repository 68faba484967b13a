#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryFile.h"
#include "ScopedLogCapture.h"
#include "parse_blocks/CMdlXml.h"

namespace {

const std::string HEAD = "# Test OPC Text Package\nModel {\n  Version  10.4\n}\n__MWOPC_PACKAGE_BEGIN__ R2021b\n";

struct Result
{
    EStatus status = 0xFFFF;
    std::vector<ModelXmlPart> parts;
    std::string version = "unset";
};

Result MdlXmlRead(const std::string& text)
{
    MemoryFile file(text);
    file.Open(IFile::ModeRead, false);
    Result result;
    result.status = CMdlXml::ParseModelToXmls(file, result.parts, result.version);
    return result;
}

std::vector<std::string> Ids(const Result& result)
{
    std::vector<std::string> ids;
    for (const ModelXmlPart& part : result.parts) {
        ids.push_back(part.id);
    }
    return ids;
}

}  // namespace

TEST(CMdlXmlTest, KeepsTheSystemPartsInFileOrderWithTheirIds)
{
    const Result result = MdlXmlRead(HEAD +
                               "__MWOPC_PART_BEGIN__ /[Content_Types].xml\n<Types/>\n"
                               "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n<System>\n</System>\n\n"
                               "__MWOPC_PART_BEGIN__ /simulink/systems/system_12.xml\n<System/>\n"
                               "__MWOPC_PART_BEGIN__ /metadata/coreProperties.xml\n<x/>\n"
                               "__MWOPC_PACKAGE_END__\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.version, "10.4");
    ASSERT_EQ(Ids(result), (std::vector<std::string>{"root", "12"}));
    EXPECT_EQ(result.parts[0].name, "/simulink/systems/system_root.xml");
    EXPECT_EQ(result.parts[0].text, "<System>\n</System>\n\n");
    EXPECT_EQ(result.parts[1].text, "<System/>\n");
}

TEST(CMdlXmlTest, CleansPartNamesAndDropsPartsWithoutText)
{
    struct Case
    {
        const char* body;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        // Blanks and tabs anywhere in the name vanish.
        {"__MWOPC_PART_BEGIN__  /simulink/sys tems/system_\t24.xml \r\n<a/>\n__MWOPC_PACKAGE_END__\n", {"24"}},
        // A marker right after another drops the first part.
        {"__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n"
         "__MWOPC_PART_BEGIN__ /simulink/systems/system_3.xml\n<a/>\n__MWOPC_PACKAGE_END__\n",
         {"3"}},
        // Fewer than four characters after the prefix are the whole id.
        {"__MWOPC_PART_BEGIN__ /simulink/systems/system_ab\n<a/>\n__MWOPC_PACKAGE_END__\n", {"ab"}},
        // Without the end marker the open part is lost.
        {"__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n<a/>\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Result result = MdlXmlRead(HEAD + c.body);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(Ids(result), c.ids);
    }
}

TEST(CMdlXmlTest, ATextWithoutVersionOrMarkersGivesNoParts)
{
    const Result no_version = MdlXmlRead("Model {\n__MWOPC_PACKAGE_BEGIN__\n__MWOPC_PART_BEGIN__ "
                                   "/simulink/systems/system_root.xml\n<a/>\n__MWOPC_PACKAGE_END__\n");
    EXPECT_EQ(no_version.status, 0);
    EXPECT_EQ(no_version.version, "");
    EXPECT_TRUE(no_version.parts.empty());

    const Result no_package = MdlXmlRead("Model {\n Version 10.4\n__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n"
                                   "<a/>\n__MWOPC_PACKAGE_END__\n");
    EXPECT_EQ(no_package.status, 0);
    EXPECT_TRUE(no_package.parts.empty());
}

TEST(CMdlXmlTest, AnOverlongLineOrAReadFailureFailsThePackage)
{
    ScopedLogCapture log;
    const std::string part = "__MWOPC_PART_BEGIN__ /simulink/systems/system_root.xml\n<a/>\n";
    const Result overlong = MdlXmlRead(HEAD + part + std::string(2100, 'x') + "\n__MWOPC_PACKAGE_END__\n");
    EXPECT_EQ(overlong.status, 372);
    EXPECT_TRUE(log.Contains("MDL: Failed to read model package"));

    // A line of 2047 characters with its line end still fits.
    const Result longest = MdlXmlRead(HEAD + part + std::string(2046, 'x') + "\n__MWOPC_PACKAGE_END__\n");
    EXPECT_EQ(longest.status, 0);
    EXPECT_EQ(longest.parts.size(), 1u);

    std::string text = HEAD + part;
    for (int i = 0; i < 100; ++i) {
        text += std::string(50, 'y') + "\n";
    }
    text += "__MWOPC_PACKAGE_END__\n";
    MemoryFile file(text);
    file.FailReadsFrom(2100);
    std::vector<ModelXmlPart> parts;
    std::string version;
    file.Open(IFile::ModeRead, false);
    EXPECT_EQ(CMdlXml::ParseModelToXmls(file, parts, version), 372);
}
