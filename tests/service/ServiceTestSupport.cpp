/*
 * Gives the service tests a common setting to run in and valid input to send. One simulator lasts
 * for a whole suite, while the run loop, the recorded requests, the faults, the session and both
 * clients' endpoints are set afresh before each test. A test starts an operation whose completion
 * fills an Outcome, then pumpUntilDone runs the main loop on the test's thread until that has
 * happened. Card fields are encrypted with the key of the simulator passed in.
 */
#include "tests/service/ServiceTestSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"

namespace tarvo::testing {

using enginesim::EngineSimulator;
using nlohmann::json;

enginesim::EngineSimulator* EngineTest::simulator_ = nullptr;

void EngineTest::SetUpTestSuite() {
    if (!simulator_) simulator_ = new EngineSimulator();
}

void EngineTest::TearDownTestSuite() {
    delete simulator_;
    // Fixtures derived from this one share the pointer, and SetUpTestSuite creates a simulator
    // only when it is null, so without this the next suite would use a deleted one.
    simulator_ = nullptr;
}

// Replaces the shared session's whole configuration, so a setting not named here goes back to its
// default. Without the CA file the simulator's certificate is refused.
void EngineTest::configureSession(double timeoutSeconds, double connectSeconds) {
    foundation::UrlSession::Configuration configuration;
    configuration.additionalCaFile = simulator_->caFile();
    configuration.timeoutIntervalForRequest = timeoutSeconds;
    configuration.connectTimeout = connectSeconds;
    foundation::UrlSession::shared().setConfiguration(configuration);
}

void EngineTest::SetUp() {
    auto& loop = foundation::RunLoop::main();
    // The test's thread becomes the main loop's thread, so completions posted there run when the
    // test pumps, on the thread that record() noted.
    loop.adoptCurrentThread();
    loop.reset();
    loop.setClock(nullptr);
    // The simulator outlives the test: requests or faults left from the last one would otherwise
    // be counted or served in this one.
    simulator_->clearRequests();
    simulator_->clearFaults();
    configureSession(10);
    ServiceVADEZ::setEndpoint(simulator_->paymentEngineUrl());
    ServiceVODODUV::setEndpoint(simulator_->walletEngineUrl());
    ServiceVODODUV::setSynchronousDeadline(10);
    ui::Device::current().setIdentifierForVendor(std::string(kVendor));
}

void EngineTest::TearDown() {
    ui::Device::current().clearIdentifierForVendorOverride();
    foundation::RunLoop::main().reset();
}

// An empty list is done at once. Outcome::calls is a plain int read without a lock, so the
// completions must run on the pumping thread.
bool pumpUntilDone(const std::vector<std::shared_ptr<Outcome>>& outcomes, double seconds) {
    const bool done = foundation::RunLoop::main().runUntil(
        [&] {
            for (const auto& outcome : outcomes) {
                if (outcome->calls == 0) return false;
            }
            return true;
        },
        seconds);
    foundation::RunLoop::main().runUntilIdle();  // a second completion would already be queued
    return done;
}

ModelMerchant sampleMerchant(const std::string& identifier) {
    ModelMerchantDataPerson customer;
    customer.firstName = "Ana";
    ModelMerchantData data(ModelMerchantDataOperation("000123", "150.50", {"PEN", "S/"}, "Zapatillas"),
                           ModelMerchantDataPerson("Envio", "", "", "", "", "", "", "", ""),
                           ModelMerchantDataPerson("Factura", "", "", "", "", "", "", "", ""), customer, "");
    return ModelMerchant(
        std::move(data), ModelMerchantSettings("es_PE", identifier, {"VISA"}),
        ModelMerchantFeatures(ModelMerchantFeaturesWallet(kUser), {{"campo1", "valor1"}}, true));
}

json authorisationBody(EngineSimulator& simulator, const std::string& cardNumber) {
    const auto& keys = simulator.engines().keyPair();
    return json{{"operation", {{"number", "000123"}, {"amount", "150.50"}, {"currencyCode", "PEN"}}},
                {"settings", {{"lenguage", "es_PE"}, {"businessService", "ECOMMERCE"}}},
                {"payment",
                 {{"cardNumber", keys.encryptToBase64(cardNumber)},
                  {"expiryDate", keys.encryptToBase64("1230")},
                  {"securityCode", keys.encryptToBase64("123")},
                  {"cardholderInformation", {{"name", "Ana"}, {"lastname", "Quispe"}}}}},
                {"features", {{"reserved", json::array()}, {"planQuota", {{"plan", "1"}, {"quota", "3"}}}}}};
}

std::vector<NamedOperation> asyncOperations(EngineSimulator& simulator) {
    // Each start makes a new client; the pointer is a temporary, so the test keeps no hold on the
    // client while its request runs.
    auto vadez = [] { return ServiceVADEZ::create("9011", "order-signature"); };
    auto vododuv = [] { return ServiceVODODUV::create("9011", "wallet-signature"); };
    const json payment = authorisationBody(simulator, std::string(enginesim::TestCards::approved));
    const auto& keys = simulator.engines().keyPair();
    const std::string number = keys.encryptToBase64("4111111111111111");
    const std::string expiry = keys.encryptToBase64("1230");
    const std::string code = keys.encryptToBase64("123");
    // The lambdas copy the body and ciphertexts, so the list outlives this function and repeated
    // starts send the same bytes. record() runs when an operation starts and notes that thread as
    // the main one.
    return {
        {"order", true, false,
         [=](auto outcome) { vadez()->loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome)); }},
        {"plans", false, false,
         [=](auto outcome) { vadez()->getPlanesCuotas("411111", record<foundation::Data>(outcome)); }},
        {"paymentFields", true, false,
         [=](auto outcome) { vadez()->getPaymentFields("411111", record<ModelPaymentFields>(outcome)); }},
        {"authorize", true, true,
         [=](auto outcome) {
             vadez()->makePaymentAuthorize("pay-signature", payment, record<ModelPayment>(outcome));
         }},
        {"getCards", true, false,
         [=](auto outcome) { vododuv()->getCards(kUser, kVendor, record<ModelCard>(outcome)); }},
        {"save", true, false,
         [=](auto outcome) {
             vododuv()->save("save-signature", kUser, kVendor, number, expiry, code, R"({"name":"Ana"})",
                             record<ModelCard>(outcome));
         }},
        {"delete", true, false,
         [=](auto outcome) {
             vododuv()->deleteCard("delete-signature", kVendor, kUser, "tok_x", record<ModelCard>(outcome));
         }},
    };
}

std::uint16_t closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Port 0 let the kernel choose, and this reads the choice back in network byte order. Port
    // 49152 is stored as bytes C0 00, which a little-endian host reads as 192 until ntohs restores
    // it.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);  // bound but never listening, then released: connecting is refused
    return ntohs(address.sin_port);
}

}  // namespace tarvo::testing
