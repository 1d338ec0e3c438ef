// Writes small PDF files by hand, so each test states exactly the page it draws.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orlix::test {

struct TinyImage {
    int width = 0;
    int height = 0;
    std::string colorSpace; // "/DeviceRGB", "/DeviceCMYK", "/DeviceGray"
    std::string samples;    // 8 bits a component, row after row
};

struct TinyPage {
    std::string mediaBox = "0 0 595.28 841.89";
    std::optional<std::string> cropBox;
    std::optional<int> rotate;
    std::string content; // the content stream; /F1 is Helvetica, images are /Im0, /Im1 ...
    std::vector<TinyImage> images;
    bool fontOfItsOwn = false; // /F1 is a font object of this page only, as in documents joined into one
};

// The bytes of a PDF file holding `pages`. Each of `forms` is the content of a form XObject over the
// first page's media box, /Fm0, /Fm1 ..., which every page may draw and each form the ones before
// it: a few nested forms make a page of millions of items in a file of a few hundred bytes.
std::string tinyPdf(const std::vector<TinyPage>& pages, const std::vector<std::string>& forms = {});

// Writes `bytes` to a fresh file under the test temp folder and returns its path.
std::string writeTempFile(const std::string& name, const std::string& bytes);

} // namespace orlix::test
