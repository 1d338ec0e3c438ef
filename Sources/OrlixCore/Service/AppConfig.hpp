// The user's settings, kept in "config.json". Reading forgives everything: each member that cannot be
// read takes its default, and a file that cannot be read at all gives the defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Job/RenderOptions.hpp"

namespace orlix {

struct AppConfig {
    int64_t darkness = 0;           // tone step, -5..5
    bool fullBleedFit = true;       // fit edge-to-edge pages inside the margin
    double fullBleedMarginMm = 5.0; // that margin, 0..20
    std::string language;           // interface language code; empty follows the system
    bool showWindowOnPrint = true;  // open the status window when a job starts
    bool showWindowOnError = false; // the settings screen's complement of the above; nothing acts on it
    std::string selectedSerial;     // the printer last selected in the window
    int64_t keepDoneDays = 3;       // days that printed documents and finished jobs are kept

    // The settings in `path`; never fails.
    static AppConfig load(const std::string& path);
    // The settings of one JSON text, member by member; none when it is not JSON or not an object.
    // Ranges are not applied here.
    static std::optional<AppConfig> decode(const std::string& text);
    // Pretty-printed, keys sorted; none when it cannot be encoded.
    std::optional<std::string> encode() const;
    // Writes the settings atomically; failures are silent and leave the old file.
    void save(const std::string& path) const;

    RenderOptions renderOptions() const { return RenderOptions(darkness, fullBleedFit, fullBleedMarginMm); }
    // Back to the default print settings; the other fields stay.
    void resetPrintSettings();

    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

} // namespace orlix
