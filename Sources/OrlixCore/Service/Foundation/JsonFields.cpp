// Member reads that accept exactly the JSON types the stores write.
#include "OrlixCore/Service/Foundation/JsonFields.hpp"

#include <cmath>
#include <limits>

namespace orlix::JsonFields {

namespace {

// Reads one member of a JSON object as a given type, or gives none. The typed readers find their
// value through member(), which treats a missing key, a null and a non-object alike, and then test
// the type before get(), since get() throws on a mismatch. The returned pointer refers into the
// caller's document and lasts only as long as that value does.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

} // namespace

std::optional<int64_t> integer(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr) return std::nullopt;
    // is_number_integer is also true for unsigned values, which the parser uses for non-negative
    // literals, so those are left to the range check below.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        // Whole floats such as 3.0 or 1e3 arrive here; casting an out-of-range double would be
        // undefined, so the checks come first.
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// Integers are accepted too: 5 reads as 5.0.
std::optional<double> number(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Nothing is converted: 1 or "true" gives none.
std::optional<bool> boolean(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// An empty string is a value, not none.
std::optional<std::string> text(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<Date> date(const nlohmann::json& object, const char* key) {
    const auto d = number(object, key);
    if (!d) return std::nullopt;
    return Date{*d};
}

} // namespace orlix::JsonFields
