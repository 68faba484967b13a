// The pieces of the signed-package check: the MFS streams and their tag
// reader, the Intel HEX record decoder, the file security checker with keys
// made in the test, and the package decoder's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CFileSecurityLayerChecker.h"
#include "CFlashHexFileConverter.h"
#include "CI00Decoder.h"
#include "MfsUtility.h"
#include "PackageDecoderFixture.h"
#include "ScopedLogCapture.h"
#include "SignedPackage.h"

namespace {

namespace fs = std::filesystem;
using namespace PackageTest;

TEST(MfsUtilityTest, TagReaderFindsTagsInItsWindowOnly)
{
    ScopedWorkingDirectory work;
    const std::string filler(100, 'x');
    WriteBytes("tags", (filler + "#VER:1.2\r\n#SIZE:7\n" + std::string(600, 'y') + "#IT:far\r\n").data(),
               100 + 10 + 8 + 600 + 9);
    MfsUtility::MfsFile file{"tags", 0, 0, MfsUtility::ModeRead};
    ASSERT_TRUE(MfsUtility::Prepare(file));
    MfsUtility::MfsReader reader(file);
    ASSERT_TRUE(MfsUtility::Open(reader));
    MfsUtility::Buffer line(512);
    MfsUtility::Buffer value(32);
    std::uint32_t index = 0;

    ASSERT_TRUE(reader.ReadTag("#VER:", line, &value, index));
    EXPECT_EQ(index, 100U);
    EXPECT_EQ(value.Text(), "1.2");
    EXPECT_EQ(line.Text(), "#VER:1.2\r\n");
    EXPECT_EQ(file.position, 110U);
    // Line feed alone: the same value, the line with its own end.
    ASSERT_TRUE(reader.ReadTag("#SIZE:", line, &value, index));
    EXPECT_EQ(index, 0U);
    EXPECT_EQ(value.Text(), "7");
    EXPECT_EQ(line.Text(), "#SIZE:7\n");
    // 600 bytes ahead: not in the window, the position moves on by one.
    EXPECT_FALSE(reader.ReadTag("#IT:", line, &value, index));
    EXPECT_EQ(file.position, 119U);

    // A tag whose line feed lies beyond the window: not found, position kept.
    WriteBytes("long", ("#VER:" + std::string(600, 'v') + "\n").data(), 606);
    MfsUtility::MfsFile long_file{"long", 0, 0, MfsUtility::ModeRead};
    ASSERT_TRUE(MfsUtility::Prepare(long_file));
    MfsUtility::MfsReader long_reader(long_file);
    ASSERT_TRUE(MfsUtility::Open(long_reader));
    EXPECT_FALSE(long_reader.ReadTag("#VER:", line, &value, index));
    EXPECT_EQ(long_file.position, 0U);
}

TEST(MfsUtilityTest, AdvancePrepareAndBuffer)
{
    ScopedWorkingDirectory work;
    ScopedLogCapture log;
    MfsUtility::MfsFile file{"made", 4, 4, MfsUtility::ModeWrite};
    EXPECT_EQ(MfsUtility::Advance(file, -10), 0U);
    EXPECT_TRUE(log.Contains("Trying to move backward before beginning of file"));
    EXPECT_EQ(MfsUtility::Advance(file, 9), 9U);
    EXPECT_EQ(file.size, 9U);

    ASSERT_TRUE(MfsUtility::Prepare(file));
    EXPECT_TRUE(fs::exists("made"));
    EXPECT_EQ(fs::file_size("made"), 0U);
    WriteBytes("made", "kept", 4);
    ASSERT_TRUE(MfsUtility::Prepare(file));
    EXPECT_EQ(ReadBytes("made").size(), 4U);

    MfsUtility::Buffer buffer(4);
    EXPECT_TRUE(buffer.Append("ab", 2));
    EXPECT_FALSE(buffer.Append("cde", 3));
    EXPECT_EQ(buffer.Text(), "ab");
    EXPECT_TRUE(log.Contains("Not enough room to write buffer"));
}

TEST(CFlashHexFileConverterTest, DecodesAndRefusesRecords)
{
    CFlashHexFileConverter::Record record;
    ASSERT_EQ(CFlashHexFileConverter::Decode(":0300300002337A1E\r\n", record), 0);
    EXPECT_EQ(record.length, 3);
    EXPECT_EQ(record.address, 0x0030);
    EXPECT_EQ(record.type, 0);
    EXPECT_EQ(record.data[0], 0x02);
    EXPECT_EQ(record.data[1], 0x33);
    EXPECT_EQ(record.data[2], 0x7A);
    EXPECT_EQ(CFlashHexFileConverter::Decode(":0300300002337a1e", record), 0);

    const struct
    {
        std::string line;
        int result;
    } cases[] = {
        {":0300300002337A1F", -3},
        {":0300300002337AZZ", -2},
        {":0300300002337A", -2},
        {":03003000023", -5},
        {"0300300002337A1E", -5},
        {":0G00300002337A1E", -5},
        {":" + std::string(520, '0'), -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CFlashHexFileConverter::Decode(c.line, record), c.result);
    }
}

// A checker with the test's keys whose role the test sets.
class SecurityCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override { KeySet::Get().SetEnvironment(); }
    void TearDown() override { KeySet::ClearEnvironment(); }

