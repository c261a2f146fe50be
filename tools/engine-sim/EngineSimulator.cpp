/*
 * Runs an HTTPS server on the loopback interface that answers as the payment and wallet engines,
 * and lets a test spoil, slow down or hold back its replies. The constructor makes certificates,
 * writes the CA file for clients, opens the port and starts one network thread. On that thread
 * each connection becomes a Session, which reads a request, chooses how to treat it, replies and
 * reads again. Test threads and the network thread share the Impl, whose mutex guards the logs,
 * faults, holds and observers. On teardown the loop is stopped and its thread joined before
 * anything the handlers use is released.
 */
#include "tools/engine-sim/EngineSimulator.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/folders/OwnFolders.h"
#include "tools/engine-sim/TestCertificates.h"

namespace tarvo::enginesim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// State shared by the public class, the sessions and the exit handler. Sessions keep a plain
// reference to it and must not outlive it. The CA text, file name and port are set before the
// network thread starts; the lists, maps and observers change while it runs and need the mutex.
struct EngineSimulator::Impl {
    explicit Impl(const Options& options) : engines(options.rsaBits) {}
    // Here rather than in the simulator's destructor, so a constructor that fails after writing the
    // file leaves nothing behind either.
    ~Impl() {
        // The flag is set only for a temporary file; one at a path the caller chose stays.
        if (removeCaFile) std::remove(caFile.c_str());
    }

    // Notifies after the lock is released, so a woken waiter can take the mutex at once.
    void record(const RecordedRequest& request) {
        {
            std::lock_guard lock(mutex);
            recorded.push_back(request);
        }
        arrived.notify_all();
    }

    // The first matching prefix in the order they were added wins, not the longest: with "/a" set
    // before "/a/b", a request for "/a/b/c" gets the fault of "/a". The fault is returned as a
    // copy, so clearing the list does not disturb a request in progress.
    std::optional<Fault> faultFor(const std::string& target) {
        std::lock_guard lock(mutex);
        for (const auto& [prefix, fault] : faults) {
            if (target.starts_with(prefix)) return fault;
        }
        return std::nullopt;
    }

    // The observer is copied and then called without the lock, so it may itself call the
    // simulator, for instance to clear the requests. It hears of a request before the reply goes
    // out; the status is 0 for faults that send no answer or only raw text.
    void handled(const RecordedRequest& request, unsigned status) {
        std::function<void(const RecordedRequest&, unsigned)> callback;
        {
            std::lock_guard lock(mutex);
            callback = observer;
        }
        if (callback) callback(request, status);
    }

    bool holds(const std::string& target) {
        std::lock_guard lock(mutex);
        return std::any_of(holdPrefixes.begin(), holdPrefixes.end(),
                           [&](const std::string& prefix) { return target.starts_with(prefix); });
    }

    // A reply already worked out but not yet sent. Its send function owns the session, which keeps
    // the connection open for as long as the reply is held.
    struct HeldReply {
        RecordedRequest request;
        unsigned status = 0;
        std::function<void()> send;  // runs on the network thread
    };

    // The count given to the observer includes this reply, so the first one held reports 1. That
    // observer runs with the mutex held and must not call methods that lock it, as std::mutex
    // cannot be taken twice by one thread.
    void hold(HeldReply reply) {
        {
            std::lock_guard lock(mutex);
            held.push_back(std::move(reply));
            // Under the lock, so that whoever sees this reply held sees it after the observer did.
            if (holdObserver) holdObserver(held.back().request, held.size());
        }
        arrived.notify_all();
    }

    // Runs on the thread that lets the reply go, and so does the observer's call. The sending is
    // posted, because a session's stream belongs to the network thread.
    void release(HeldReply reply) {
        handled(reply.request, reply.status);
        asio::post(io, std::move(reply.send));
    }

