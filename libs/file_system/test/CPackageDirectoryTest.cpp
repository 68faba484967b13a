#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CFlashFile.h"
#include "CPackageDirectory.h"
#include "CPackageFile.h"
#include "FlashFileSystemFixture.h"

namespace {

// Builds a package image: the 32-bit size, then each member's three header
// fields of 128 bytes and its data.
class CImage
{
public:
    CImage& Add(const std::string& name, const std::string& data, const std::string& size_text = "")
    {
        Field("#IT:" + name);
        Field("#VER:1.2." + name);
        Field("#SIZE:" + (size_text.empty() ? std::to_string(data.size()) : size_text));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    CImage& Raw(std::size_t count, std::uint8_t value)
    {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    const std::uint8_t* Block()
    {
        m_block.assign(4, 0);
        const auto size = static_cast<std::uint32_t>(m_bytes.size());
        std::memcpy(m_block.data(), &size, 4);
        m_block.insert(m_block.end(), m_bytes.begin(), m_bytes.end());
        return m_block.data();
    }

private:
    void Field(const std::string& text)
    {
        std::vector<std::uint8_t> field(128, 0);
        std::memcpy(field.data(), text.data(), std::min<std::size_t>(text.size(), 127));
        m_bytes.insert(m_bytes.end(), field.begin(), field.end());
    }
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_block;
};

std::string ReadAll(IFile& file)
{
    std::uint32_t size = 0;
    EXPECT_EQ(file.GetSize(size), 0);
    std::string data(size, '\0');
    EXPECT_EQ(file.Read(0, data.data(), size), 0);
    return data;
}

}  // namespace

using PackageTest = FlashFileSystemTest;

TEST_F(PackageTest, MembersAreIndexedAndReadAsFiles)
{
    CImage image;
    image.Add("ModelA", "line one\nline two\nno end").Add("Empty", "").Add("ModelA", "second copy")
        .Add("Odd", "12345", "5 trailing text");
    image.Raw(10, 0);  // fewer than 385 bytes left: the package ends
    CPackageDirectory directory(image.Block());
    ASSERT_EQ(directory.Scan(), 0);
    ASSERT_TRUE(directory.IsIndexed());
    ASSERT_EQ(directory.Members().size(), 4u);
    EXPECT_EQ(directory.Find("ModelA")->size, 24u);  // the first of two
    EXPECT_EQ(directory.Find("Odd")->size, 5u);
    EXPECT_EQ(directory.Find("modela"), nullptr);

    auto file = IFileFactory::CreateFile(&directory, Driver(), "ModelA");
    ASSERT_EQ(file->Exists(), 0);
    ASSERT_EQ(file->Open(IFile::ModeRead, true), 0);
    EXPECT_EQ(file->Open(IFile::ModeRead, true), 1);
    EXPECT_EQ(ReadAll(*file), "line one\nline two\nno end");
    char version[65];
    EXPECT_EQ(file->GetVersion(version, sizeof(version)), 0);
    EXPECT_STREQ(version, "1.2.ModelA");
    char byte;
    EXPECT_EQ(file->Read(24, &byte, 1), 1);
    EXPECT_EQ(file->Write(0, "x", 1), 1);

    char line[32];
    std::unique_ptr<IFile::FgetsContext> context(file->NewFgetsContext(nullptr, 0, line, sizeof(line)));
    EXPECT_STREQ(file->Fgets(*context), "line one\n");
    EXPECT_STREQ(file->Fgets(*context), "line two\n");
    EXPECT_EQ(file->Fgets(*context), nullptr);  // the last line has no line end

    char tiny[4];
    std::unique_ptr<IFile::FgetsContext> too_long(file->NewFgetsContext(nullptr, 0, tiny, sizeof(tiny)));
    EXPECT_EQ(file->Fgets(*too_long), nullptr);

    auto missing = IFileFactory::CreateFile(&directory, Driver(), "Missing");
    EXPECT_EQ(missing->Open(IFile::ModeRead, false), 282);
    EXPECT_EQ(missing->Exists(), 1);
    std::uint32_t size = 0;
    EXPECT_EQ(missing->GetSize(size), 365);

    // A forgotten index finds no member any more.
    directory.Forget();
    EXPECT_EQ(directory.Find("ModelA"), nullptr);
    const std::uint8_t* data = nullptr;
    EXPECT_EQ(directory.GetFile("ModelA", version, sizeof(version), data, size), 282);
    EXPECT_EQ(IFileFactory::CreateFile(&directory, Driver(), "ModelA")->Exists(), 1);
}

TEST_F(PackageTest, ShortOrBrokenPackagesAreNotUsed)
{
    struct Case
    {
        const char* what;
        std::function<void(CImage&)> build;
        EStatus status;
    };
    const Case cases[] = {
        {"exactly one header, no data", [](CImage& i) { i.Raw(384, '#'); }, 0},
        {"no package", [](CImage&) {}, 0},
        {"bad IT line", [](CImage& i) { i.Add("A", "x").Raw(400, 'z'); }, 1},
        {"size without digits", [](CImage& i) { i.Add("A", "abc", "abc"); }, 3},
        {"size past the image", [](CImage& i) { i.Add("A", std::string(20, 'd'), "100000"); }, 3},
        // The end of this member lies past 2^32: it must not wrap into the image.
        {"size wrapping 32 bits", [](CImage& i) { i.Add("A", std::string(500, 'd'), "4294967000"); }, 3},
        {"second member past the image", [](CImage& i) { i.Add("A", "ok").Add("B", std::string(10, 'd'), "4000"); },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImage image;
        c.build(image);
        CPackageDirectory directory(image.Block());
        EXPECT_EQ(directory.Scan(), c.status);
        EXPECT_FALSE(directory.IsIndexed());
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        char version[65];
        EXPECT_EQ(directory.GetFile("A", version, sizeof(version), data, size), 1);
        // Without a package the factory hands out flash files.
        auto file = IFileFactory::CreateFile(&directory, Driver(), "A");
        EXPECT_NE(dynamic_cast<CFlashFile*>(file.get()), nullptr);
    }
    EXPECT_TRUE(log.Contains("Can't read FWPackage! Failed at offset [0x4]"));

    CPackageDirectory none;
    EXPECT_EQ(none.Scan(), 0);
    CPackageFile orphan(none, "A");
    EXPECT_EQ(orphan.Exists(), 1);
    EXPECT_EQ(orphan.Open(IFile::ModeRead, false), 1);
}