    // Hashes the text, then verifies it as the named image signed by `key`.
    EStatus Check(const char* name, const std::string& key, const std::string& voucher, bool valid = true)
    {
        CFileSecurityLayerChecker checker([this] { return m_role; });
        const std::string text = "#IT:" + std::string(name) + "\r\n";
        EXPECT_EQ(checker.StartHash(), 0);
        EXPECT_EQ(checker.UpdateHash(text.data(), text.size()), 0);
        EXPECT_EQ(checker.FinishHash(), 0);
        Bytes signature = KeySet::Get().Sign(key, text);
        if (!valid) {
            signature[10] ^= 1;
        }
        const Bytes der = KeySet::Get().PublicDer(key);
        const Bytes vouch = voucher.empty() ? Bytes(256, 0) : KeySet::Get().Sign(voucher, der.data(), der.size());
        return checker.Verify(name, signature.data(), signature.size(), der.data(), der.size(), vouch.data(),
                              vouch.size());
    }

    std::uint8_t m_role = 0;
};

TEST_F(SecurityCheckerTest, NameRulesAndRoles)
{
    // No signature data at all, hash never finished.
    CFileSecurityLayerChecker checker([this] { return m_role; });
    EXPECT_EQ(checker.StartHash(), 0);
    EXPECT_EQ(checker.Verify("ParamCtrlUser", nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(checker.StartHash(), 1);
    EXPECT_EQ(checker.Verify("FwPackageA", nullptr, 0, nullptr, 0, nullptr, 0), 1);

    m_role = 1;
    EXPECT_EQ(checker.Verify("DiagCtrlUser", nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(Check("ParamCtrlFactory", "primary", ""), 294);
    m_role = 0;
    EXPECT_EQ(checker.FinishHash(), 0);
    EXPECT_EQ(checker.Verify("DiagCtrlUser", nullptr, 0, nullptr, 0, nullptr, 0), 294);
    EXPECT_EQ(Check("DiagCtrlUser", "primary", ""), 0);
    m_role = 2;
    EXPECT_EQ(Check("ParamCtrlFactory", "primary", ""), 0);
}

// The one-step digest is SHA-256 (the standard's "abc" example); the hash of
// a signed image is checked against signatures made outside (KeyChain).
TEST(SecurityCheckerDigestTest, IsSha256)
{
    const std::uint8_t expected[CFileSecurityLayerChecker::DIGEST_SIZE] = {
        0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
        0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    std::uint8_t digest[CFileSecurityLayerChecker::DIGEST_SIZE] = {};
    ASSERT_TRUE(CFileSecurityLayerChecker::Sha256("abc", 3, digest));
    EXPECT_EQ(std::memcmp(digest, expected, sizeof(expected)), 0);
}

// The role queries read the logged-in user's level as it is at the call.
TEST_F(SecurityCheckerTest, RoleQueriesFollowTheUsersLevel)
{
    CFileSecurityLayerChecker checker([this] { return m_role; });
    const struct
    {
        std::uint8_t level;
        bool maintainer;
        bool production;
        bool super_user;
    } levels[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false}, {3, true, true, true}};
    for (const auto& l : levels) {
        SCOPED_TRACE(static_cast<int>(l.level));
        m_role = l.level;
        EXPECT_EQ(checker.IsRoleAtLeastMaintainer(), l.maintainer);
        EXPECT_EQ(checker.IsRoleAtLeastProduction(), l.production);
        EXPECT_EQ(checker.IsRoleSuperUser(), l.super_user);
    }
    EXPECT_FALSE(CFileSecurityLayerChecker(nullptr).IsRoleAtLeastMaintainer());
}

TEST_F(SecurityCheckerTest, KeyChain)
{
    ScopedLogCapture log;
    EXPECT_EQ(Check("FwPackageA", "primary", ""), 0);
    EXPECT_EQ(Check("FwPackageA", "primary", "", false), 294);
    EXPECT_TRUE(log.Contains("The signature of the received file is invalid"));
    // A second key vouched for by the root; a voucher by another key fails.
    EXPECT_EQ(Check("FwPackageA", "second", "root"), 0);
    EXPECT_EQ(Check("FwPackageA", "second", "second"), 294);
    EXPECT_TRUE(log.Contains("The received primary-public-key and the signed-public-key mismatch."));
    // The compromised key is refused before any signature is looked at.
    const std::size_t invalid = log.Count("The signature of the received file is invalid");
    EXPECT_EQ(Check("FwPackageA", "compromised", "root", false), 294);
    EXPECT_TRUE(log.Contains("The received primary-public-key is compromised"));
    EXPECT_EQ(log.Count("The signature of the received file is invalid"), invalid);

    // A configured key file that cannot be read fails every signed image.
    setenv(UserMgmt::CChallengeKey::ROOT_KEY_VARIABLE, "/nonexistent/root.pem", 1);
    EXPECT_EQ(Check("FwPackageA", "primary", ""), 294);
}

using DecoderTest = PackageDecoderFixture;

TEST_F(DecoderTest, AcceptsAPackageAndWritesItsMetaInformation)
{
    const std::vector<Image> images{{"FwPackageA", "M_02-13-00-000", Pattern(300, 1)},
                                    {"FsblCtrlOperational", "1.0", Pattern(40, 2)}};
    const std::string package = BuildPackage({"#MODEL:x", "#FILEVER:1"}, images);
    ASSERT_EQ(Decode(package), 0);
    EXPECT_EQ(m_decoder.GetImageNames(), (std::vector<std::string>{"FwPackageA", "FsblCtrlOperational"}));
    // The meta information: the package without the images' data records.
    std::string expected = "#FILESIZE:" + std::to_string(package.size()) + "\r\n" + package;
    for (const Image& image : images) {
        const std::string hex = HexLines(image.data);
        expected.erase(expected.find(hex), hex.size());
    }
    const Bytes meta = ReadBytes(CI00Decoder::META_FILE);
    EXPECT_EQ(std::string(meta.begin(), meta.end()), expected);
    EXPECT_EQ(m_decoder.GetMetaSize(), expected.size());
    // Nothing of the images stays on the host.
    EXPECT_EQ(m_work.Files(), (std::vector<std::string>{"FwImageMetaInfo", "package"}));
    // A second decode while the meta file exists.
    EXPECT_EQ(Decode(package), 365);
}

TEST_F(DecoderTest, Refusals)
{
    ScopedLogCapture log;
    std::vector<Image> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back({"TestFile" + std::to_string(i), "1", Pattern(20, static_cast<std::uint8_t>(i))});
    }
    EXPECT_EQ(Decode(BuildPackage({}, ten)), 293);
    EXPECT_TRUE(log.Contains("Too many images '10' in file 'package'."));

    const Bytes data = Pattern(32, 3);
    Image backwards{"FwPackageA", "1", data};
    backwards.hex = HexRecord(0, 0x10, data.data() + 16, 16) + HexRecord(0, 0, data.data(), 16) + ":00000001FF\r\n";
    Image larger{"FwPackageA", "1", Pattern(16, 4)};
    larger.hex = HexLines(Pattern(17, 4));
    Image escaping{"../x", "1", Pattern(16, 5)};
    Image long_name{std::string(32, 'n'), "1", Pattern(16, 5)};
    Image unsigned_image{"FwPackageA", "1", Pattern(16, 6)};
    unsigned_image.signed_image = false;
    Image unvouched{"FwPackageA", "1", Pattern(16, 6)};
    unvouched.key = "second";
    unvouched.voucher = "";
    const struct
    {
        const char* what;
        Image image;
        EStatus status;
    } cases[] = {
        {"record going backwards", backwards, 293}, {"larger than #SIZE:", larger, 293},
        {"name leaving the folder", escaping, 293}, {"name of 32 characters", long_name, 293},
        {"bad signature", unsigned_image, 294},     {"key without voucher", unvouched, 294},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(BuildPackage({}, {c.image})), c.status);
        EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package"});
        EXPECT_FALSE(fs::exists(m_work.Base() / "x"));
    }
    // An image file that cannot be made: logged, then the open for writing
    // fails the decode.
    fs::create_symlink("missing/FwPackageA", "FwPackageA");
    EXPECT_EQ(Decode(BuildPackage({}, {{"FwPackageA", "1", Pattern(16, 8)}})), 255);
    EXPECT_TRUE(log.Contains("Unable to create mfs file FwPackageA."));
    EXPECT_TRUE(log.Contains("Failed to create MFS file."));
    EXPECT_TRUE(log.Contains("Failed to open MFS file for writing."));
    fs::remove("FwPackageA");

    // A gap before a record is filled; an image without "#SIZE:" needs no
    // signature only under a name that needs none.
    Image gap{"ParamCtrlUser", "1", Pattern(16, 7)};
    gap.with_size = false;
    gap.hex = HexRecord(0, 0x100, gap.data.data(), 16) + ":00000001FF\r\n";
    EXPECT_EQ(Decode(BuildPackage({}, {gap})), 0);
    gap.name = "FwPackageA";
    EXPECT_EQ(Decode(BuildPackage({}, {gap})), 294);
}

// A signature section's record that fails is logged with its own line, then
// the decode names the section; a missing section's tag has its line alone.
TEST_F(DecoderTest, ASignatureSectionsFailingRecordIsLoggedThenItsSectionNamed)
{
    const Image image{"FwPackageA", "1", Pattern(16, 9)};
    const std::string good = BuildPackage({}, {image}, false);
    // Replaces the first data record after `tag` with `record`.
    const auto with_record = [&good](const std::string& tag, const std::string& record) {
        std::string text = good;
        const std::size_t section = text.find(tag + "\r\n");
        const std::size_t first = text.find(":10", section);
        text.replace(first, text.find("\r\n", first) + 2 - first, record);
        return text;
    };
    const std::uint8_t two[2] = {0x12, 0x34};
    std::string bad_checksum = HexRecord(0, 0, two, 2);
    bad_checksum[bad_checksum.size() - 3] = bad_checksum[bad_checksum.size() - 3] == '0' ? '1' : '0';
    const struct
    {
        const char* what;
        std::string package;
        std::vector<std::string> lines;
    } cases[] = {
        {"record that does not decode",
         with_record("#KEY", bad_checksum),
         {"Failed decoding hex record '" + bad_checksum.substr(0, bad_checksum.size() - 2) + "' (-3).",
          "Failed to decode #KEY's hex data for file FwPackageA."}},
        {"record of another type",
         with_record("#SIGNI00", HexRecord(2, 0, two, 2)),
         {"Intel record type 0x02 is not supported.", "Failed to decode #SIGNI00's hex data for file FwPackageA."}},
        {"missing tag", good.substr(0, good.find("#SIGNKEY")), {"Failed to read tag #SIGNKEY for file'FwPackageA'."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        EXPECT_EQ(Decode(c.package), 293);
        std::vector<std::string> decoder_lines;
        for (const std::string& line : log.Lines()) {
            if (line.find(CI00Decoder::SOURCE_PATH) != std::string::npos) {
                decoder_lines.push_back(line);
            }
        }
        ASSERT_EQ(decoder_lines.size(), c.lines.size()) << ::testing::PrintToString(decoder_lines);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NE(decoder_lines[i].find(c.lines[i]), std::string::npos) << decoder_lines[i];
        }
    }
}

}  // namespace
