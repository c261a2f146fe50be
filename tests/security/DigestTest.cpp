/*
 * Compares hexString of a digest with the published SHA-512 value for empty input and SHA-256
 * value for "abc", fixing the algorithm choice and lower-case output.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/security/Digest.h"

using namespace tarvo::security;

TEST(Digest, Sha512OfEmptyAndAbc) {
    EXPECT_EQ(hexString(digest(DigestAlgorithm::sha512, std::string_view())),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    EXPECT_EQ(hexString(digest(DigestAlgorithm::sha256, std::string_view("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
