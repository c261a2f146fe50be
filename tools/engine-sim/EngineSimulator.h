#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/engine-sim/SimulatedEngines.h"

namespace tarvo::enginesim {

// A way for the simulator to misbehave on purpose, for tests of the clients' failure handling.
struct Fault {
    enum class Kind {
        neverAnswer,      // reads the request and never writes anything
        trickle,          // writes a whole reply one byte at a time, `interval` seconds apart
        resetConnection,  // reads the request and resets the TCP connection
        reply,            // answers `statusCode` with `body` instead of the engine
        notHttp,          // writes bytes that are not HTTP and closes
        partialReply,     // writes the head of a `statusCode` reply for `body`, its length declared (or the
                          // body chunked), then the first `sentBytes` of the body; nothing after them
                          // unless that is the whole body
        rawReply,         // writes `body` as it is: a head of the test's own making and what follows it
    };
    Kind kind = Kind::reply;
    unsigned statusCode = 200;
    std::string body;
    double interval = 0.2;
    std::size_t sentBytes = 0;
    bool chunked = false;
    std::string location;  // a Location field for the head, when not empty

    static Fault neverAnswer() { return make(Kind::neverAnswer); }
    static Fault trickle(double secondsPerByte = 0.2) {
        Fault fault = make(Kind::trickle);
        fault.interval = secondsPerByte;
        return fault;
    }
    static Fault resetConnection() { return make(Kind::resetConnection); }
    static Fault partialReply(unsigned status, std::string body, std::size_t sentBytes,
                              bool chunked = false) {
        Fault fault = make(Kind::partialReply);
        fault.statusCode = status;
        fault.body = std::move(body);
        fault.sentBytes = sentBytes;
        fault.chunked = chunked;
        return fault;
    }
    static Fault notHttp() { return make(Kind::notHttp); }
    // Then reads on, as after any reply: the connection stays open until the client closes it.
    static Fault rawReply(std::string bytes) {
        Fault fault = make(Kind::rawReply);
        fault.body = std::move(bytes);
        return fault;
    }
    static Fault reply(unsigned status, std::string body) {
        Fault fault = make(Kind::reply);
        fault.statusCode = status;
        fault.body = std::move(body);
        return fault;
    }
    // A JSON body fit for every record, with another status.
    static Fault status(unsigned code) {
        return reply(code, code == 204 ? "" : R"({"success":true,"messageCode":"00","message":"OK"})");
    }
    static Fault emptyBody() { return reply(200, ""); }
    static Fault notJson() { return reply(200, "<html><body>Service unavailable</body></html>"); }
    // Valid JSON whose members have the wrong types for every reply record.
    static Fault wrongTypes() { return reply(200, R"({"success":"true","messageCode":0,"message":false})"); }
    // The engine refuses the request: success false with its own code and message.
    static Fault refused(const std::string& code, const std::string& message) {
        return reply(200,
                     nlohmann::json{{"success", false}, {"messageCode", code}, {"message", message}}.dump());
    }

  private:
    static Fault make(Kind kind) {
        Fault fault;
        fault.kind = kind;
        return fault;
    }
};

// Both engines over HTTPS on the loopback interface, on an ephemeral port, with a certificate from a
// certificate authority made at start (its certificate is written to caFile() for the client to trust).
// Every request is recorded. Runs its own network thread; stops and joins it when destroyed.
class EngineSimulator {
  public:
    struct Options {
        std::uint16_t port = 0;  // 0: any free port
        // Serve a certificate from another authority than the one in caFile(): clients must refuse it.
        bool untrustedCertificate = false;
        int rsaBits = 2048;
        // Where to write the CA certificate; a temporary file (removed at the end) when empty.
        std::string caFilePath;
        // Speak TLS 1.1 and nothing newer (at OpenSSL's lowest security level): clients must refuse it.
        bool onlyTls11 = false;
    };

    EngineSimulator();
    explicit EngineSimulator(Options options);
    ~EngineSimulator();
    EngineSimulator(const EngineSimulator&) = delete;
    EngineSimulator& operator=(const EngineSimulator&) = delete;

    std::uint16_t port() const;
    // "https://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() + "/payment-engine-rest" and + "/wallet-engine-rest".
    std::string paymentEngineUrl() const;
    std::string walletEngineUrl() const;
    const std::string& caFile() const;
    const std::string& caCertificatePem() const;

    SimulatedEngines& engines();

    // TCP connections accepted so far (a client that reuses its connection makes few).
    std::size_t acceptedConnections() const;
    // TLS handshakes completed so far, and how many of them resumed an earlier session.
    std::size_t completedHandshakes() const;
    std::size_t resumedSessions() const;

    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    // Waits (in real time) until at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds) const;

    // Misbehave for requests whose path starts with `pathPrefix` ("" for every request).
    void setFault(std::string pathPrefix, Fault fault);
    void clearFaults();

    // Replies to requests whose path starts with `pathPrefix` are decided when the request arrives but
    // kept back until the test releases them, so that replies can reach the client in any order. A
    // fault for the same path wins over holding.
    void holdReplies(std::string pathPrefix);
    // The requests whose replies are held now, oldest first.
    std::vector<RecordedRequest> heldRequests() const;
    // Waits (in real time) until at least `count` replies are held.
    bool waitForHeldReplies(std::size_t count, double timeoutSeconds) const;
    // Sends the held reply at `index` (0: the oldest still held); false when there is none.
    bool releaseHeldReply(std::size_t index);
    // Sends every held reply, oldest first, and holds nothing further.
    void stopHoldingReplies();
    // Told about every reply as it starts being held (on the network thread), with how many are held then,
    // this one included: what a client has in flight on a held path, counted where it arrives. It runs
    // before anyone can see that reply held, under the simulator's lock: it must not call the simulator.
    void setHoldObserver(std::function<void(const RecordedRequest&, std::size_t held)> observer);

    // Requests whose path starts with kBarrierPath + "/<n>/" are neither recorded nor shown to the
    // observer; each is answered (200, empty) only once n of them with the same path wait at the same
    // time. A client that sends n at once, n being its number of transfers at a time, knows when they
    // come back that every transfer it had started before them has ended.
    static constexpr std::string_view kBarrierPath = "/barrier";

    // Told about every request once it has been handled (on the network thread), with the status sent
    // (0 when a fault sent none).
    void setRequestObserver(std::function<void(const RecordedRequest&, unsigned status)> observer);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvo::enginesim
