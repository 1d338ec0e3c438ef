// The signed update manifest: the value it is read into, the reading and validation of its bytes,
// version arithmetic, the install decision and the root-parts comparison. Pure functions only: the
// self-updater fetches and verifies the bytes and calls everything here.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

struct AppManifest {
    std::string version; // three dot-separated numbers, exactly as the manifest states it
    std::string file;    // plain name of the package next to the manifest
    std::string sha256;  // the package's digest, 64 lower-case hexadecimal digits
    int64_t size = 0;    // the package's length in bytes, 1 ... maxSize
    std::string notes;   // free release notes, empty when absent

    friend bool operator==(const AppManifest&, const AppManifest&) = default;

    // A manifest or package that is refused; its description is the text logged and shown.
    class Invalid : public std::exception {
    public:
        explicit Invalid(std::string description) : description_(std::move(description)) {}
        const std::string& description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        std::string description_;
    };

    enum class Gate { nothing, gaveUp, wait, install };

    static constexpr std::string_view product = "ORLIX-LINUX";
    static constexpr std::string_view manifestName = "linux_manifest.json";
    static constexpr int64_t maxSize = 209715200; // 200 MiB
    // Set by the release process as build settings (empty in a build without them: such a build
    // cannot fetch or verify anything, which is the safe way to be unconfigured).
    static const std::string defaultBase;  // ends with "/"; file names are appended to it
    static const std::string publicKeyHex; // the Ed25519 key that signs manifests, 64 hex digits

    // Reads and validates a manifest's bytes; throws Invalid with the first rule broken.
    static AppManifest parse(std::span<const uint8_t> bytes);
    static AppManifest parse(std::string_view bytes);

    // The three numbers of a version "a.b.c" (each a non-negative 64-bit number), or none.
    static std::optional<std::array<int64_t, 3>> parts(std::string_view version);
    // -1 when a is older than b, 0 when equal, 1 when newer; an unreadable version counts as -1.0.0.
    static int compare(std::string_view a, std::string_view b);
    // The install decision for an announced release.
    static Gate gate(std::string_view current, const std::optional<AppManifest>& manifest, int64_t attempts, bool idle);
    // Whether the installed and incoming root-parts digests are both well-formed and equal.
    static bool appOnly(const std::optional<std::string>& installed, const std::optional<std::string>& incoming);
    // The bytes of a hexadecimal text; pairs that are not two hex digits are skipped.
    static std::vector<uint8_t> hex(std::string_view text);
};

} // namespace orlix
