// A job's layout from the options CUPS gives the backend, on the header line and back: the paper
// by any of its names, the scaling, the page ranges, odd or even pages and the order, each read as
// CUPS and its PDF filter read them; anything else leaves the default.
#include "SpoolWire/Layout.hpp"
#include "SpoolWire/LayoutJson.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace orlix {
namespace {

using SpoolWire::Layout;
using SpoolWire::PageSet;
using SpoolWire::Scaling;
using Options = std::vector<std::pair<std::string, std::string>>;

// Runs the option reader, the paper lookup and the page range reader over tables of texts, then
// the layout built from option text, and last the ways a layout is written and read back. The
// tables compare with EXPECT_EQ and print the row's name or text, so a failing row does not hide
// the rows after it. The header line tests share two helpers that fix the rest of the header, so a
// difference comes from the layout. Throughout, a default member is not written, and a missing or
// unreadable one reads as the default.
TEST(CupsOptions, ReadAsCupsReadsThem) {
    struct Case {
        const char* name;
        std::string text;
        Options options;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"blanks only", " \t ", {}},
        {"pairs", "media=A4 number-up=1", {{"media", "A4"}, {"number-up", "1"}}},
        {"a name alone is true", "fit-to-page collate", {{"fit-to-page", "true"}, {"collate", "true"}}},
        {"no before a name is false", "nofit-to-page", {{"fit-to-page", "false"}}},
        {"no alone is a name", "no", {{"no", "true"}}},
        {"single quotes", "job-name='two words' x=1", {{"job-name", "two words"}, {"x", "1"}}},
        {"double quotes and escapes", "t=\"a \\\"b\\\" c\" u=d\\ e", {{"t", "a \"b\" c"}, {"u", "d e"}}},
        {"a collection stays whole",
         "media-col={media-size={x-dimension=21000}} y=2",
         {{"media-col", "{media-size={x-dimension=21000}}"}, {"y", "2"}}},
        {"blanks around the equals sign", "a =b", {{"a", "b"}}},
        {"an empty value", "date-time-at-creation= b=1", {{"date-time-at-creation", ""}, {"b", "1"}}},
        {"no name stops the reading", "=x a=1", {}},
        {"an unclosed quote runs to the end", "a='open b=1", {{"a", "open b=1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(SpoolWire::cupsOptions(c.text), c.options) << c.name;
}

// The match ignores case, as "a4" and "LEGAL" show, but is otherwise strict: the trailing blank in
// "A4 " is enough to miss. A miss gives an empty string, not an error.
TEST(Layout, PaperFromAnyOfItsNames) {
    struct Case {
        const char* media;
        const char* paper;
    };
    const Case cases[] = {
        {"A4", "A4"},
        {"a4", "A4"},
        {"iso_a4_210x297mm", "A4"},
        {"iso-a4", "A4"},
        {"A5", "A5"},
        {"iso_a5_148x210mm", "A5"},
        {"B5", "B5"},
        {"jis_b5_182x257mm", "B5"},
        {"Letter", "Letter"},
        {"na_letter_8.5x11in", "Letter"},
        {"LEGAL", "Legal"},
        {"na_legal_8.5x14in", "Legal"},
        // ISO B5 is not the printer's JIS B5; the others are papers the printer does not take.
        {"iso_b5_176x250mm", ""},
        {"A3", ""},
        {"Custom.200x300", ""},
        {"", ""},
        {"A4 ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SpoolWire::paperNamed(c.media), c.paper) << c.media;
}

// A blank, an empty part between commas, a page 0 or a second dash in one part refuses the whole
// text with nullopt. Nine digits pass, ten do not. A reversed range is kept as it stands, so users
// of the ranges must cope with a first page above the last.
TEST(Layout, PageRangesAsCupsTakesThem) {
    using R = SpoolWire::PageRange;
    // An open range such as "7-" ends at this value, so arithmetic that adds to the last page
    // would overflow.
    constexpr int64_t end = std::numeric_limits<int64_t>::max();
    struct Case {
        std::string text;
        std::optional<std::vector<R>> ranges;
    };
    const Case cases[] = {
        {"3", std::vector<R>{{3, 3}}},
        {"1-3,7", std::vector<R>{{1, 3}, {7, 7}}},
        {"-4", std::vector<R>{{1, 4}}},
        {"7-", std::vector<R>{{7, end}}},
        {"5-2", std::vector<R>{{5, 2}}}, // names no page, as in CUPS
        {"999999999", std::vector<R>{{999999999, 999999999}}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"1-0", std::nullopt},
        {"-", std::nullopt},
        {"1,,2", std::nullopt},
        {"1,", std::nullopt},
        {" 1", std::nullopt},
        {"1-2-3", std::nullopt},
        {"a", std::nullopt},
        {"1000000000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SpoolWire::pageRanges(c.text), c.ranges) << c.text;
    // The limit counts characters of the text, not ranges. The loop adds ",1" while two more
    // characters fit: with a limit of 8 the text would grow 1, 3, 5, 7 and stop, and one more ",1"
    // makes 9, which must be refused.
    std::string longest;
    while (longest.size() + 2 <= SpoolWire::maxPageRanges) longest += longest.empty() ? "1" : ",1";
    EXPECT_TRUE(SpoolWire::pageRanges(longest));
    EXPECT_FALSE(SpoolWire::pageRanges(longest + ",1"));
}

TEST(Layout, FromTheOptionsAJobWasPrintedWith) {
    // Starts from a default Layout, so each row states just the members its options should change.
    const auto with = [](auto change) {
        Layout layout;
        change(layout);
        return layout;
    };
    // What the scheduler hands the backend for `lp file.pdf`: nothing of the layout.
    const std::string plain = "finishings=3 number-up=1 print-color-mode=monochrome job-uuid=urn:uuid:58c3a898 "
                              "job-originating-host-name=localhost date-time-at-creation= "
                              "document-name-supplied=mixed.pdf ColorModel=Gray";
    struct Case {
        const char* name;
        std::string options;
        Layout layout;
    };
    // PageSize wins over media when it names a known paper, and media is used when it does not.
    // print-scaling=auto cancels fit-to-page and so brings the default back, while fill is read as
    // fit. A row expecting {} holds options that are ignored or that ask for the default.
    const Case cases[] = {
        {"no options", "", {}},
        {"a plain job", plain, {}},
        {"media and the PPD's name for it", plain + " media=A4 PageSize=A4", with([](Layout& l) { l.paper = "A4"; })},
        {"the PPD's name wins", "media=A4 PageSize=Letter", with([](Layout& l) { l.paper = "Letter"; })},
        {"a media list", "media=na_legal_8.5x14in,manual", with([](Layout& l) { l.paper = "Legal"; })},
        {"a paper the printer does not take", "media=A3", {}},
        {"an unknown PPD name, then media", "PageSize=Custom.1x2 media=a5", with([](Layout& l) { l.paper = "A5"; })},
        {"fit-to-page", "fit-to-page", with([](Layout& l) { l.scaling = Scaling::fit; })},
        {"fitplot=true", "fitplot=true", with([](Layout& l) { l.scaling = Scaling::fit; })},
        {"fit-to-page=false", "fit-to-page=false", {}},
        {"nofit-to-page", "nofit-to-page", {}},
        {"print-scaling=fit", "print-scaling=fit", with([](Layout& l) { l.scaling = Scaling::fit; })},
        {"print-scaling=fill", "print-scaling=fill", with([](Layout& l) { l.scaling = Scaling::fit; })},
        {"print-scaling=none", "print-scaling=none", with([](Layout& l) { l.scaling = Scaling::none; })},
        {"print-scaling wins over fit-to-page", "fit-to-page print-scaling=auto", {}},
        {"page ranges", "page-ranges=2-3,5", with([](Layout& l) { l.pageRanges = "2-3,5"; })},
        {"page ranges CUPS would not take", "page-ranges=2-x", {}},
        {"odd pages", "page-set=odd", with([](Layout& l) { l.pageSet = PageSet::odd; })},
        {"even pages", "page-set=EVEN", with([](Layout& l) { l.pageSet = PageSet::even; })},
        {"every page", "page-set=all", {}},
        {"reverse order", "outputorder=reverse", with([](Layout& l) { l.reverse = true; })},
        {"reverse-order", "output-order=reverse-order", with([](Layout& l) { l.reverse = true; })},
        {"normal order", "OutputOrder=Normal", {}},
        {"all of it", "media=iso_a4_210x297mm fit-to-page page-ranges=-4 page-set=even OutputOrder=Reverse",
         with([](Layout& l) {
             l.paper = "A4";
             l.scaling = Scaling::fit;
             l.pageRanges = "-4";
             l.pageSet = PageSet::even;
             l.reverse = true;
         })},
    };
    for (const auto& c : cases) EXPECT_EQ(SpoolWire::layoutOf(c.options), c.layout) << c.name;
}

// The other members are fixed so that the expected lines can be written out in full. copies is
// left alone and still appears on the line as 1.
SpoolWire::Header header(Layout layout) {
    SpoolWire::Header h;
    h.printer = 1;
    h.title = "t";
    h.user = "u";
    h.cupsJob = "9";
    h.size = 10;
    h.layout = std::move(layout);
    return h;
}

// The result keeps the newline that ends the line, so a caller has to cut off the last character
// before handing the text to decode.
std::string line(const SpoolWire::Header& h) {
    const auto bytes = SpoolWire::encode(h);
    return {bytes.begin(), bytes.end()};
}

// The expected texts have their members in alphabetical order, as nlohmann::json sorts the keys of
// an object; a new header member belongs at its sorted place.
TEST(Layout, TravelsOnTheHeaderLineOnlyWhereItIsNotTheDefault) {
    EXPECT_EQ(line(header({})),
              "{\"copies\":1,\"job\":\"9\",\"printer\":1,\"size\":10,\"title\":\"t\",\"user\":\"u\",\"v\":1}\n");
    const Layout all{"Letter", Scaling::none, "1-3,7-", PageSet::odd, true};
    EXPECT_EQ(line(header(all)),
              "{\"copies\":1,\"job\":\"9\",\"pageRanges\":\"1-3,7-\",\"pageSet\":\"odd\","
              "\"paper\":\"Letter\",\"printer\":1,\"reverse\":true,\"scaling\":\"none\","
              "\"size\":10,\"title\":\"t\",\"user\":\"u\",\"v\":1}\n");
    // The two partly filled layouts make decode combine members that are on the line with defaults
    // for those left out.
    for (const Layout& layout : {Layout{}, all, Layout{"A5", Scaling::fit, "", PageSet::even, false},
                                 Layout{"", Scaling::automatic, "4", {}, true}}) {
        const std::string text = line(header(layout));
        const auto back = SpoolWire::decode(std::string_view(text).substr(0, text.size() - 1));
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->layout, layout) << text;
    }
}

// Spelling is exact on the wire where the options are lenient: "a4" and "ODD" are not taken here,
// although layoutOf accepts "a5" and "EVEN". A member of the wrong JSON type, such as 1 for
// reverse, is not converted either.
TEST(Layout, MembersThatAreNotWhatTheyShouldBeReadAsTheDefault) {
    // Ends in a comma so that each case can follow as the last member. Title, user and job are
    // left out, and decode accepts the header without them.
    const std::string head = "{\"printer\":1,\"size\":10,\"v\":1,";
    const char* cases[] = {
        "\"paper\":\"A3\"",     "\"paper\":\"a4\"",    "\"paper\":4",          "\"scaling\":\"auto\"",
        "\"scaling\":\"Fit\"",  "\"scaling\":true",    "\"pageRanges\":\"0\"", "\"pageRanges\":\"1 - 2\"",
        "\"pageRanges\":3",     "\"pageSet\":\"all\"", "\"pageSet\":\"ODD\"",  "\"reverse\":1",
        "\"reverse\":\"true\"", "\"reverse\":false",   "\"reverse\":null",
    };
    for (const char* member : cases) {
        const auto back = SpoolWire::decode(head + member + "}");
        ASSERT_TRUE(back) << member << ": a bad layout member never refuses the job";
        EXPECT_TRUE(back->layout.isDefault()) << member;
    }
}

TEST(Layout, AJobFileObjectHoldsTheSameMembers) {
    const Layout all{"B5", Scaling::fit, "2-", PageSet::even, true};
    nlohmann::json object = nlohmann::json::object();
    SpoolWire::putLayout(object, all);
    EXPECT_EQ(object.dump(),
              "{\"pageRanges\":\"2-\",\"pageSet\":\"even\",\"paper\":\"B5\",\"reverse\":true,\"scaling\":\"fit\"}");
    EXPECT_EQ(SpoolWire::layoutIn(object), all);
    nlohmann::json empty = nlohmann::json::object();
    // A default layout adds no member, so the object stays as empty as it was.
    SpoolWire::putLayout(empty, Layout{});
    EXPECT_EQ(empty.dump(), "{}");
    // An array or a string has no members to look up by name; layoutIn must answer with the
    // default for them rather than throw.
    EXPECT_TRUE(SpoolWire::layoutIn(nlohmann::json::array()).isDefault());
    EXPECT_TRUE(SpoolWire::layoutIn(nlohmann::json("A4")).isDefault());
}

// Members at their default add no words, which is why a default layout gives an empty string and
// the last text begins with the scaling instead of a paper.
TEST(Layout, DescribedForTheLog) {
    EXPECT_EQ(SpoolWire::describe({}), "");
    EXPECT_EQ(SpoolWire::describe({"A4", Scaling::fit, "1-3", PageSet::odd, true}),
              "paper A4, fitted, pages 1-3, odd pages, last page first");
    EXPECT_EQ(SpoolWire::describe({"", Scaling::none, "", PageSet::even, false}), "never scaled, even pages");
}

} // namespace
} // namespace orlix