    // Keeps the reply to a barrier request until as many requests to its path as it names wait.
    void barrier(const std::string& target, std::function<void()> send) {
        // The 1 skips the slash after the barrier path, leaving the width and whatever follows it,
        // such as "3/abc".
        const std::string_view rest =
            std::string_view(target).substr(EngineSimulator::kBarrierPath.size() + 1);
        // Takes the digits up to the next slash, or the whole rest if there is none: "3/abc" gives
        // 3. Text that does not start with a number gives 0, and such a request passes at once.
        const std::size_t width =
            std::strtoul(std::string(rest.substr(0, rest.find('/'))).c_str(), nullptr, 10);
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex);
            // The key is the whole target, so requests ending in "2/a" and "2/b" wait for partners
            // separately.
            auto& waiting = barriers[target];
            waiting.push_back(std::move(send));
            if (waiting.size() < width) return;
            // The group is taken out and its entry erased under the same lock. With a width of 3
            // the third arrival frees all three replies, and a fourth request starts a new group.
            ready.swap(waiting);
            barriers.erase(target);
        }
        for (auto& reply : ready) asio::post(io, std::move(reply));
    }

    // Defined further down, as it creates Sessions and needs their full type.
    void accept();

    SimulatedEngines engines;
    mutable std::mutex mutex;
    // Serves both waits, for requests and for held replies. Hence each change wakes all waiters,
    // and each checks its own count.
    mutable std::condition_variable arrived;
    std::vector<RecordedRequest> recorded;
    // A vector, because the order of insertion decides which of two matching prefixes applies.
    std::vector<std::pair<std::string, Fault>> faults;
    std::function<void(const RecordedRequest&, unsigned)> observer;
    std::function<void(const RecordedRequest&, std::size_t)> holdObserver;
    std::vector<std::string> holdPrefixes;
    std::vector<HeldReply> held;  // cleared before the io_context goes: they own sessions
    std::map<std::string, std::vector<std::function<void()>>> barriers;  // the same
    std::string caFile;
    bool removeCaFile = false;
    std::string caPem;
    std::uint16_t port = 0;
    // The three counters are atomic because the network thread raises them while other threads
    // read them without the mutex.
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> handshakes{0};
    std::atomic<std::size_t> resumed{0};

    // Declared in this order so that connections (owned by pending handlers) go with the io_context,
    // before the TLS context they use.
    ssl::context tls{ssl::context::tls_server};
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
};

namespace {

// One TLS connection, which takes its requests one at a time. No list owns it: each pending
// handler or held reply carries a shared pointer, and the session ends with the last of them.
class Session : public std::enable_shared_from_this<Session> {
  public:
    // The timer takes its executor from the stream, so stream_ has to stay declared before timer_.
    Session(tcp::socket socket, ssl::context& tls, EngineSimulator::Impl& server)
        : stream_(std::move(socket), tls), timer_(stream_.get_executor()), server_(server) {}

