// The demo host: one whole purchase through the checkout screen against the engine simulator, run in this
// process on the loopback interface. The host pushes the checkout in a phone-sized window; the card is
// typed, plan and instalments picked and the pay button tapped as a user would. After each step the
// screen is written as a PNG. Card data is printed masked.
//
//   tarvo-demo [--screens DIR | --no-screens] [card-number]    (default: the approved test card;
//                                                             screens into build/demo-screens)
//
// The library's files go to build/demo-home/{data,cache}, or to the folders TARVO_HOME and TARVO_CACHE
// name, never to the user's own.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tests/support/folders/OwnFolders.h"
#include "tools/demo/PurchaseDriver.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace {

using namespace tarvo;

// The simulator's card token means nothing to a real engine: kept in the user's data folder, it would
// turn up in the wallet of a real host of that user. So the demo keeps its files apart, unless told where.
folders::OwnFolders demoFolders() {
    const auto own = folders::useOwnFolders(TARVO_DEMO_HOME_DIR);
    if (own.ownData) {
        // Each run starts from an empty store, as the simulator starts with an empty wallet.
        std::error_code ignored;
        std::filesystem::remove_all(own.data, ignored);
    }
    return own;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo;
    demo::PurchaseOptions options;
    options.screensDirectory = TARVO_DEMO_SCREENS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screens" && i + 1 < argc) {
            options.screensDirectory = argv[++i];
        } else if (arg == "--no-screens") {
            options.screensDirectory.clear();  // nothing rendered: for timing the purchase alone
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: tarvo-demo [--screens DIR | --no-screens] [card-number]\n";
            return 0;
        } else {
            options.cardNumber = arg;
        }
    }
    const auto folders = demoFolders();
    auto say = [](const std::string& line) { std::cout << line << std::endl; };
    options.say = [&](const std::string& line) { say("* " + line); };
    const auto sayFolders = [&] {
        say("Library files kept in " + folders.data + " (data) and " + folders.caches + " (caches)");
    };
    try {
        // What the library itself logs is shown indented.
        foundation::setLogSink([](const std::string& line) { std::cout << "    | " << line << std::endl; });
        say("Tarvo Checkout demo: one purchase through the checkout screen against the engine simulator");
        enginesim::EngineSimulator simulator;
        demo::useSimulator(simulator);
        say("Engines at " + simulator.baseUrl() + " (TLS, test CA " + simulator.caFile() + ")");
        say("Card " + foundation::maskedCardNumber(options.cardNumber) +
            ", remember ticked, plan and instalments chosen");

        const auto outcome = demo::runPurchase(options);
        foundation::setLogSink({});
        if (!outcome.completed) say("The purchase stopped: could not " + outcome.failedStep);
        say("Host results: " + std::to_string(outcome.hostResults));
        if (outcome.payment) {
            const auto& p = *outcome.payment;
            say("Host record: success " + std::string(p.success ? "true" : "false") + ", " + p.messageCode +
                " " + p.message +
                (p.payment ? std::string(", payment ") + (p.payment->accepted ? "ACCEPTED" : "DECLINED") +
                                 " (" + p.payment->resultCode + " " + p.payment->resultMessage + ")"
                           : std::string()));
        } else if (outcome.hostResults > 0) {
            say("Host record: none (the engine could not be reached or answered with an error)");
        }
        if (!outcome.screens.empty()) {
            say(std::to_string(outcome.screens.size()) + " screens written to " + options.screensDirectory);
        }
        sayFolders();
        return outcome.completed ? 0 : 1;
    } catch (const std::exception& error) {
        say(std::string("Failure: ") + error.what());
        sayFolders();
    }
    return 1;
}
