// A job's layout from intake to the printer: it is recorded with the job and kept in the job file
// (a line without one reads as the default), named in the log, and the worker prints only the pages it
// picks, in its order, under the copies, on the paper and with the scaling it asks for.
#include "OrlixCore/Service/JobLayout.hpp"
#include "OrlixCore/Service/JobLineCodec.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orlix {
namespace {

using namespace test;
using SpoolWire::Layout;
using SpoolWire::PageSet;
using SpoolWire::Scaling;

// A layout is followed through each stage: into a JobRecord, through JobLineCodec to a line of
// text and back, and through JobLayout into render options and a choice of pages. The first two
// tests call these functions directly. The last two submit documents to a running service and
// compare the pages that reach the printer. Page ranges count from one, while the page indices
// compared here count from zero.
JobRecord recordWith(const Layout& layout) {
    JobRecord r;
    r.id = "20250303140509042-a1b2c3";
    r.name = "Report";
    r.file = "/spool/incoming/p1-x.pdf";
    r.created = Date{1'741'010'709.5};
    r.layout = layout;
    return r;
}

TEST(JobLayout, KeptInTheJobFileOnlyWhenThereIsOne) {
    const Layout all{"Legal", Scaling::fit, "1-2,9", PageSet::odd, true};
    const auto line = JobLineCodec::encode(recordWith(all));
    ASSERT_TRUE(line);
    // The keys are in alphabetical order because the JSON library sorts object keys by default,
    // not because of the order of the fields in Layout.
    EXPECT_NE(line->find("\"layout\":{\"pageRanges\":\"1-2,9\",\"pageSet\":\"odd\",\"paper\":\"Legal\","
                         "\"reverse\":true,\"scaling\":\"fit\"}"),
              std::string::npos)
        << *line;
    EXPECT_EQ(JobLineCodec::decode(*line)->layout, all);

    const auto plain = JobLineCodec::encode(recordWith({}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("layout"), std::string::npos) << "a job without options writes the line it always did";
    EXPECT_TRUE(JobLineCodec::decode(*plain)->layout.isDefault());

    // A layout that is not what it should be is read as the default; the job itself is kept.
    for (const char* bad : {"\"A4\"", "null", "[1]", "{\"paper\":\"A3\",\"pageRanges\":\"x\"}"}) {
        nlohmann::json json = nlohmann::json::parse(*plain);
        json["layout"] = nlohmann::json::parse(bad);
        const auto back = JobLineCodec::decode(json.dump());
        ASSERT_TRUE(back) << bad;
        EXPECT_TRUE(back->layout.isDefault()) << bad;
    }
}

TEST(JobLayout, InTheEnginesTerms) {
    // The layout decides paper and scaling only. Darkness and the full-bleed settings must come
    // through from the base, and a default layout gives back the base unchanged.
    RenderOptions base(2, false, 7.0);
    const RenderOptions options = JobLayout::renderOptions(base, {"B5", Scaling::none, "", PageSet::all, false});
    EXPECT_EQ(options.paper, PaperKind::B5);
    EXPECT_EQ(options.scaling, PageScaling::none);
    EXPECT_EQ(options.darkness, 2);
    EXPECT_FALSE(options.fullBleedFit);
    EXPECT_EQ(options.fullBleedMarginMm, 7.0);
    EXPECT_EQ(JobLayout::renderOptions(base, {}), base);
    EXPECT_EQ(JobLayout::renderOptions(base, {"", Scaling::fit, "", PageSet::all, false}).scaling, PageScaling::fit);

    // Of nine pages "2-3,7-" picks 2, 3, 7, 8 and 9. The even ones are 2 and 8, and reversing puts
    // 8 first, which gives the indices 7 and 1.
    const PageChoice choice = JobLayout::pageChoice({"", Scaling::automatic, "2-3,7-", PageSet::even, true});
    EXPECT_EQ(choice.indices(9), (std::vector<int64_t>{7, 1})) << "pages 8 and 2";
    auto document = std::make_shared<TinyDocument>(4);
    // This compares shared pointers, so the very same document object has to come back, not a
    // wrapper with equal pages.
    EXPECT_EQ(JobLayout::selected(document, {"A4", Scaling::fit, "", PageSet::all, false}), document)
        << "a layout that picks every page in order leaves the document as it is";
    EXPECT_EQ(JobLayout::selected(document, {"", Scaling::automatic, "3", PageSet::all, false})->pageCount(), 1);
}

TEST(JobLayout, TheWorkerPrintsThePagesPickedUnderTheCopies) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    rig.clock->advance(1.0);
    // Pages 2, 3 and 5 in reverse are the indices 4, 2, 1. Two copies repeat the whole sequence,
    // so the job counts six pages.
    const Layout layout{"A4", Scaling::automatic, "2-3,5", PageSet::all, true};
    const JobRecord r = rig.service->submit(rig.document("five.pdf", 5), "Picked", 1, 2, layout);
    EXPECT_EQ(r.layout, layout);
    EXPECT_TRUE(rig.log.has("I job " + r.id +
                            ": \"Picked\" for printer 1 (Queue 1) x2 copies (paper A4, pages 2-3,5, last page first)"));
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    EXPECT_EQ(rig.job(r.id).pages, 6);
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 5), (std::vector<int64_t>{4, 2, 1, 4, 2, 1}));
    // A second store opened on the same file has to read the layout from disk.
    EXPECT_EQ(JobStore(rig.tmp.file("jobs.jsonl"), 200, rig.clock).get(r.id)->layout, layout)
        << "the layout outlives a restart, for continuing and printing again";

    rig.service->printAgain(r.id);
    // The record already stood at printed after the first run, so the state alone would not prove
    // a second one. Twelve pages at the printer do.
    ASSERT_TRUE(eventually([&] { return rig.printed("SER1").size() == 12; }));
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    const auto all = pagesOut(rig.printed("SER1"), 5);
    EXPECT_EQ(std::vector<int64_t>(all.begin() + 6, all.end()), (std::vector<int64_t>{4, 2, 1, 4, 2, 1}));
}

// Submitting succeeds although the document has only two pages; the empty selection makes the job
// fail later, before anything reaches the printer.
TEST(JobLayout, PagesNoneOfWhichAreInTheDocumentFailTheJob) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    rig.clock->advance(1.0);
    const JobRecord r =
        rig.service->submit(rig.document("two.pdf", 2), "None", 1, 1, {"", Scaling::automatic, "5-9", {}, false});
    ASSERT_TRUE(rig.reaches(r.id, JobState::failed));
    EXPECT_EQ(rig.job(r.id).message, "the document has no pages");
    EXPECT_TRUE(rig.printed("SER1").empty());
}

} // namespace
} // namespace orlix
