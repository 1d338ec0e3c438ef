// libsodium behind the update checks.
#include "OrlixCore/Update/UpdateCrypto.hpp"

#include <cstdlib>

#include <sodium.h>

namespace orlix::UpdateCrypto {

namespace {

// Must run before any other libsodium call in this file. The function-local static makes the first
// caller initialise while others wait; a result of 1 means it was already initialised and counts
// as success.
void ready() {
    // Safe to call from several threads and more than once; only a broken library fails here.
    static const bool initialised = sodium_init() >= 0;
    // Neither check can report a broken library to its caller, so the process stops instead of
    // giving an answer.
    if (!initialised) std::abort();
}

} // namespace

std::string sha256Hex(std::string_view bytes) {
    ready();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (const unsigned char b : digest) {
        // The high half of the byte comes first: 0xAF becomes "a" and then "f".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

bool verifies(std::span<const uint8_t> signature, std::string_view message, std::span<const uint8_t> publicKey) {
    static_assert(crypto_sign_BYTES == signatureBytes && crypto_sign_PUBLICKEYBYTES == publicKeyBytes);
    // libsodium gets bare pointers here and reads a fixed number of bytes from each, so a shorter
    // span has to be turned away before the call.
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes) return false;
    ready();
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), publicKey.data()) == 0;
}

} // namespace orlix::UpdateCrypto