    // The time limit ends a handshake the client does not finish. The object must already belong
    // to a shared_ptr, since shared_from_this() throws otherwise.
    void run() {
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
        stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            // Nothing else holds the session at this point, so returning drops it. Such a
            // connection counts as accepted but not as a completed handshake.
            if (ec) return;
            ++self->server_.handshakes;
            if (SSL_session_reused(self->stream_.native_handle())) ++self->server_.resumed;
            self->read();
        });
    }

  private:
    void read() {
        // An idle keep-alive connection may stay open as long as the client likes.
        beast::get_lowest_layer(stream_).expires_never();
        // A parser handles one message, so each request gets a new one. The buffer is kept,
        // because it may already hold the first bytes of the next request.
        parser_.emplace();
        // That is 4,194,304 bytes; a longer body makes the read fail, which closes the connection.
        parser_->body_limit(4 * 1024 * 1024);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec) return self->close();
                             self->onRequest();
                         });
    }

    // Chooses in a fixed order: barrier, fault, hold, plain answer. A fault therefore beats a hold
    // on the same path, and barrier requests leave before they are recorded, so they do not count
    // for waitForRequests().
    void onRequest() {
        auto& message = parser_->get();
        RecordedRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        for (const auto& field : message) {
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request.body = message.body();
        // Set before any reply is built, because serialise() writes it into the headers and send()
        // uses it to decide whether to go on reading.
        keepAlive_ = message.keep_alive();
        if (request.target.starts_with(std::string(EngineSimulator::kBarrierPath) + "/")) {
            auto bytes = std::make_shared<std::string>(serialise(200, "", "text/plain"));
            return server_.barrier(request.target,
                                   [self = shared_from_this(), bytes] { self->send(*bytes); });
        }
        server_.record(request);

        const auto fault = server_.faultFor(request.target);
        if (!fault && server_.holds(request.target)) {
            // The engine handles the request now, so its state changes on arrival and only the
            // answer waits. The request observer is not told here; release() does that when the
            // reply goes.
            const EngineReply reply = handle(request);
            auto bytes =
                std::make_shared<std::string>(serialise(reply.status, reply.body, reply.contentType));
            server_.hold({request, reply.status, [self = shared_from_this(), bytes] { self->send(*bytes); }});
            return;
        }
        if (!fault) {
            const EngineReply reply = handle(request);
            server_.handled(request, reply.status);
            return send(serialise(reply.status, reply.body, reply.contentType));
        }
        switch (fault->kind) {
            case Fault::Kind::neverAnswer:
                server_.handled(request, 0);
                return read();  // notices when the client gives up and closes
            case Fault::Kind::resetConnection: {
                server_.handled(request, 0);
                beast::error_code ec;
                auto& socket = beast::get_lowest_layer(stream_).socket();
                // Lingering with a zero timeout makes close() drop the connection with a reset
                // instead of ending it in order.
                socket.set_option(asio::socket_base::linger(true, 0), ec);
                socket.close(ec);
                return;
            }
            case Fault::Kind::notHttp:
                server_.handled(request, 0);
                // Makes send() close the connection after this text, whatever the client asked
                // for.
                keepAlive_ = false;
                return send("THIS IS NOT HTTP\r\n\r\n");
            case Fault::Kind::trickle: {
                // The engine's real reply is worked out first and only its pace changes. sent_ is
                // set back to 0 in case an earlier reply on this connection also trickled.
                const EngineReply reply = handle(request);
                server_.handled(request, reply.status);
                outgoing_ = serialise(reply.status, reply.body, reply.contentType);
                interval_ = fault->interval;
                sent_ = 0;
                return trickle();
            }
            case Fault::Kind::reply:
                // The engines are not asked here, so the request leaves their state as it was.
                server_.handled(request, fault->statusCode);
                return send(serialise(fault->statusCode, fault->body, "application/json"));
            case Fault::Kind::partialReply:
                server_.handled(request, fault->statusCode);
                // Then back to reading: the connection stays open until the client gives up on the rest.
                return send(partialReply(*fault));
            case Fault::Kind::rawReply:
                server_.handled(request, 0);
                return send(fault->body);
        }
    }

    // Announces the whole body but sends only its start: for a body of 100 bytes and sentBytes of
    // 40, Content-Length says 100 and 40 bytes follow. A sentBytes beyond the body is cut to the
    // body's size.
    static std::string partialReply(const Fault& fault) {
        std::ostringstream out;
        out << "HTTP/1.1 " << fault.statusCode << " Partial\r\nServer: tarvo-engine-sim\r\n";
        if (!fault.location.empty()) out << "Location: " << fault.location << "\r\n";
        const std::size_t sent = std::min(fault.sentBytes, fault.body.size());
        const std::string_view part(fault.body.data(), sent);
        if (fault.chunked) {
            out << "Transfer-Encoding: chunked\r\n\r\n";
            // Chunk sizes are written in hexadecimal, so 40 bytes are announced as 28. Nothing is
            // written for 0 bytes, because a chunk of size 0 would end the body.
            if (sent > 0) out << std::hex << sent << std::dec << "\r\n" << part << "\r\n";
            // The closing chunk goes out only when the body is complete; otherwise the client is
            // left waiting for more.
            if (sent == fault.body.size()) out << "0\r\n\r\n";
        } else {
            out << "Content-Length: " << fault.body.size() << "\r\n\r\n" << part;
        }
        return out.str();
    }

    // An engine that throws answers 500: an exception must not escape to the network thread, whose
    // io_context would end (and the process with it).
    EngineReply handle(const RecordedRequest& request) {
        try {
            return server_.engines.handle(request);
        } catch (const std::exception&) {
            return EngineReply{500, R"({"success":false,"messageCode":"E500","message":"Error interno"})"};
        }
    }

    // Turns a reply into one string, so that it can be stored while held or sent byte by byte. The
    // 11 stands for HTTP/1.1.
    std::string serialise(unsigned status, const std::string& body, const std::string& contentType) {
        http::response<http::string_body> response{static_cast<http::status>(status), 11};
        response.set(http::field::server, "tarvo-engine-sim");
        if (!body.empty()) response.set(http::field::content_type, contentType);
        response.keep_alive(keepAlive_);
        response.body() = body;
        // Works out Content-Length from the body, so it has to follow the line that sets it.
        response.prepare_payload();
        std::ostringstream out;
        out << response;
        return out.str();
    }

    // The bytes move into a member because async_write needs them in place until its handler runs.
    // There is one such member, so a reply must be finished before the next is sent.
    void send(std::string bytes) {
        outgoing_ = std::move(bytes);
        asio::async_write(stream_, asio::buffer(outgoing_),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec || !self->keepAlive_) return self->close();
                              self->read();
                          });
    }

    // Sends one byte, waits for the interval and calls itself again until all are out. With an
    // interval of 0.2 seconds, a reply of 200 bytes takes at least 40 seconds.
    void trickle() {
        if (sent_ >= outgoing_.size()) {
            if (!keepAlive_) return close();
            return read();
        }
        asio::async_write(stream_, asio::buffer(outgoing_.data() + sent_, 1),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->close();
                              ++self->sent_;
                              // The interval is a fraction of a second in a double, and the
                              // timer's clock counts in whole ticks, so it must be converted
                              // explicitly.
                              self->timer_.expires_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::duration<double>(self->interval_)));
                              self->timer_.async_wait([self](beast::error_code waitError) {
                                  if (!waitError) self->trickle();
                              });
                          });
    }

    // Errors are collected and dropped, since the client may have closed its side already.
    void close() {
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(stream_).socket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }

    beast::ssl_stream<beast::tcp_stream> stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    asio::steady_timer timer_;
    EngineSimulator::Impl& server_;
    std::string outgoing_;
    size_t sent_ = 0;
    double interval_ = 0.2;
    bool keepAlive_ = true;
};

