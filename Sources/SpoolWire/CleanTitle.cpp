// Job titles come from any application through CUPS: line breaks would break
// log lines and lists, and a huge title would swamp them, so titles are
// flattened, trimmed and cut to 120 user-perceived characters.
#include "SpoolWire/SpoolWire.hpp"
#include "SpoolWire/Utf8.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace orlix::SpoolWire {

namespace {

constexpr int maxCharacters = 120;

bool trimmable(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

icu::UnicodeString firstCharacters(const icu::UnicodeString& text, int count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> clusters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !clusters) {
        // Without grapheme data, code points are the next best count.
        const int32_t end = text.moveIndex32(0, count);
        return text.tempSubString(0, end);
    }
    clusters->setText(text);
    int32_t end = clusters->first();
    for (int i = 0; i < count; ++i) {
        const int32_t next = clusters->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return text.tempSubString(0, end);
}

} // namespace

std::string cleanTitle(std::string_view title) {
    std::string flat = Utf8::repaired(title);
    for (char& c : flat) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(flat);

    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && trimmable(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!trimmable(text.char32At(previous))) break;
        end = previous;
    }
    const icu::UnicodeString trimmed = text.tempSubStringBetween(begin, end);
    if (trimmed.isEmpty() || trimmed == icu::UnicodeString(u"(stdin)")) return "document";

    std::string out;
    firstCharacters(trimmed, maxCharacters).toUTF8String(out);
    return out;
}

} // namespace orlix::SpoolWire
