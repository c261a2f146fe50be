// tarvo-engine-sim: the simulated payment and wallet engines as a program, for trying the checkout
// by hand. Listens on 127.0.0.1 until interrupted.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>

#include "tools/engine-sim/EngineSimulator.h"

namespace {

void usage() {
    std::cout << "usage: tarvo-engine-sim [--port N] [--ca-file PATH] [--untrusted] [--quiet]\n"
                 "  --port N        listen on 127.0.0.1:N (default: any free port)\n"
                 "  --ca-file PATH  write the test CA certificate there (default: a temporary file)\n"
                 "  --untrusted     serve a certificate the CA file does not vouch for\n"
                 "  --quiet         do not print one line per request\n";
}

}  // namespace

int main(int argc, char** argv) {
    tarvo::enginesim::EngineSimulator::Options options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            options.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--ca-file" && i + 1 < argc) {
            options.caFilePath = argv[++i];
        } else if (arg == "--untrusted") {
            options.untrustedCertificate = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    // Wait for the signals on this thread only; the network thread must not take them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Declared before the simulator, so it outlives the network thread that may still be printing.
    std::mutex out;
    tarvo::enginesim::EngineSimulator simulator(options);
    if (!quiet) {
        // Method, path and status only: bodies carry card data.
        simulator.setRequestObserver(
            [&out](const tarvo::enginesim::RecordedRequest& request, unsigned status) {
                std::lock_guard lock(out);
                std::cout << request.method << " " << request.target << " -> "
                          << (status ? std::to_string(status) : std::string("(fault)")) << std::endl;
            });
    }
    std::cout << "tarvo-engine-sim listening on " << simulator.baseUrl() << "\n"
              << "payment engine: " << simulator.paymentEngineUrl() << "\n"
              << "wallet engine:  " << simulator.walletEngineUrl() << "\n"
              << "CA file:        " << simulator.caFile() << "\n"
              << "test cards:     approved " << tarvo::enginesim::TestCards::approved << ", declined "
              << tarvo::enginesim::TestCards::declined << ", engine error "
              << tarvo::enginesim::TestCards::engineError << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    std::cout << "tarvo-engine-sim stopping" << std::endl;
    return 0;
}
