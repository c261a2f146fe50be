/*
 * Checks how a request stores its headers, how a path segment is percent-encoded, and how JSON,
 * headers and card numbers are masked before they are logged.
 */
#include "tarvo/platform/foundation/UrlRequest.h"

#include <gtest/gtest.h>

#include "tarvo/platform/foundation/LogMasking.h"

using namespace tarvo::foundation;

TEST(UrlRequest, HeadersAreSetReplacedAndRemovedWithoutRegardToCase) {
    UrlRequest request("https://example.test/x");
    request.setValue("a", "Content-Type");
    request.setValue("1", "merchant");
    // Differs from the first name only in case, so it replaces that value instead of adding a
    // third header. The entry keeps its place and its first spelling, "Content-Type".
    request.setValue("b", "content-type");
    EXPECT_EQ(request.value("CONTENT-TYPE"), "b");
    ASSERT_EQ(request.allHttpHeaderFields().size(), 2u);
    EXPECT_EQ(request.allHttpHeaderFields()[0].first, "Content-Type");
    // An empty optional removes the header, again whatever its case.
    request.setValue(std::nullopt, "MERCHANT");
    EXPECT_EQ(request.value("merchant"), std::nullopt);
    EXPECT_EQ(request.allHttpHeaderFields().size(), 1u);
}

TEST(UrlRequest, APathSegmentKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percentEncodedPathSegment("411111"), "411111");
    EXPECT_EQ(percentEncodedPathSegment("a-b_c~"), "a-b_c~");
    // Dots are encoded too, although RFC 3986 counts them as unreserved, and the slash becomes
    // %2F, so the text stays one segment.
    EXPECT_EQ(percentEncodedPathSegment("../x y"), "%2E%2E%2Fx%20y");
    EXPECT_EQ(percentEncodedPathSegment("\xC3\xB1"), "%C3%B1");
    EXPECT_EQ(percentEncodedPathSegment(""), "");
}

TEST(LogMasking, SensitiveValuesAreMaskedAtAnyDepth) {
    const nlohmann::json value = {
        {"signature", "abc"},
        {"payment", {{"cardNumber", "4111111111111111"}, {"securityCode", ""}, {"expiryDate", "1230"}}},
        {"cards", {{{"token", "t1"}, {"securityToken", {{"nested", 1}}}, {"bin", "411111"}}}},
        {"Token", "masked too: names match without regard to case"}};
    // The mask is four stars whatever the length, an empty value stays empty, and an object under
    // a sensitive name is replaced whole rather than searched.
    const nlohmann::json expected = {
        {"signature", "****"},
        {"payment", {{"cardNumber", "****"}, {"securityCode", ""}, {"expiryDate", "****"}}},
        {"cards", {{{"token", "****"}, {"securityToken", "****"}, {"bin", "411111"}}}},
        {"Token", "****"}};
    EXPECT_EQ(maskedForLog(value), expected);
    // The ordered type keeps insertion order, so "z" has to stay ahead of "token" after masking.
    nlohmann::ordered_json ordered = {{"z", 1}, {"token", "t"}};
    EXPECT_EQ(maskedForLog(ordered).dump(), R"({"z":1,"token":"****"})");
}

TEST(LogMasking, HeadersAndCardNumbers) {
    const std::vector<std::pair<std::string, std::string>> headers = {{"Signature", "s"},
                                                                      {"merchant", "9011"}};
    const std::vector<std::pair<std::string, std::string>> expected = {{"Signature", "****"},
                                                                       {"merchant", "9011"}};
    EXPECT_EQ(maskedHeadersForLog(headers), expected);
    EXPECT_EQ(maskedCardNumber("4111111111111111"), "411111******1111");
    // The first six and last four digits stay: 15 digits leave five stars, 16 leave six.
    EXPECT_EQ(maskedCardNumber("378282246310005"), "378282*****0005");
    // With only six digits those two parts would show the whole number, so all of it is masked.
    EXPECT_EQ(maskedCardNumber("123456"), "******");
}
