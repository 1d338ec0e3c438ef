// A minimal PDF writer: catalog, page tree, one content stream and resources per page, and
// an exact cross-reference table.
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace orlix::test {
namespace {

// Wraps data as a PDF stream object body. The length counts the bytes of data alone, so the
// newline put before endstream is not part of it; three bytes of data give /Length 3.
std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

} // namespace

// An object's number is its index in the vector plus one, so numbers are worked out before the
// objects exist and hold only while the push order below stays the same.
std::string tinyPdf(const std::vector<TinyPage>& pages, const std::vector<std::string>& forms) {
    // Objects: 1 catalog, 2 page tree, 3 font, the forms, then per page: page, content, images and
    // a font of its own.
    std::vector<std::string> objects(3);
    std::string formNames; // "/Fm0 4 0 R /Fm1 5 0 R ...", growing form by form
    for (size_t i = 0; i < forms.size(); ++i) {
        // With no pages there is no front() to read, so the forms fall back to an A4 box.
        const std::string box = pages.empty() ? "0 0 595.28 841.89" : pages.front().mediaBox;
        objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [" + box +
                                     "] /Resources << /Font << /F1 3 0 R >> /XObject << " + formNames + ">> >>",
                                 forms[i]));
        // Added after the push, so size() is this form's own number (the first form is object 4)
        // and its resources above name only earlier forms, which rules out a form drawing itself.
        formNames += "/Fm" + std::to_string(i) + " " + std::to_string(objects.size()) + " 0 R ";
    }
    std::string kids;
    for (const TinyPage& page : pages) {
        // With no forms, a first page with two images is object 4, its content 5, its images 6 and
        // 7, and a font of its own 8.
        const int pageNo = int(objects.size()) + 1;
        kids += std::to_string(pageNo) + " 0 R ";
        std::string xobjects = formNames;
        for (size_t i = 0; i < page.images.size(); ++i) {
            xobjects += "/Im" + std::to_string(i) + " " + std::to_string(pageNo + 2 + int(i)) + " 0 R ";
        }
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [" + page.mediaBox + "]";
        if (page.cropBox) {
            dict += " /CropBox [" + *page.cropBox + "]";
        }
        // Tests whether a value is set, not whether it is nonzero: a rotation of 0 is written out
        // as /Rotate 0.
        if (page.rotate) {
            dict += " /Rotate " + std::to_string(*page.rotate);
        }
        const int fontNo = page.fontOfItsOwn ? pageNo + 2 + int(page.images.size()) : 3;
        dict += " /Resources << /Font << /F1 " + std::to_string(fontNo) + " 0 R >> /XObject << " + xobjects +
            ">> >> /Contents " + std::to_string(pageNo + 1) + " 0 R >>";
        objects.push_back(dict);
        objects.push_back(stream("", page.content));
        for (const TinyImage& image : page.images) {
            objects.push_back(stream("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                                         " /Height " + std::to_string(image.height) +
                                         " /BitsPerComponent 8 /ColorSpace " + image.colorSpace,
                                     image.samples));
        }
        if (page.fontOfItsOwn) {
            objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        }
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    // The page tree waits until here because kids is complete only after the page loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "N 0 obj" begins.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // The table opens with the free entry for object 0, hence one more entry than there are
    // objects, here and in /Size.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // Each entry must be exactly 20 bytes, since readers find entries by multiplication; the
        // space before the newline makes up the count.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
        " /Root 1 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>] >>\n"
        "startxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Removes the files the tests wrote when the test program ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles() {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
    }
};

std::string writeTempFile(const std::string& name, const std::string& bytes) {
    // Built on the first call and destroyed at normal program exit, so files outlive the test that
    // wrote them.
    static TempFiles files;
    // The process id keeps test programs running at once apart; within one process, reusing a name
    // overwrites the earlier file.
    const std::string path = testing::TempDir() + "orlix-pdf-" + std::to_string(::getpid()) + "-" + name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    files.paths.push_back(path);
    return path;
}

} // namespace orlix::test
