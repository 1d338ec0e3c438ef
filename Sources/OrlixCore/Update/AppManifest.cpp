// Reading a manifest and the version and digest rules around it.
#include "OrlixCore/Update/AppManifest.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#ifndef ORLIX_UPDATE_BASE
#define ORLIX_UPDATE_BASE ""
#endif
#ifndef ORLIX_UPDATE_PUBLIC_KEY
#define ORLIX_UPDATE_PUBLIC_KEY ""
#endif

namespace orlix {

// Both strings are built during static initialisation, so a static initialiser in another source
// file must not read them: the order between files is not fixed.
const std::string AppManifest::defaultBase = ORLIX_UPDATE_BASE;
const std::string AppManifest::publicKeyHex = ORLIX_UPDATE_PUBLIC_KEY;

namespace {

using Json = nlohmann::json;

// A missing field and one of another JSON type both read as empty text. parse relies on this: an
// empty product, version, file name or digest breaks that field's own rule, while empty notes are
// accepted.
std::string stringField(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Upper-case digits are refused here, so callers must lower the text first, as parse and appOnly
// do.
bool isDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!isLowerHex(c)) return false;
    }
    return true;
}

// The name is later appended to a base address, so only letters, digits, '.', '_' and '-' pass and
// no path separator can get in. Refusing a leading dot rules out ".." and a bare ".deb". The
// ending is compared in lower case, so "App_1.2.DEB" passes and keeps its spelling.
bool isPlainPackageName(std::string_view file) {
    if (file.empty() || file.size() > 128 || file.front() == '.') return false;
    for (const char c : file) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-';
        if (!ok) return false;
    }
    const std::string lower = asciiLower(std::string(file));
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".deb") == 0;
}

// A JSON number as a whole 64-bit count, the fraction dropped; numbers beyond the range are pinned to
// its ends (so they fail the size rule with a readable number). Any other JSON type counts as 0.
int64_t wholeNumber(const Json& value) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        return n > static_cast<uint64_t>(top) ? top : static_cast<int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (std::isnan(d)) return 0;
        // The largest 64-bit integer has no exact double, so this constant rounds up to 2^63. The
        // comparison must therefore include equality: casting 2^63 itself to int64_t would be
        // undefined.
        if (d >= 9223372036854775807.0) return top;
        if (d <= -9223372036854775808.0) return bottom;
        return static_cast<int64_t>(d);
    }
    return 0;
}

