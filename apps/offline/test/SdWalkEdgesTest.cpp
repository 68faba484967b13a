// The SD keywords of the real program on edge paths: walks of folders named
// by one character or with a closing "/", paths longer than 255 characters,
// walks that start at a symbolic link, and removing a folder named by a
// symbolic link. After every line the whole card is
// compared with what should be left, so a keyword that touches a file it was
// not given shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ScopedSdRoot.h"
#include "StartedSdProgramTest.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotDirectory = "Error: [0355] SD Card file is not directory.";
constexpr const char* kFileError = "Error: [0096] File error trying to access the SD Card.";
constexpr const char* kProhibited = "Error: [0357] SD Card operation prohibited.";

class SdWalkEdgesTest : public StartedSdProgramTest
{
protected:
    void SetUp() override
    {
        StartedSdProgramTest::SetUp();
        Clear();
    }
    void TearDown() override
    {
        Clear();
        StartedSdProgramTest::TearDown();
    }

    static fs::path Root() { return s_sd->Root(); }

    // Empties the card, keeping its folder.
    static void Clear()
    {
        fs::create_directories(Root());
        for (const fs::directory_entry& entry : fs::directory_iterator(Root())) {
            fs::remove_all(entry.path());
        }
    }

    // Every entry below the card's folder (ScopedSdRoot::Entries).
    static std::set<std::string> Card() { return ScopedSdRoot::Entries(Root()); }
};

// A one-letter folder beside root files whose names begin with its letter.
void BuildLetterCard(const fs::path& root)
{
    ScopedSdRoot::Write(root / "b" / "x.txt", "1");
    ScopedSdRoot::Write(root / "b" / "c" / "y.txt", "2");
    ScopedSdRoot::Write(root / "bx.txt", "3");
    ScopedSdRoot::Write(root / "bcy.txt", "4");
}

const std::set<std::string> kLetterCard{"b/", "b/x.txt", "b/c/", "b/c/y.txt", "bx.txt", "bcy.txt"};

