// What a page weighs: pages drawn side by side are held to a few when they take page-sized memory,
// so a document says which pages do. Text and small pictures are light; a picture too tall to cut
// into bands, or a page drawn whole, is heavy.
#include "App/Pdf/PdfDocument.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orlix::test {
namespace {

struct Discard : GrayBandSink {
    bool begin(int64_t, int64_t, bool) override { return true; }
    bool band(const GrayImage&, int64_t) override { return true; }
};

TinyImage grayImage(int n) {
    TinyImage image{n, n, "/DeviceGray", {}};
    for (int i = 0; i < n * n; ++i) image.samples += char((i * 53) % 256);
    return image;
}

TEST(PdfPageWeight, PicturesTooTallToCutMakeAPageHeavy) {
    const std::string a4 = "0 0 595.28 841.89";
    const std::string text = "BT /F1 24 Tf 90 700 Td (Only words on this page) Tj ET 0 g 90 600 300 4 re f ";
    const std::vector<TinyPage> pages{
        {a4, {}, {}, text, {}},
        {a4, {}, {}, text + "q 60 0 0 60 90 400 cm /Im0 Do Q", {grayImage(16)}},   // a small picture
        {a4, {}, {}, text + "q 450 0 0 600 70 100 cm /Im0 Do Q", {grayImage(32)}}, // most of the page
        {a4, {}, {}, text, {}},
    };
    const bool heavy[] = {false, false, true, false};
    PdfDocument pdf(writeTempFile("weights.pdf", tinyPdf(pages)));
    const std::unique_ptr<PageDocument> copy = pdf.openCopy();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->lastPageHeavy()) << "before any page";
    for (int64_t p = 0; p < 4; ++p) {
        Discard sink;
        ASSERT_TRUE(copy->renderGrayBands(p, 600, sink));
        EXPECT_EQ(copy->lastPageHeavy(), heavy[p]) << "page " << p + 1;
    }
    // A page drawn whole holds the whole page.
    GrayImage whole;
    copy->renderGrayInto(0, 600, whole);
    EXPECT_TRUE(copy->lastPageHeavy());
}

TEST(PdfPageWeight, APageLooksLightWhenItShowsNoImage) {
    const std::string a4 = "0 0 595.28 841.89";
    const std::string text = "BT /F1 24 Tf 90 700 Td (Only words on this page) Tj ET ";
    const std::vector<TinyPage> pages{
        {a4, {}, {}, text, {}},
        {a4, {}, {}, text + "q 60 0 0 60 90 400 cm /Im0 Do Q", {grayImage(16)}},
        {a4, {}, {}, text + "/Fm1 Do", {}},  // forms of figures and words
        {a4, {}, {}, text, {grayImage(16)}}, // an image in the resources, drawn or not, is counted
    };
    const std::vector<std::string> forms{"0 g 90 600 300 4 re f", "/Fm0 Do BT /F1 12 Tf 90 500 Td (Hi) Tj ET"};
    const bool light[] = {true, false, true, false};
    PdfDocument pdf(writeTempFile("glance.pdf", tinyPdf(pages, forms)));
    for (int64_t p = 0; p < 4; ++p) EXPECT_EQ(pdf.pageLooksLight(p), light[p]) << "page " << p + 1;
    EXPECT_FALSE(pdf.pageLooksLight(4)) << "a page past the end cannot be judged";
    EXPECT_FALSE(pdf.pageLooksLight(-1));
    const std::unique_ptr<PageDocument> copy = pdf.openCopy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->pageLooksLight(0));
    EXPECT_FALSE(copy->pageLooksLight(1));
}

} // namespace
} // namespace orlix::test
