// The URL session refuses a server that speaks nothing newer than TLS 1.1 even where the system's
// policy would let it through. A program of its own: it relaxes OpenSSL's policy for the whole process
// (OPENSSL_CONF, read once when OpenSSL starts), so that only the session's own floor can refuse.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "tarvo/platform/foundation/UrlSession.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace tarvo::testing {
namespace {

using foundation::UrlSession;
using foundation::UrlSessionResult;

enginesim::EngineSimulator::Options tls11Only() {
    enginesim::EngineSimulator::Options options;
    options.rsaBits = 1024;
    options.onlyTls11 = true;
    return options;
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct Connection {
    CURL* easy = nullptr;
    int version = 0;  // the TLS version it speaks, once a header arrived
};

size_t noteProtocol(char*, size_t size, size_t count, void* user) {
    auto* connection = static_cast<Connection*>(user);
    curl_tlssessioninfo* info = nullptr;
    if (curl_easy_getinfo(connection->easy, CURLINFO_TLS_SSL_PTR, &info) == CURLE_OK && info &&
        info->internals)
        connection->version = SSL_version(static_cast<SSL*>(info->internals));
    return size * count;
}

TEST(UrlSessionTlsFloorTest, AServerOfferingOnlyTls11IsRefusedThoughThePolicyAllowsIt) {
    enginesim::EngineSimulator server(tls11Only());

    // A client without a floor of its own gets through, over TLS 1.1: the process's policy allows it.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    ASSERT_TRUE(easy);
    const std::string url = server.baseUrl() + "/x";
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_CAINFO, server.caFile().c_str());
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &noteProtocol);
    Connection seen{easy.get()};
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &seen);
    const CURLcode plain = curl_easy_perform(easy.get());
    ASSERT_EQ(plain, CURLE_OK) << curl_easy_strerror(plain);
    EXPECT_EQ(seen.version, TLS1_1_VERSION);
    ASSERT_EQ(server.requests().size(), 1u);
    server.clearRequests();

    // The session does not.
    UrlSession::Configuration configuration;
    configuration.additionalCaFile = server.caFile();
    configuration.timeoutIntervalForRequest = 10;
    configuration.connectTimeout = 5;
    UrlSession session(configuration);
    std::promise<UrlSessionResult> done;
    session
        .dataTask(foundation::UrlRequest(url),
                  [&](UrlSessionResult result) { done.set_value(std::move(result)); })
        ->resume();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    const auto result = future.get();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::transport);
    EXPECT_EQ(result.error->curlCode, CURLE_SSL_CONNECT_ERROR) << result.error->localizedDescription;
    EXPECT_FALSE(result.response.has_value());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tarvo::testing

int main(int argc, char** argv) {
    // Before anything starts OpenSSL: TLS 1.0 and up, at the lowest security level (which TLS 1.1's
    // MD5 and SHA-1 signatures need).
    std::string path = (std::filesystem::temp_directory_path() / "tarvo-tls-policy-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return 2;
    const std::string policy =
        "openssl_conf = tarvo_policy\n"
        "[tarvo_policy]\nssl_conf = tarvo_ssl\n"
        "[tarvo_ssl]\nsystem_default = tarvo_system_default\n"
        "[tarvo_system_default]\nMinProtocol = TLSv1\nCipherString = DEFAULT:@SECLEVEL=0\n";
    const bool written = ::write(fd, policy.data(), policy.size()) == static_cast<ssize_t>(policy.size());
    ::close(fd);
    if (!written) {
        std::remove(path.c_str());
        return 2;
    }
    setenv("OPENSSL_CONF", path.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::remove(path.c_str());
    return result;
}