// Every name is joined to its folder with exactly one "/", whatever form the
// folder was named in; the listing leaves the card as it was.
TEST_F(SdWalkEdgesTest, ListingJoinsEveryNameToItsFolderWithOneSlash)
{
    BuildLetterCard(Root());
    const struct
    {
        const char* line;
        const char* reply;
    } cases[] = {
        {"SD.LIST b", "b:\r\nf b/x.txt\r\nd b/c\r\n\r\nb/c:\r\nf b/c/y.txt\r\n\r\n"},
        {"SD.LIST b/", "b/:\r\nf b/x.txt\r\nd b/c\r\n\r\nb/c:\r\nf b/c/y.txt\r\n\r\n"},
        {"SD.LIST /b/", "/b/:\r\nf /b/x.txt\r\nd /b/c\r\n\r\n/b/c:\r\nf /b/c/y.txt\r\n\r\n"},
        {"SD.LIST b/c", "b/c:\r\nf b/c/y.txt\r\n\r\n"},
        {"SD.LIST",
         "/:\r\nf /bcy.txt\r\nf /bx.txt\r\nd /b\r\n\r\n/b:\r\nf /b/x.txt\r\nd /b/c\r\n\r\n/b/c:\r\nf /b/c/y.txt\r\n\r\n"},
        {"SD.LIST .",
         ".:\r\nf ./bcy.txt\r\nf ./bx.txt\r\nd ./b\r\n\r\n./b:\r\nf ./b/x.txt\r\nd ./b/c\r\n\r\n./b/c:\r\nf "
         "./b/c/y.txt\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), c.reply);
        EXPECT_EQ(Card(), kLetterCard);
    }
}

// A recursive delete removes the named folder's tree and nothing beside it.
TEST_F(SdWalkEdgesTest, RecursiveDeleteRemovesTheNamedTreeOnly)
{
    const struct
    {
        const char* line;
        const char* reply;
        std::set<std::string> left;
    } cases[] = {
        {"SD.DELETEDIR b -r", "", {"bx.txt", "bcy.txt"}},
        {"SD.DELETEDIR b/ -r", "", {"bx.txt", "bcy.txt"}},
        {"SD.DELETEDIR /b/c/ -r", "", {"b/", "b/x.txt", "bx.txt", "bcy.txt"}},
        // "." is the card's root: everything goes, the root itself stays.
        {"SD.DELETEDIR . -r", kProhibited, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Clear();
        BuildLetterCard(Root());
        EXPECT_EQ(Line(c.line), c.reply);
        EXPECT_EQ(Card(), c.left);
    }
}

// Paths of up to 255 characters work; a longer one is refused before use,
// even where its first 255 characters name an existing file or folder.
TEST_F(SdWalkEdgesTest, PathsLongerThan255CharactersAreRefused)
{
    const std::string folder = "/" + std::string(200, 'd');
    const std::string file = folder + "/" + std::string(53, 'k');     // 255 characters
    const std::string empty = folder + "/" + std::string(53, 'e');    // 255 characters
    const std::string deeper = folder + "/" + std::string(58, 's');   // 260 characters
    ASSERT_EQ(file.size(), 255U);
    ASSERT_EQ(empty.size(), 255U);
    ScopedSdRoot::Write(Root() / file.substr(1), "kept");
    fs::create_directories(Root() / empty.substr(1));
    fs::create_directories(Root() / deeper.substr(1));
    // A drive folder whose SD path is 255 characters long.
    const std::string drive(241, 'n');
    fs::create_directories(Root() / "vrx7t_drives" / drive);
    const std::set<std::string> card{folder.substr(1) + "/",
                                     file.substr(1),
                                     empty.substr(1) + "/",
                                     deeper.substr(1) + "/",
                                     "vrx7t_drives/",
                                     "vrx7t_drives/" + drive + "/"};
    ASSERT_EQ(Card(), card);

    const std::string usage = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";
    const struct
    {
        std::string line;
        std::string reply;
    } cases[] = {
        {"SD.READFILE " + file, "kept"},
        {"SD.LIST " + empty, empty + ":\r\n\r\n"},
        {"SD.READFILE " + file + "-other-file.txt", kFileError},
        {"SD.DELETEFILE " + file + "-other-file.txt", kFileError},
        {"SD.LIST " + empty + "-other", kFileError},
        {"SD.DELETEDIR " + empty + "-other", kFileError},
        {"SD.DELETEDIR " + empty + "-other -r", kFileError},
        // The folder is listed; the walk stops at the subfolder it cannot name.
        {"SD.LIST " + folder,
         folder + ":\r\nf " + file + "\r\nd " + empty + "\r\nd " + deeper + "\r\n\r\n" + empty + ":\r\n\r\n" +
             kFileError},
        // The delete checks the whole tree first: the file it could remove stays.
        {"SD.DELETEDIR " + folder + " -r", kFileError},
        {"SD.LIST " + deeper, kFileError},
        {"SD.DELETEDIR " + deeper, kFileError},
        // The drive folder's path is too long: no such drive.
        {"SD.LOADFW.START -d " + drive + "zz", usage + "Error: [0326] No DriveInfo on SD card."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 24) + "..." + c.line.substr(c.line.size() - 24));
        EXPECT_EQ(Line(c.line), c.reply);
        EXPECT_EQ(Card(), card);
    }

    // Named whole, the 255-character paths are still removed.
    EXPECT_EQ(Line("SD.DELETEFILE " + file), "");
    EXPECT_EQ(Line("SD.DELETEDIR " + empty), "");
    EXPECT_EQ(Card(), (std::set<std::string>{folder.substr(1) + "/", deeper.substr(1) + "/", "vrx7t_drives/",
                                             "vrx7t_drives/" + drive + "/"}));
}

// A symbolic link is a file to a walk, also where the walk starts; a link
// inside a path is followed as before, and deleting a link removes the link.
TEST_F(SdWalkEdgesTest, AWalkNeverStartsThroughASymbolicLink)
{
    ScopedSdRoot::Write(Root() / "a" / "f.txt", "1");
    ScopedSdRoot::Write(Root() / "a" / "sub" / "g.txt", "2");
    ScopedSdRoot::Write(Root() / "keep.txt", "3");
    fs::create_directory_symlink("a", Root() / "lnk");
    fs::create_directory_symlink("..", Root() / "a" / "up");  // the card's root
    std::set<std::string> card{"a/", "a/f.txt", "a/sub/", "a/sub/g.txt", "a/up@", "keep.txt", "lnk@"};
    ASSERT_EQ(Card(), card);

    const struct
    {
        const char* line;
        const char* reply;
    } cases[] = {
        {"SD.LIST /lnk", kNotDirectory},
        {"SD.LIST lnk/", kNotDirectory},
        {"SD.LIST /a/up", kNotDirectory},
        {"SD.DELETEDIR /lnk -r", kNotDirectory},
        {"SD.DELETEDIR lnk/ -r", kNotDirectory},
        {"SD.DELETEDIR /a/up -r", kNotDirectory},
        {"SD.LIST /lnk/sub", "/lnk/sub:\r\nf /lnk/sub/g.txt\r\n\r\n"},
        {"SD.LIST /a", "/a:\r\nf /a/f.txt\r\nf /a/up\r\nd /a/sub\r\n\r\n/a/sub:\r\nf /a/sub/g.txt\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), c.reply);
        EXPECT_EQ(Card(), card);
    }

    EXPECT_EQ(Line("SD.DELETEFILE /lnk"), "");
    EXPECT_EQ(Line("SD.DELETEFILE /a/up"), "");
    card.erase("lnk@");
    card.erase("a/up@");
    EXPECT_EQ(Card(), card);
}

// A folder named by a symbolic link is not removed: the link is no folder,
// whatever it points to, and nothing goes. A link inside a path is still
// followed, and the folder a link points to goes when named itself.
TEST_F(SdWalkEdgesTest, RemovingAFolderNamedByASymbolicLinkRemovesNothing)
{
    const fs::path outside = s_sd->Outside();
    fs::remove_all(outside);
    ScopedSdRoot::Write(outside / "far" / "kept.txt", "1");
    fs::create_directories(Root() / "keep");
    fs::create_directories(Root() / "a" / "sub");
    ScopedSdRoot::Write(Root() / "f.txt", "2");
    fs::create_directory_symlink("keep", Root() / "lnk");
    fs::create_directory_symlink("a", Root() / "mid");
    fs::create_symlink("f.txt", Root() / "flnk");
    fs::create_directory_symlink(outside / "far", Root() / "out");
    std::set<std::string> card{"a/", "a/sub/", "f.txt", "flnk@", "keep/", "lnk@", "mid@", "out@"};
    ASSERT_EQ(Card(), card);
    const std::set<std::string> far{"kept.txt"};
    const auto far_card = [&outside] {
        std::set<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(outside / "far")) {
            entries.insert(entry.path().lexically_relative(outside / "far").string());
        }
        return entries;
    };

    EXPECT_EQ(Line("SD.LIST"), "/:\r\nf /f.txt\r\nf /flnk\r\nf /lnk\r\nf /mid\r\nf /out\r\nd /a\r\nd /keep\r\n\r\n"
                               "/a:\r\nd /a/sub\r\n\r\n/keep:\r\n\r\n/a/sub:\r\n\r\n");
    const struct
    {
        const char* line;
        const char* reply;
    } refused[] = {
        {"SD.DELETEDIR lnk", kProhibited},       {"SD.DELETEDIR /lnk", kProhibited},
        {"SD.DELETEDIR lnk/", kProhibited},      {"SD.DELETEDIR flnk", kProhibited},
        {"SD.DELETEDIR out", kProhibited},       {"SD.DELETEDIR out/", kProhibited},
        {"SD.DELETEDIR lnk -r", kNotDirectory},  {"SD.DELETEDIR out -r", kProhibited},
        {"SD.LIST out", kProhibited},            {"SD.DELETEFILE out/kept.txt", kProhibited},
        {"SD.DELETEDIR mid", kProhibited},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), c.reply);
        EXPECT_EQ(Card(), card);
        EXPECT_EQ(far_card(), far);
    }

    const struct
    {
        const char* line;
        const char* gone;
    } removed[] = {
        {"SD.DELETEDIR mid/sub", "a/sub/"},  // through the link inside the path
        {"SD.DELETEDIR keep", "keep/"},      // the folder itself: its link stays, dangling
        {"SD.DELETEFILE lnk", "lnk@"},
        {"SD.DELETEFILE out", "out@"},
    };
    for (const auto& c : removed) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), "");
        card.erase(c.gone);
        EXPECT_EQ(Card(), card);
        EXPECT_EQ(far_card(), far);
    }
    EXPECT_EQ(Line("SD.DELETEDIR lnk"), kProhibited);
}

}  // namespace