// Returns the path written and reports through temporary whether the simulator must remove it. An
// empty path asks for a temporary file; a given one is overwritten and left to the caller.
std::string writeCaFile(const std::string& path, const std::string& pem, bool& temporary) {
    temporary = path.empty();
    if (!temporary) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << pem;
        if (!out) throw std::runtime_error("engine simulator: cannot write the CA file " + path);
        return path;
    }
    // Written through the descriptor mkstemps opened (mode 0600, a name no one could guess), never
    // reopened by name. The process's mark in the name lets a later simulator remove the file when this
    // process is killed before it can.
    const auto folder = std::filesystem::temp_directory_path();
    folders::removeLeftovers(folder.string());
    std::string pattern =
        (folder / ("tarvo-engine-sim-ca-" + folders::processMark() + "-XXXXXX.pem")).string();
    // The 4 is the length of ".pem", the ending mkstemps keeps while it replaces the six X's. It
    // writes the new name into pattern, which is from then on the file's real path.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) throw std::runtime_error("engine simulator: cannot create the CA file");
    std::size_t done = 0;
    // write() may take fewer bytes than offered, so each round goes on from done. An interrupted
    // call is tried again; any other error ends the loop and shows below as a shortfall.
    while (done < pem.size()) {
        const ssize_t n = ::write(fd, pem.data() + done, pem.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Closed before the test, so the descriptor is released on both paths. A failed close counts
    // as a failed write, because some errors are reported only then.
    const bool closed = ::close(fd) == 0;
    if (done < pem.size() || !closed) {
        std::remove(pattern.c_str());
        throw std::runtime_error("engine simulator: cannot write the CA file " + pattern);
    }
    return pattern;
}

}  // namespace

// Takes one connection and then arms itself for the next. An error other than an abort costs only
// that connection, and the server keeps listening.
void EngineSimulator::Impl::accept() {
    acceptor.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            ++connections;
            beast::error_code ignored;
            // Turns off the delay that gathers small writes, so trickled bytes leave one by one.
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(std::move(socket), tls, *this)->run();
        }
        accept();
    });
}

