// Tokens, then one pass per command over them. The text is walked character by character as a
// reader sees characters (grapheme clusters: a carriage return with its line feed is one), so a
// CR LF line end is not a separator and glues the numbers around it into one unreadable text.
#include "App/SvgPath/SvgPath.hpp"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <locale.h>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "App/SvgPath/SvgArc.hpp"

namespace orlix::SvgPath {

namespace {

// A command holds its letter (0 for a letter the reader does not know); a number holds its value.
struct Tok {
    bool isCommand = false;
    char command = 0;
    double number = 0;
};

// An optional sign, digits with at most one decimal point (at least one digit), an optional exponent
// of e or E with an optional sign and at least one digit.
bool numberShaped(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digits = true;
        else if (s[i] == '.' && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool exponentDigits = false;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) exponentDigits = true;
        if (!exponentDigits) return false;
    }
    return i == s.size();
}

// The value of a number-shaped text in the C locale; none beyond the floating-point range (a value
// too small to hold reads as 0 or a subnormal, which is finite and kept).
std::optional<double> readNumber(const std::string& s) {
    if (!numberShaped(s)) return std::nullopt;
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = ::strtod_l(s.c_str(), nullptr, c);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<Tok> tokens(std::string_view text) {
    std::vector<Tok> out;
    std::string collected;
    auto finish = [&] {
        if (auto value = readNumber(collected)) out.push_back({false, 0, *value});
        collected.clear();
    };

    const icu::UnicodeString whole =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return out;
    characters->setText(whole);

    std::string previous = " ";
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        const icu::UnicodeString piece = whole.tempSubStringBetween(start, end);
        std::string character;
        piece.toUTF8String(character);
        const UChar32 first = piece.char32At(0);
        const bool letter = u_isalpha(first) != 0;
        if (letter && character != "e" && character != "E") {
            finish();
            const bool ascii = character.size() == 1;
            out.push_back({true, ascii ? character[0] : '\0', 0});
        } else if (character == "," || character == " " || character == "\n" || character == "\t") {
            finish();
        } else if (character == "-" && !collected.empty() && previous != "e" && previous != "E") {
            finish();
            collected = "-";
        } else if (character == "." && collected.find('.') != std::string::npos) {
            finish();
            collected = ".";
        } else {
            collected += character;
        }
        previous = character;
    }
    finish();
    return out;
}

class Reader {
public:
    explicit Reader(std::vector<Tok> toks) : toks_(std::move(toks)) {}

    Path run() {
        while (pos_ < toks_.size()) pass();
        return std::move(path_);
    }

private:
    double number() {
        if (pos_ < toks_.size() && !toks_[pos_].isCommand) return toks_[pos_++].number;
        return 0;
    }

    void moveTo(Point p) {
        path_.push_back({Element::Kind::move, {}, {}, p});
        open_ = true;
    }
    // A drawing step with no subpath open starts one at the current point.
    void begin() {
        if (!open_) moveTo(current_);
    }
    void lineTo(Point p) {
        begin();
        path_.push_back({Element::Kind::line, {}, {}, p});
        current_ = p;
    }

    // One command's worth of numbers. Long on purpose: one case per path command, each a few lines.
    void pass() {
        if (toks_[pos_].isCommand) {
            command_ = toks_[pos_].command;
            ++pos_;
        }
        const bool relative = command_ >= 'a' && command_ <= 'z';
        const Point base = relative ? current_ : Point{};
        const char upper = relative ? static_cast<char>(command_ - 'a' + 'A') : command_;
        switch (upper) {
        case 'M': {
            const double x = number();
            const double y = number();
            const Point p{base.x + x, base.y + y};
            moveTo(p);
            current_ = start_ = p;
            command_ = relative ? 'l' : 'L';
            break;
        }
        case 'L': {
            const double x = number();
            const double y = number();
            lineTo({base.x + x, base.y + y});
            break;
        }
        case 'H': lineTo({base.x + number(), current_.y}); break;
        case 'V': lineTo({current_.x, base.y + number()}); break;
        case 'C': {
            double v[6];
            for (double& n : v) n = number();
            begin();
            const Point end{base.x + v[4], base.y + v[5]};
            path_.push_back(
                {Element::Kind::cubic, {base.x + v[0], base.y + v[1]}, {base.x + v[2], base.y + v[3]}, end});
            current_ = end;
            break;
        }
        case 'A': {
            Arc arc;
            arc.rx = number();
            arc.ry = number();
            arc.rotationDegrees = number();
            arc.largeArc = number() != 0;
            arc.sweep = number() != 0;
            const double x = number();
            const double y = number();
            const Point end{base.x + x, base.y + y};
            begin();
            appendArc(path_, current_, arc, end);
            current_ = end;
            break;
        }
        case 'Z':
            if (open_) path_.push_back({Element::Kind::close, {}, {}, start_});
            open_ = false;
            current_ = start_;
            if (pos_ < toks_.size() && !toks_[pos_].isCommand) command_ = 'M';
            break;
        default:
            // A letter the reader does not know swallows the token after it.
            ++pos_;
            break;
        }
    }

    std::vector<Tok> toks_;
    std::size_t pos_ = 0;
    char command_ = 'M';
    Point current_;
    Point start_;
    bool open_ = false; // a subpath is open (a close ends it)
    Path path_;
};

} // namespace

Path parse(std::string_view text) { return Reader(tokens(text)).run(); }

} // namespace orlix::SvgPath
