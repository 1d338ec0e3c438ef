/*
 * Turns the paper word of a small text file into a PPD page size. pageSize reads the start of the
 * file, nameIn picks the first word outside comments, and pageSizeFor looks that word up without
 * regard to case. Each step gives nullopt when it finds nothing, so the caller cannot tell an
 * unreadable file from an empty one or an unlisted paper.
 */
#include "App/Cups/SystemPaper.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace orlix::SystemPaper {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string lower(std::string_view text) {
    std::string out(text);
    // unsigned char, because std::tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

std::optional<std::string> nameIn(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (space(text[i])) {
            ++i;
        } else if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            // A '#' ends the word even with no space before it: "a4#x" gives "a4".
            const std::size_t start = i;
            while (i < text.size() && !space(text[i]) && text[i] != '#') ++i;
            return std::string(text.substr(start, i - start));
        }
    }
    return std::nullopt;
}

std::optional<std::string> pageSizeFor(std::string_view name) {
    const std::string key = lower(name);
    if (key == "a4") return "A4";
    if (key == "a5") return "A5";
    if (key == "jisb5" || key == "b5jis") return "B5";
    if (key == "letter") return "Letter";
    if (key == "legal") return "Legal";
    return std::nullopt;
}

std::optional<std::string> pageSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // A papersize file holds one word and perhaps a comment: its first 4 KB are plenty.
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Without this cut, the unread zero bytes would count as part of a word that ends the file.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const auto name = nameIn(text);
    if (!name) return std::nullopt;
    return pageSizeFor(*name);
}

} // namespace orlix::SystemPaper
