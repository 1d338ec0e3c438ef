// Locale-free number texts: strtod_l with a C locale object for reading, to_chars for writing, so a
// language whose decimal mark is a comma can neither misread nor miswrite a margin.
#include "App/Screens/Rules/MarginText.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace orlix::MarginText {

namespace {

locale_t cLocale() {
    static const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return made;
}

std::string written(double value, std::chars_format format, std::optional<int> precision) {
    char buffer[64];
    const auto result = precision ? std::to_chars(buffer, buffer + sizeof buffer, value, format, *precision)
                                  : std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<double> read(std::string_view typed) {
    std::string text(typed);
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    // strtod skips leading white space; the whole text must be the number.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size()) return std::nullopt;
    if (std::isnan(value) || value < smallest || value > largest) return std::nullopt;
    return value;
}

std::string field(double millimetres) { return written(millimetres, std::chars_format::general, 6); }

std::string logged(double millimetres) {
    std::string text = written(millimetres, std::chars_format::general, std::nullopt);
    if (std::isfinite(millimetres) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string darkness(int value) { return value > 0 ? "+" + std::to_string(value) : std::to_string(value); }

} // namespace orlix::MarginText