EngineSimulator::EngineSimulator() : EngineSimulator(Options{}) {}

namespace {

// Simulators still serving when the process exits (a test's shared one is never destroyed): their
// threads are stopped by an exit handler registered after OpenSSL's own, so it runs first and no
// connection is still being torn down while OpenSSL frees its locks.
std::mutex& runningMutex() {
    // Allocated and not freed, as is the list below, so both still exist when the exit handler
    // runs, whatever the order in which statics are destroyed.
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::vector<EngineSimulator::Impl*>& running() {
    static auto* list = new std::vector<EngineSimulator::Impl*>();
    return *list;
}
// Takes the list over under the lock and then works without it, so the lock is not held while
// waiting for threads to end.
void stopRunningSimulators() {
    std::vector<EngineSimulator::Impl*> list;
    {
        std::lock_guard lock(runningMutex());
        list.swap(running());
    }
    for (auto* impl : list) {
        impl->io.stop();
        if (impl->thread.joinable()) impl->thread.join();
        // Such a simulator is never destroyed: its temporary CA file goes now.
        if (impl->removeCaFile) std::remove(impl->caFile.c_str());
        // Keeps a destructor that might still run from removing the same name a second time.
        impl->removeCaFile = false;
    }
}

}  // namespace

EngineSimulator::EngineSimulator(Options options) : impl_(std::make_unique<Impl>(options)) {
    const TestCertificates trusted = TestCertificates::make();
    // In the untrusted case the server's certificate comes from a second CA, while clients get the
    // file of the first, so a client that verifies refuses the connection.
    const TestCertificates served = options.untrustedCertificate ? TestCertificates::make() : trusted;
    impl_->caPem = trusted.caCertificatePem;
    impl_->caFile = writeCaFile(options.caFilePath, trusted.caCertificatePem, impl_->removeCaFile);

    auto& tls = impl_->tls;
    if (options.onlyTls11) {
        // TLS 1.1 signs with MD5 and SHA-1, which OpenSSL allows only at security level 0.
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        SSL_CTX* context = tls.native_handle();
        SSL_CTX_set_security_level(context, 0);
        // Equal lower and upper limits leave TLS 1.1 as the one version on offer.
        SSL_CTX_set_min_proto_version(context, TLS1_1_VERSION);
        SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
        SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    } else {
        // With the older versions excluded, TLS 1.2 and newer remain.
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    }
    tls.use_certificate_chain(asio::buffer(served.serverCertificatePem));
    tls.use_private_key(asio::buffer(served.serverPrivateKeyPem), ssl::context::pem);

    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options.port);
    impl_->acceptor.open(endpoint.protocol());
    // Lets a fixed port be bound again while connections of an earlier simulator are still in
    // their closing wait.
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
    // Read back from the socket, because a requested port of 0 makes the system pick a free one.
    impl_->port = impl_->acceptor.local_endpoint().port();
    // Has to come before the thread starts: run() returns at once when the loop has nothing
    // pending.
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
    // The static gives one registration per process, however many simulators are made. Exit
    // handlers run in reverse order of registration, which is why this follows the TLS setup.
    static const bool registered = std::atexit(stopRunningSimulators) == 0;
    (void)registered;
    std::lock_guard lock(runningMutex());
    running().push_back(impl_.get());
}

// Leaves the list first, so the exit handler cannot reach an Impl that is being destroyed.
EngineSimulator::~EngineSimulator() {
    {
        std::lock_guard lock(runningMutex());
        auto& list = running();
        list.erase(std::remove(list.begin(), list.end(), impl_.get()), list.end());
    }
    // Stop the loop first and join its thread; only then is the acceptor ours to close.
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // These replies own sessions whose streams belong to the io_context. Members are destroyed in
    // reverse order of declaration, so without this they would outlast it.
    impl_->held.clear();
    impl_->barriers.clear();
    beast::error_code ec;
    impl_->acceptor.close(ec);
}

std::uint16_t EngineSimulator::port() const {
    return impl_->port;
}

