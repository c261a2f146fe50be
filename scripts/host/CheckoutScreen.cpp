// A host that shows the checkout and draws its screen to a PNG. Usage: host_checkout_screen <png path>.
// Exits 1 when the screen's header arrows have no image: the library's images were not found.
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/Window.h"

int main(int argc, char** argv) {
    using namespace tarvo;
    if (argc != 2) {
        std::cerr << "usage: host_checkout_screen <png path>\n";
        return 2;
    }
    foundation::RunLoop::main().adoptCurrentThread();
    auto window = ui::Window::create(ui::Screen::main().bounds());
    auto navigation = ui::NavigationController::create(ui::make<ui::ViewController>());
    navigation->setNavigationBarHidden(true, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();

    // No delegate: the screen is built and drawn, and no order is asked of any engine.
    auto pay = checkoutStoryboard()->instantiate<PayController>("PayController");
    navigation->pushViewController(pay, false);
    window->layoutIfNeeded();

    int status = 0;
    const std::pair<const char*, std::shared_ptr<ui::Button>> buttons[] = {
        {"back arrow", pay->tabBarArrowLeft()}, {"purchase-detail button", pay->tabBarHistory()}};
    for (const auto& [what, button] : buttons) {
        if (!button) {
            std::cerr << "host_checkout_screen: the checkout has no " << what << "\n";
            status = 1;
        } else if (!button->image(ui::ControlState::normal)) {
            std::cerr << "host_checkout_screen: the " << what << " has no image\n";
            status = 1;
        }
    }
    if (!ui::Renderer::renderPNG(*window, argv[1], 2, ui::Color::whiteColor())) {
        std::cerr << "host_checkout_screen: could not write " << argv[1] << "\n";
        status = 1;
    }
    window->setRootViewController(nullptr);
    window->setHidden(true);
    return status;
}
