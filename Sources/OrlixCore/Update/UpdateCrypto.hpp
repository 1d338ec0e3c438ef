// The two checks that make an update trustworthy: the Ed25519 signature of the manifest and the
// SHA-256 digest of the package. Thin wrappers over libsodium so that no other code touches it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orlix::UpdateCrypto {

inline constexpr size_t publicKeyBytes = 32;
inline constexpr size_t signatureBytes = 64;

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// Whether `signature` is a valid detached Ed25519 signature of exactly `message` under `publicKey`.
// A signature or key of the wrong length never verifies.
bool verifies(std::span<const uint8_t> signature, std::string_view message, std::span<const uint8_t> publicKey);

} // namespace orlix::UpdateCrypto
