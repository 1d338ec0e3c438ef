// Both ends of the answer line: what the application writes, the backend reads back as meant.
#include "SpoolWire/SpoolWire.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using SpoolWire::Answer::Read;

// Writer and reader differ by one byte: the writer ends its line with a line feed, while read()
// takes the line without it.
TEST(SpoolAnswer, WrittenLinesReadBack) {
    struct Case {
        std::string line; // as written, line feed included
        Read::Kind kind;
        // What read() hands back depends on the kind: ok gives the text after "OK ", later gives
        // the bare reason, and busy and refused keep the "ERR " in front.
        std::string text;
    };
    // Special errors match as whole texts only. "busy later" is refused, not busy, and the
    // shortened "not enough disk space" is refused, not later. The last row shows that OK decides
    // first, even when the text equals a known error.
    const Case cases[] = {
        {SpoolWire::Answer::ok("job-20261217-0001"), Read::Kind::ok, "job-20261217-0001"},
        {SpoolWire::Answer::ok("\xC3\xA9t\xC3\xA9"), Read::Kind::ok, "\xC3\xA9t\xC3\xA9"},
        {SpoolWire::Answer::error(SpoolWire::Answer::busy), Read::Kind::busy, "ERR busy"},
        {SpoolWire::Answer::error("busy later"), Read::Kind::refused, "ERR busy later"},
        {SpoolWire::Answer::error("not a job header"), Read::Kind::refused, "ERR not a job header"},
        {SpoolWire::Answer::error(SpoolWire::Answer::noDiskSpace), Read::Kind::later,
         "not enough disk space for the document"},
        {SpoolWire::Answer::error(SpoolWire::Answer::spoolFull), Read::Kind::later,
         "no room in the spool for the document"},
        {SpoolWire::Answer::error("not enough disk space"), Read::Kind::refused, "ERR not enough disk space"},
        {SpoolWire::Answer::error("cannot store the document"), Read::Kind::refused, "ERR cannot store the document"},
        {"OK not enough disk space for the document\n", Read::Kind::ok, "not enough disk space for the document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // back() on an empty string is undefined, so this has to stop the test first.
        ASSERT_FALSE(c.line.empty());
        ASSERT_EQ(c.line.back(), '\n');
        const Read r = SpoolWire::Answer::read(std::string_view(c.line).substr(0, c.line.size() - 1));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.text, c.text);
    }
    // Literal bytes pin the format; the round trip above would still pass if writer and reader
    // changed together.
    EXPECT_EQ(SpoolWire::Answer::ok("job-1"), "OK job-1\n") << "the bytes older backends read";
    EXPECT_EQ(SpoolWire::Answer::error("busy"), "ERR busy\n");
}

} // namespace
} // namespace orlix