std::string EngineSimulator::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(impl_->port);
}

std::string EngineSimulator::paymentEngineUrl() const {
    return baseUrl() + std::string(SimulatedEngines::kPaymentEnginePath);
}

std::string EngineSimulator::walletEngineUrl() const {
    return baseUrl() + std::string(SimulatedEngines::kWalletEnginePath);
}

// The reference is valid only as long as the simulator lives.
const std::string& EngineSimulator::caFile() const {
    return impl_->caFile;
}

const std::string& EngineSimulator::caCertificatePem() const {
    return impl_->caPem;
}

SimulatedEngines& EngineSimulator::engines() {
    return impl_->engines;
}

// Includes connections whose handshake failed or is still under way, so it can exceed
// completedHandshakes().
std::size_t EngineSimulator::acceptedConnections() const {
    return impl_->connections.load();
}

std::size_t EngineSimulator::completedHandshakes() const {
    return impl_->handshakes.load();
}

std::size_t EngineSimulator::resumedSessions() const {
    return impl_->resumed.load();
}

// Returns a copy, as the network thread may add to the list while the caller reads.
std::vector<RecordedRequest> EngineSimulator::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

void EngineSimulator::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

// The count is the total since the last clearRequests(), not new arrivals: with 2 recorded,
// waiting for 2 returns at once. False means the time ran out first.
bool EngineSimulator::waitForRequests(std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->arrived.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return impl_->recorded.size() >= count; });
}

// A prefix already present gets its new fault in place and keeps its rank in the search; a new one
// goes last, behind those that may already match the same paths.
void EngineSimulator::setFault(std::string pathPrefix, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    for (auto& entry : impl_->faults) {
        if (entry.first == pathPrefix) {
            entry.second = std::move(fault);
            return;
        }
    }
    impl_->faults.emplace_back(std::move(pathPrefix), std::move(fault));
}

void EngineSimulator::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

// Applies to requests that arrive from now on. Prefixes add up until stopHoldingReplies() clears
// them all.
void EngineSimulator::holdReplies(std::string pathPrefix) {
    std::lock_guard lock(impl_->mutex);
    impl_->holdPrefixes.push_back(std::move(pathPrefix));
}

// Listed in order of arrival; a position here is the index releaseHeldReply() takes, until the
// list next changes.
std::vector<RecordedRequest> EngineSimulator::heldRequests() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& reply : impl_->held) out.push_back(reply.request);
    return out;
}

bool EngineSimulator::waitForHeldReplies(std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->arrived.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return impl_->held.size() >= count; });
}

// The reply leaves the list under the lock but is released after it, because the observer's call
// takes the same mutex. Later replies move up: after index 0 is released, the former 1 is the new
// 0. An index past the end returns false.
bool EngineSimulator::releaseHeldReply(std::size_t index) {
    Impl::HeldReply reply;
    {
        std::lock_guard lock(impl_->mutex);
        if (index >= impl_->held.size()) return false;
        reply = std::move(impl_->held[index]);
        impl_->held.erase(impl_->held.begin() + static_cast<std::ptrdiff_t>(index));
    }
    impl_->release(std::move(reply));
    return true;
}

// Clears the prefixes and takes the replies held at that moment, then releases them in order of
// arrival without the lock.
void EngineSimulator::stopHoldingReplies() {
    std::vector<Impl::HeldReply> replies;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->holdPrefixes.clear();
        replies.swap(impl_->held);
    }
    for (auto& reply : replies) impl_->release(std::move(reply));
}

// The function is called with the mutex held, so it must not call back into methods here that
// lock.
void EngineSimulator::setHoldObserver(std::function<void(const RecordedRequest&, std::size_t)> observer) {
    std::lock_guard lock(impl_->mutex);
    impl_->holdObserver = std::move(observer);
}

// An empty function turns the reports off. A call already under way uses its own copy, so the
// former observer may still be running when this returns.
void EngineSimulator::setRequestObserver(std::function<void(const RecordedRequest&, unsigned)> observer) {
    std::lock_guard lock(impl_->mutex);
    impl_->observer = std::move(observer);
}

}  // namespace tarvo::enginesim
