#pragma once

#include <memory>
#include <vector>

#include "tarvo/platform/ui/NavigationBar.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

// A stack of controllers; the top one's view fills the controller's view under the navigation bar.
// Animated pushes and pops finish after `kTransitionDuration` on the clock, others on the next pass.
class NavigationController : public ViewController {
  public:
    NavigationController() = default;
    explicit NavigationController(std::shared_ptr<ViewController> root) : pendingRoot_(std::move(root)) {}
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root) {
        return make<NavigationController>(std::move(root));
    }
    void didConstruct() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const {
        return stack_.empty() ? nullptr : stack_.back();
    }
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& controller, bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    StatusBarStyle preferredStatusBarStyle() const override;
    std::shared_ptr<ViewController> childForStatusBarStyle() const override { return topViewController(); }

  private:
    bool isOnScreen();
    void installTopView(const std::shared_ptr<ViewController>& controller);
    // The top view's frame: the whole view, or below a shown bar when the controller does not extend
    // its view under the top bar.
    Rect topViewFrame(const ViewController& controller);
    void layoutBar();

    std::shared_ptr<ViewController> pendingRoot_;
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
};

}  // namespace tarvo::ui
