// ICU does the Unicode work: normalisation, grapheme breaks, categories and case folding. Control
// characters are refused as a whole category: a NUL would cut the name short on its way to CUPS, and
// any other one would reach CUPS and every print dialog.
#include "App/PrinterScreen/Rules/RenameRules.hpp"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace orlix::RenameRules {
namespace {

// Composes to NFC, so that "e" followed by U+0301 and the single U+00E9 become the same text. If
// ICU cannot supply or run the normaliser, the decoded text is returned uncomposed.
icu::UnicodeString nfc(std::string_view text) {
    const icu::UnicodeString in =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return in;
    icu::UnicodeString out = composer->normalize(in, status);
    return U_FAILURE(status) ? in : out;
}

// The space category also holds U+00A0 and U+3000; the tab is a control character in Unicode, so
// it has to be named.
bool blank(UChar32 c) { return c == U'\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// U+2028 and U+2029 have categories of their own, so the control-character test alone would let
// them through.
bool refused(UChar32 c) {
    return c == U'\\' || c == U',' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
        u_charType(c) == U_CONTROL_CHAR;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string wanted(std::string_view name) {
    const icu::UnicodeString text = nfc(name);
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && blank(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
    // `end` is exclusive, so the last character begins one code point before it; moveIndex32 takes
    // a surrogate pair as one step. Text of blanks alone ends with begin == end and gives an empty
    // string.
    while (end > begin) {
        const int32_t before = text.moveIndex32(end, -1);
        if (!blank(text.char32At(before))) break;
        end = before;
    }
    return utf8(text.tempSubStringBetween(begin, end));
}

std::size_t length(std::string_view text) {
    const icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the count falls back to code points, which can be higher than the
    // number of graphemes.
    if (U_FAILURE(status) || !breaks) return static_cast<std::size_t>(s.countChar32());
    breaks->setText(s);
    std::size_t n = 0;
    // Each boundary after the start closes one grapheme: "e" with U+0301 counts 1, empty text 0.
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) ++n;
    return n;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    icu::UnicodeString x = nfc(a);
    icu::UnicodeString y = nfc(b);
    // Full folding can change the length: "Straße" and "STRASSE" both become "strasse".
    return x.foldCase(U_FOLD_CASE_DEFAULT) == y.foldCase(U_FOLD_CASE_DEFAULT);
}

// The checks run in a fixed order and the first hit wins. Exactly 40 characters pass, 41 do not.
// `others` must leave out the printer's own current name, or keeping that name would give `taken`.
Problem problem(std::string_view name, const std::vector<std::string>& others) {
    if (name.empty()) return Problem::empty;
    if (length(name) > maxLength) return Problem::tooLong;
    const icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
        if (refused(s.char32At(i))) return Problem::chars;
    }
    for (const auto& other : others) {
        if (sameIgnoringCase(name, other)) return Problem::taken;
    }
    return Problem::none;
}

} // namespace orlix::RenameRules
