// The answer line the application sends back after a job, written and read here so both ends agree.
#include "SpoolWire/SpoolWire.hpp"

namespace orlix::SpoolWire::Answer {

namespace {

// `text` without its first `count` characters (UTF-8 sequences count as one).
std::string dropCharacters(std::string_view text, int count) {
    std::size_t i = 0;
    for (int k = 0; k < count && i < text.size(); ++k) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(i));
}

} // namespace

std::string ok(std::string_view jobId) {
    std::string line = "OK ";
    line += jobId;
    line += '\n';
    return line;
}

std::string error(std::string_view reason) {
    std::string line = "ERR ";
    line += reason;
    line += '\n';
    return line;
}

Read read(std::string_view line) {
    const bool error = line.substr(0, 4) == "ERR ";
    const std::string_view reason = error ? line.substr(4) : std::string_view();
    if (error && reason == busy) return {Read::Kind::busy, std::string(line)};
    if (error && (reason == noDiskSpace || reason == spoolFull)) return {Read::Kind::later, std::string(reason)};
    if (line.substr(0, 2) == "OK") return {Read::Kind::ok, dropCharacters(line, 3)};
    return {Read::Kind::refused, std::string(line)};
}

} // namespace orlix::SpoolWire::Answer
