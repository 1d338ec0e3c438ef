// The update key of the tests: a fixed key pair (never a release key) and the trust of the update
// helper built for the tests with it. Test code only.
#pragma once

namespace orlix::testkey {

// 32 bytes: the Ed25519 seed of the test key pair.
inline constexpr char seed[] = "zavren-orlix-update-test-seed-01";
// Its public key.
inline constexpr const char* publicKeyHex = "30f173eb04ca5aa0049ceafe15c38b97c67d8a094a8670b8cbdd57bf9d4bb243";
// The version the test helper takes as installed.
inline constexpr const char* installedVersion = "1.1.0";
inline constexpr const char* packageName = "zavren-orlix";

} // namespace orlix::testkey
