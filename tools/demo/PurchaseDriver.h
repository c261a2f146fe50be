#pragma once

// One whole purchase driven through the checkout screen as a user would: the host pushes the checkout in a
// phone-sized key window, the card is typed into the focused field, the arrows, list buttons, list rows,
// the remember radio and the pay button are tapped at window points. Animations and timers run on a manual
// clock the driver advances; the engines' replies are real (loopback TLS to the engine simulator).
// Shared by the demo program, the end-to-end test and the whole-purchase benchmark.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelPayment.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace tarvo::ui {
class View;
class ViewController;
}  // namespace tarvo::ui

namespace tarvo::demo {

struct PurchaseOptions {
    std::string cardNumber = std::string(enginesim::TestCards::approved);
    std::string expiry = "1230";  // typed as digits; the field writes the "/"
    std::string securityCode = "123";
    std::string firstName = "Lucia";
    std::string lastName = "Ramirez Soto";
    std::string documentNumber = "45678912";
    std::string email = "lucia.ramirez@example.pe";
    bool remember = true;
    // The wallet user of the purchase; a user with saved cards starts on the carousel's first card.
    std::string walletUser = "demo-user";
    // Rows of the plan and instalment lists to tap (row 0 of the plan list is its placeholder).
    int planRow = 1;
    int quotaRow = 1;
    // A PNG of the screen after each step goes here; none when empty. Rendering off when empty.
    std::string screensDirectory;
    // Seconds of real time to wait for any one reply.
    double replySeconds = 20;
    // Told each step as it happens (card data masked).
    std::function<void(const std::string&)> say;
};

struct PurchaseOutcome {
    bool completed = false;               // the result view came in
    std::string failedStep;               // the step that could not be done, when not completed
    int hostResults = 0;                  // calls of the host's result
    std::optional<ModelPayment> payment;  // what the host received last
    std::vector<std::string> screens;     // PNGs written, in order
    // The purchase's window with every view in it, and every controller, as they were at the end: all
    // expired once `runPurchase` returns, so purchases do not pile up in a long-lived process.
    std::vector<std::weak_ptr<ui::View>> views;
    std::vector<std::weak_ptr<ui::ViewController>> controllers;
};

// The purchase description the demo host supplies.
ModelMerchant demoMerchant(const std::string& walletUser = "demo-user");

// Points the shared session and both clients at `simulator`, pins a vendor identifier, and makes the
// device a regular phone. Call once before `runPurchase`.
void useSimulator(enginesim::EngineSimulator& simulator);

// Runs one purchase from pushing the checkout to the result view and the host's record. Installs a manual
// clock on the main run loop for its duration. The window is hidden and let go at the end.
PurchaseOutcome runPurchase(const PurchaseOptions& options);

}  // namespace tarvo::demo
