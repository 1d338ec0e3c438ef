// Stored document names carry the printer number for start-up recovery, and
// creation never goes through whatever already holds the name.
#include "App/Spool/StoredDocument.hpp"
#include "Tests/App/Spool/SpoolTestKit.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace orlix {
namespace {

namespace fs = std::filesystem;

// Reads the raw bytes through to the end. A file that cannot be opened gives an empty string, so a
// missing file fails the comparisons below instead of throwing.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StoredDocument, NameIsPrinterMillisecondsAndTag) {
    EXPECT_EQ(StoredDocument::name(3, 1700000000123, "0A1B2C3D"), "p3-1700000000123-0A1B2C3D.pdf");
    // Neither number is padded: printer 99 and millisecond 0 come out as they are.
    EXPECT_EQ(StoredDocument::name(99, 0, "FFFFFFFF"), "p99-0-FFFFFFFF.pdf");
}

TEST(StoredDocument, TagsAreEightUpperCaseHexDigitsAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string tag = StoredDocument::randomTag();
        EXPECT_TRUE(std::regex_match(tag, std::regex("[0-9A-F]{8}"))) << tag;
        seen.insert(tag);
    }
    // Passes with up to nine repeats in 1000 draws, so a chance collision does not fail the test
    // while a constant or narrow generator does.
    EXPECT_GT(seen.size(), 990u);
}

TEST(StoredDocument, CreatesPrivateFilesAndNeverReusesAName) {
    test::ScratchDir dir("stored");
    fs::create_directories(dir.path());
    const fs::path outside = dir.path() / "outside";
    std::ofstream(outside) << "keep me";

    const fs::path fresh = dir.path() / "p1-1-00000000.pdf";
    const int fd = StoredDocument::create(fresh.string());
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions: read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Gives the file content, so that emptying it would show as well as opening it.
    std::ofstream(fresh) << "first";
    EXPECT_LT(StoredDocument::create(fresh.string()), 0) << "an existing file was opened again";
    EXPECT_EQ(contents(fresh), "first");

    const fs::path link = dir.path() / "p1-2-00000000.pdf";
    fs::create_symlink(outside, link);
    EXPECT_LT(StoredDocument::create(link.string()), 0) << "a link was followed";
    const fs::path dangling = dir.path() / "p1-3-00000000.pdf";
    // An open that creates missing files would follow this link and make its target, hence the
    // check that "nowhere" still does not exist.
    fs::create_symlink(dir.path() / "nowhere", dangling);
    EXPECT_LT(StoredDocument::create(dangling.string()), 0) << "a dangling link was followed";
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_EQ(contents(outside), "keep me");
}

} // namespace
} // namespace orlix