// One character's bytes at `at`: a whole UTF-8 sequence, or a single byte that starts none.
size_t characterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    // The bytes 0xC0, 0xC1 and 0xF5 upwards start no valid sequence, so like stray continuation
    // bytes they keep the length 1.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    // A sequence cut off by the end of the text counts as a single byte, which also keeps the loop
    // below within bounds.
    if (at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// Gives -1 for anything but one hex digit; a multi-byte character fails on its length alone.
int hexValue(std::string_view character) {
    if (character.size() != 1) return -1;
    const char c = character[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string trimmedLower(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return asciiLower(std::string(text.substr(begin, end - begin)));
}

} // namespace

AppManifest AppManifest::parse(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line turns into Invalid, so callers have one exception type to handle for bad JSON.
    const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) throw Invalid("manifest is not JSON");

    const std::string productField = stringField(document, "product");
    // Checked before the other fields, so a manifest for another product is reported as that and
    // not as a bad version or digest.
    if (productField != product) {
        throw Invalid("manifest is for product '" + productField + "', not " + std::string(product));
    }
    AppManifest manifest;
    manifest.version = stringField(document, "version");
    // The numbers are only tested here and the text is kept as written. A version that got through
    // parse is therefore readable when gate compares it later.
    if (!parts(manifest.version)) throw Invalid("bad version '" + manifest.version + "'");
    manifest.file = stringField(document, "file");
    if (!isPlainPackageName(manifest.file)) {
        throw Invalid("manifest file name '" + manifest.file + "' is not a plain installer name");
    }
    // Lowering comes before the check, so a digest written in upper case is accepted and stored in
    // the form sha256Hex produces.
    manifest.sha256 = asciiLower(stringField(document, "sha256"));
    if (!isDigest(manifest.sha256)) throw Invalid("bad sha256");
    const auto size = document.find("size");
    // A missing size becomes 0 and fails the range check below. A fraction is dropped first, so
    // 1024.9 is taken as 1024 and 0.5 is refused as 0.
    manifest.size = size == document.end() ? 0 : wholeNumber(*size);
    if (manifest.size < 1 || manifest.size > maxSize) throw Invalid("bad size " + std::to_string(manifest.size));
    manifest.notes = stringField(document, "notes");
    return manifest;
}

AppManifest AppManifest::parse(std::span<const uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::array<int64_t, 3>> AppManifest::parts(std::string_view version) {
    std::array<int64_t, 3> numbers{};
    size_t index = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        // Without a further dot the count is npos, which takes the rest of the text as the last
        // field.
        const std::string_view field = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (index == 3) return std::nullopt;
        std::string_view digits = field;
        bool negative = false;
        // One sign is allowed and taken off before the digit check, so "+1.2.3" reads as 1, 2, 3
        // while "++1.2.3" fails on its second sign.
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        if (digits.empty()) return std::nullopt;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        // Read with the sign so that "-0" is the number 0 and the 64-bit range is exact.
        std::string signedDigits = negative ? "-" : "";
        signedDigits.append(digits);
        int64_t value = 0;
        const auto [end, error] =
            std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
        // A number too large for 64 bits is reported through the error code, and "-1" is refused
        // by its value, while "-0" passes as 0.
        if (error != std::errc() || end != signedDigits.data() + signedDigits.size() || value < 0) return std::nullopt;
        numbers[index++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Too few fields, as in "1.2", leave the index at 2 and give no version.
    if (index != 3) return std::nullopt;
    return numbers;
}

int AppManifest::compare(std::string_view a, std::string_view b) {
    // Readable numbers are never negative, so an unreadable version sorts below every readable
    // one, and two unreadable versions count as equal.
    constexpr std::array<int64_t, 3> unreadable{-1, 0, 0};
    const auto pa = parts(a).value_or(unreadable);
    const auto pb = parts(b).value_or(unreadable);
    for (size_t i = 0; i < 3; ++i) {
        // The first number that differs decides, compared as a number and not as text: "1.10.0" is
        // newer than "1.9.0" because 10 is above 9.
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

AppManifest::Gate AppManifest::gate(std::string_view current, const std::optional<AppManifest>& manifest,
                                    int64_t attempts, bool idle) {
    // The order of the tests matters: attempts count only for a release newer than the current
    // one, and idleness only while fewer than two attempts were made. With "1.2.0" running and
    // "1.3.0" announced, 0 attempts and a busy application give wait, and 2 attempts give gaveUp
    // even when idle.
    if (!manifest || compare(manifest->version, current) <= 0) return Gate::nothing;
    if (attempts >= 2) return Gate::gaveUp;
    return idle ? Gate::install : Gate::wait;
}

bool AppManifest::appOnly(const std::optional<std::string>& installed, const std::optional<std::string>& incoming) {
    if (!installed || !incoming) return false;
    const std::string a = trimmedLower(*installed);
    const std::string b = trimmedLower(*incoming);
    // Equality alone would not do: two equal but malformed texts, such as two empty ones, must not
    // pass as matching digests.
    return isDigest(a) && isDigest(b) && a == b;
}

std::vector<uint8_t> AppManifest::hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    while (at < text.size()) {
        const size_t firstLength = characterLength(text, at);
        if (at + firstLength >= text.size()) break; // a last unpaired character
        const size_t secondLength = characterLength(text, at + firstLength);
        const int high = hexValue(text.substr(at, firstLength));
        const int low = hexValue(text.substr(at + firstLength, secondLength));
        // A bad pair is dropped whole and reading goes on with the next pair, so "4aZZ0f" gives
        // the bytes 0x4A and 0x0F. A caller that needs a fixed length must check the size of the
        // result.
        if (high >= 0 && low >= 0) bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        // Steps by characters, not bytes, so a multi-byte character takes up one place of a pair.
        // In "é12f" the pair "é1" is skipped and "2f" gives 0x2F; stepping by bytes would have
        // read "12" instead.
        at += firstLength + secondLength;
    }
    return bytes;
}

} // namespace orlix
