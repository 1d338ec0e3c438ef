// The digest and signature checks against known values and a fresh key pair.
#include "OrlixCore/Update/AppManifest.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

namespace orlix {
namespace {

TEST(UpdateCrypto, Sha256OfKnownTexts) {
    EXPECT_EQ(UpdateCrypto::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(UpdateCrypto::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The explicit length 3 keeps the nul and the b; built from the bare literal, the string would
    // end after "a".
    EXPECT_EQ(UpdateCrypto::sha256Hex(std::string("a\0b", 3)), UpdateCrypto::sha256Hex(std::string("a\0b", 3)));
    // Fails if hashing stops at the nul, because both inputs would then be just "a".
    EXPECT_NE(UpdateCrypto::sha256Hex(std::string("a\0b", 3)), UpdateCrypto::sha256Hex("a"));
}

TEST(UpdateCrypto, DetachedSignatures) {
    // Must come before the key pair is made. sodium_init returns 0 on first use, 1 when already
    // initialised and -1 on failure, hence the test for at least 0.
    ASSERT_GE(sodium_init(), 0);
    std::vector<uint8_t> publicKey(crypto_sign_PUBLICKEYBYTES), secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    const std::string message = "\xEF\xBB\xBF{\"product\":\"ORLIX-LINUX\"}";
    std::vector<uint8_t> signature(crypto_sign_BYTES);
    // The null pointer declines the length output, which is not needed as a detached signature has
    // a fixed size.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secretKey.data());

    EXPECT_TRUE(UpdateCrypto::verifies(signature, message, publicKey));
    // The exact bytes are signed: without the byte-order mark it no longer verifies.
    EXPECT_FALSE(UpdateCrypto::verifies(signature, message.substr(3), publicKey));
    auto flipped = signature;
    // A single changed bit is enough to void the signature.
    flipped[10] ^= 1;
    EXPECT_FALSE(UpdateCrypto::verifies(flipped, message, publicKey));
    // Wrong lengths must yield false, not an exception or a read past the end: one byte short, one
    // byte long, and below a key that lacks its last byte.
    auto shorter = signature;
    shorter.pop_back();
    EXPECT_FALSE(UpdateCrypto::verifies(shorter, message, publicKey));
    auto longer = signature;
    longer.push_back(0);
    EXPECT_FALSE(UpdateCrypto::verifies(longer, message, publicKey));
    EXPECT_FALSE(
        UpdateCrypto::verifies(signature, message, std::vector<uint8_t>(publicKey.begin(), publicKey.end() - 1)));

    // The key travels as hex text.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string keyHex;
    for (const uint8_t b : publicKey) {
        // High half first, then low half, the order in which hex() reads a pair: 0xAF becomes
        // "AF".
        keyHex += digits[b >> 4];
        keyHex += digits[b & 15];
    }
    // Closes the loop: hex() must restore the very key bytes, or a valid signature would be
    // rejected.
    EXPECT_TRUE(UpdateCrypto::verifies(signature, message, AppManifest::hex(keyHex)));
}

} // namespace
} // namespace orlix
