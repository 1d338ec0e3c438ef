// Reading and writing "config.json".
#include "OrlixCore/Service/AppConfig.hpp"

#include "OrlixCore/Service/Foundation/JsonFields.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orlix {

namespace {

// The largest keepDoneDays whose span in seconds still fits in 64 bits.
constexpr int64_t keepDoneDaysLimit = INT64_MAX / 86'400;

} // namespace

std::optional<AppConfig> AppConfig::decode(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    AppConfig c;
    if (auto v = JsonFields::integer(json, "darkness")) c.darkness = *v;
    if (auto v = JsonFields::boolean(json, "fullBleedFit")) c.fullBleedFit = *v;
    if (auto v = JsonFields::number(json, "fullBleedMarginMm")) c.fullBleedMarginMm = *v;
    if (auto v = JsonFields::text(json, "language")) c.language = *v;
    if (auto v = JsonFields::boolean(json, "showWindowOnPrint")) c.showWindowOnPrint = *v;
    if (auto v = JsonFields::boolean(json, "showWindowOnError")) c.showWindowOnError = *v;
    if (auto v = JsonFields::text(json, "selectedSerial")) c.selectedSerial = *v;
    // Whoever turns the days into seconds must not overflow: a span that cannot be counted in seconds
    // is read as unreadable. A negative span would delete every printed document: the default.
    if (auto v = JsonFields::integer(json, "keepDoneDays"); v && *v <= keepDoneDaysLimit && *v >= 0)
        c.keepDoneDays = *v;
    return c;
}

AppConfig AppConfig::load(const std::string& path) {
    const auto bytes = PrivateFiles::read(path);
    if (!bytes) return AppConfig();
    auto c = decode(*bytes);
    if (!c) return AppConfig();
    if (c->darkness < -5) c->darkness = -5;
    if (c->darkness > 5) c->darkness = 5;
    if (!(c->fullBleedMarginMm >= 0 && c->fullBleedMarginMm <= 20)) c->fullBleedMarginMm = 5.0;
    return *c;
}

std::optional<std::string> AppConfig::encode() const {
    if (!std::isfinite(fullBleedMarginMm)) return std::nullopt;
    try {
        nlohmann::json json = {
            {"darkness", darkness},
            {"fullBleedFit", fullBleedFit},
            {"fullBleedMarginMm", fullBleedMarginMm},
            {"language", language},
            {"showWindowOnPrint", showWindowOnPrint},
            {"showWindowOnError", showWindowOnError},
            {"selectedSerial", selectedSerial},
            {"keepDoneDays", keepDoneDays},
        };
        return json.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a text that is not UTF-8
    }
}

void AppConfig::save(const std::string& path) const {
    const auto bytes = encode();
    if (!bytes) return;
    PrivateFiles::makeFolders(PrivateFiles::parentOf(path));
    (void)PrivateFiles::replace(path, *bytes);
}

void AppConfig::resetPrintSettings() {
    darkness = 0;
    fullBleedFit = true;
    fullBleedMarginMm = 5.0;
}

} // namespace orlix
