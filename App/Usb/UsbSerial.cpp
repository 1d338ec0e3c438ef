// Unicode-aware decoding and casing of serial numbers, so a serial stored in any case finds its printer.
#include "App/Usb/UsbSerial.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>

namespace orlix::UsbSerial {

namespace {
icu::UnicodeString fromUtf8(const std::string& s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}
std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}
} // namespace

std::string decode(const char (&field)[64]) {
    const size_t n = strnlen(field, sizeof field);
    return toUtf8(fromUtf8(std::string(field, n)));
}

std::string upper(const std::string& utf8) {
    icu::UnicodeString u = fromUtf8(utf8);
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return fromUtf8(a).caseCompare(fromUtf8(b), U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace orlix::UsbSerial
