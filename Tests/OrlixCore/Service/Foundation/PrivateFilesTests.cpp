// The file helpers under a full disk: an append that fails half-way is cut back, and a replacement
// that fails leaves the old file. A file-size limit stands in for the full disk.
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include "Tests/OrlixCore/Service/FileSizeLimit.hpp"
#include "Tests/Support/StoreTestFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::StoreTestFolder;

using test::FileSizeLimit;

// The tests fill small files in a temporary folder, make the next write run into the size limit,
// and then read back what is left. Each limit lives in its own block, so it is lifted before the
// follow-up checks. The last test covers the path helpers, which work on text alone.
TEST(PrivateFiles, AnAppendThatFailsHalfWayLeavesNoTornPiece) {
    StoreTestFolder tmp;
    const std::string path = tmp.file("jobs.jsonl");
    const std::string before(100, 'a');
    StoreTestFolder::write(path, before + "\n");
    {
        // The file holds 101 bytes and the append brings 100, so only 49 fit below the limit.
        // Those 49 must be cut off again, or the next append would continue a torn line.
        FileSizeLimit limit(150);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(PrivateFiles::append(path, std::string(99, 'b') + "\n"));
    }
    EXPECT_EQ(StoreTestFolder::read(path), before + "\n");
    EXPECT_TRUE(PrivateFiles::append(path, "c\n"));
    EXPECT_EQ(StoreTestFolder::read(path), before + "\nc\n");
}

TEST(PrivateFiles, AFailedReplacementKeepsTheOldFileAndNoTemporary) {
    StoreTestFolder tmp;
    const std::string path = tmp.file("printers.json");
    // An empty result means success; on failure it holds the error text.
    ASSERT_FALSE(PrivateFiles::replace(path, "old\n"));
    EXPECT_EQ(StoreTestFolder::mode(path), 0600u);
    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        const auto error = PrivateFiles::replace(path, std::string(1000, 'n'));
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->empty());
    }
    EXPECT_EQ(StoreTestFolder::read(path), "old\n");
    // Counting the entries shows that the failed replacement left no temporary file beside the old
    // one.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(PrivateFiles, JoinPutsExactlyOneSlash) {
    // An empty left side adds no slash, so a relative name stays relative. Likewise the parent of
    // "/c.json" is "/", but that of "c.json" is empty.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"},
        {"/", "b", "/b"},    {"", "b", "b"},       {"/a b", "c d/e", "/a b/c d/e"},
    };
    for (const auto& [a, b, want] : cases) EXPECT_EQ(PrivateFiles::join(a, b), want) << a << " + " << b;
    EXPECT_EQ(PrivateFiles::parentOf("/a/b/c.json"), "/a/b");
    EXPECT_EQ(PrivateFiles::parentOf("/c.json"), "/");
    EXPECT_EQ(PrivateFiles::parentOf("c.json"), "");
    EXPECT_EQ(PrivateFiles::nameOf("/a/b/c.json"), "c.json");
    EXPECT_EQ(PrivateFiles::nameOf("c.json"), "c.json");
    EXPECT_EQ(PrivateFiles::nameOf("/a/"), "");
}

} // namespace
} // namespace orlix
