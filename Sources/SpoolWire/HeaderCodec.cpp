// The job header line: written byte for byte in one fixed form (sorted keys,
// compact, "/" escaped) and read with every acceptance and refusal rule, so
// that a malformed or hostile line can never become a job.
#include "SpoolWire/LayoutJson.hpp"
#include "SpoolWire/SpoolWire.hpp"
#include "SpoolWire/Utf8.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <cstdio>
#include <limits>

namespace orlix::SpoolWire {

namespace {

void appendString(std::string& out, std::string_view raw) {
    const std::string text = Utf8::repaired(raw);
    out.push_back('"');
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

// A member counts as a number only when its JSON value is a number or a
// truth value; a fraction is cut toward zero and out-of-range values
// saturate instead of wrapping.
std::optional<std::int64_t> numberOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    const nlohmann::json& v = *it;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return u > top ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (std::isnan(d)) return 0;
        if (d >= limit) return std::numeric_limits<std::int64_t>::max();
        if (d < -limit) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::string textOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

} // namespace

std::vector<std::uint8_t> encode(const Header& header) {
    // The layout's members only where they differ from the default, so that a plain job's line
    // stays as it always was.
    const Layout& layout = header.layout;
    std::string line;
    line.reserve(96 + header.title.size() + header.user.size() + header.cupsJob.size() + layout.pageRanges.size());
    line += "{\"copies\":" + std::to_string(header.copies);
    line += ",\"job\":";
    appendString(line, header.cupsJob);
    if (!layout.pageRanges.empty()) {
        line += ",\"pageRanges\":";
        appendString(line, layout.pageRanges);
    }
    if (layout.pageSet != PageSet::all) {
        line += ",\"pageSet\":";
        appendString(line, pageSetText(layout.pageSet));
    }
    if (!layout.paper.empty()) {
        line += ",\"paper\":";
        appendString(line, layout.paper);
    }
    line += ",\"printer\":" + std::to_string(header.printer);
    if (layout.reverse) line += ",\"reverse\":true";
    if (layout.scaling != Scaling::automatic) {
        line += ",\"scaling\":";
        appendString(line, scalingText(layout.scaling));
    }
    line += ",\"size\":" + std::to_string(header.size);
    line += ",\"title\":";
    appendString(line, header.title);
    line += ",\"user\":";
    appendString(line, header.user);
    line += ",\"v\":1}\n";
    return {line.begin(), line.end()};
}

std::optional<Header> decode(std::string_view line) {
    if (line.size() > maxHeader) return std::nullopt;
    // A byte-order mark is a leading byte that is not JSON white space.
    if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    // JSON never holds a raw NUL; the parser would take one as the end of
    // its input and ignore whatever follows it.
    if (line.find('\0') != std::string_view::npos) return std::nullopt;
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    } catch (const std::exception&) {
        // Malformed text comes back discarded; anything the parser still throws (its own errors, a
        // failed allocation) is a std::exception, and a line that makes it throw is no job header.
        return std::nullopt;
    }
    if (object.is_discarded() || !object.is_object()) return std::nullopt;

    if (numberOf(object, "v") != 1) return std::nullopt;
    const auto printer = numberOf(object, "printer");
    if (!printer || *printer < firstPrinter || *printer > lastPrinter) return std::nullopt;
    const auto size = numberOf(object, "size");
    if (!size || *size < 1 || *size > maxSize) return std::nullopt;

    Header header;
    header.printer = *printer;
    header.size = *size;
    const auto copies = numberOf(object, "copies");
    header.copies = !copies || *copies < 2 ? 1 : *copies > maxCopies ? maxCopies : *copies;
    header.title = textOf(object, "title");
    header.user = textOf(object, "user");
    header.cupsJob = textOf(object, "job");
    header.layout = layoutIn(object);
    return header;
}

std::optional<Header> decode(const std::vector<std::uint8_t>& line) {
    return decode(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
}

} // namespace orlix::SpoolWire
