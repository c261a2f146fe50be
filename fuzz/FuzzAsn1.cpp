// The DER reader and the key-header stripping over arbitrary bytes.
#include "fuzz/FuzzSupport.h"
#include "tarvo/rsa/Asn1Parser.h"
#include "tarvo/rsa/TarvoRSA.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::bytes(data, size);
    tarvo::fuzz::expectingOnly([&] { tarvo::Asn1Parser::parse(input); });
    tarvo::fuzz::expectingOnly([&] { tarvo::TarvoRSA::stripKeyHeader(input); });
    return 0;
}
