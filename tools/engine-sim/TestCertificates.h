#pragma once

#include <string>

namespace tarvo::enginesim {

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1 and localhost,
// all as PEM text. Made fresh at every start, valid for a week.
struct TestCertificates {
    std::string caCertificatePem;
    std::string serverCertificatePem;
    std::string serverPrivateKeyPem;

    // A new CA and a server certificate under it.
    static TestCertificates make();
};

}  // namespace tarvo::enginesim
