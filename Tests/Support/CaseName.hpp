// Readable names for the cases of a parameterised test, made of the case's own text: letters and
// digits stay, blanks become "_", and signs, line ends and other characters are spelled out, so two
// different texts give two different names (GoogleTest takes only letters, digits and "_").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace orlix::test {

inline std::string caseName(std::string_view text) {
    std::string name;
    const auto word = [&name](const char* w) {
        if (!name.empty() && name.back() != '_') name += '_';
        name += w;
        name += '_';
    };
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case ' ': name += '_'; break;
        case ',': word("comma"); break;
        case '.': word("dot"); break;
        case '-': word("minus"); break;
        case '+': word("plus"); break;
        case '\t': word("tab"); break;
        case '\r': word("cr"); break;
        case '\n': word("lf"); break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", c);
            word(hex);
        }
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? std::string("Empty") : name;
}

} // namespace orlix::test
