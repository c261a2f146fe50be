#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo::ui {

class NavigationController;
class NavigationItem;
class Storyboard;
class View;
class Window;
enum class InterfaceOrientation;

enum class ModalPresentationStyle {
    automatic = -2,
    none = -1,
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
};

// Edges of a rectangle, as a mask.
enum class RectEdge : unsigned { none = 0, top = 1, left = 2, bottom = 4, right = 8, all = 15 };

enum class StatusBarStyle { defaultStyle = 0, lightContent = 1, darkContent = 3 };

// Handed to `viewWillTransition`: blocks to run alongside the size change and after it.
class TransitionCoordinator {
  public:
    using Block = std::function<void(TransitionCoordinator&)>;
    TransitionCoordinator(Size targetSize, double duration) : targetSize_(targetSize), duration_(duration) {}

    bool animate(Block alongside, Block completion);
    Size targetSize() const { return targetSize_; }
    double transitionDuration() const { return duration_; }
    bool isAnimated() const { return duration_ > 0; }

    // Run by whoever drives the transition.
    void runAlongside();
    void runCompletions();

  private:
    Size targetSize_;
    double duration_;
    std::vector<Block> alongside_;
    std::vector<Block> completions_;
};

// Manages one screenful of views: lazy loading, appearance callbacks, child containment and
// presentation. Build with `ui::make<Subclass>(...)`.
class ViewController : public std::enable_shared_from_this<ViewController> {
  public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    static std::shared_ptr<ViewController> create() { return make<ViewController>(); }
    virtual void didConstruct() {}

    // ---- The view: loaded on first use (`loadView`, then `viewDidLoad`).
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    // Installs a view (normally from `loadView`, or a factory that builds the scene).
    void setView(std::shared_ptr<View> view);
    // Builds a plain view the size of the main screen; override to build another.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    std::optional<std::string> title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::optional<std::string> title);

    // ---- Containment. A parent owns its children; the child's parent is weak.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // Sends the child `willMove(this)` first; the caller adds its view and sends `didMove(this)`.
    void addChild(std::shared_ptr<ViewController> child);
    // Sends `didMove(nullptr)` at the end; the caller sends `willMove(nullptr)` and removes the view.
    void removeFromParent();
    virtual void willMove(const std::shared_ptr<ViewController>& /*parent*/) {}
    virtual void didMove(const std::shared_ptr<ViewController>& /*parent*/) {}

    // When false, nothing is forwarded to children: the controller calls begin/end itself.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // Calls `viewWillAppear`/`viewWillDisappear` once per call, no de-duplication; then forwards to
    // children automatically when allowed.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    // Calls the matching did-callback of the last begin, once per call.
    void endAppearanceTransition();
    // Whether the last appearance callback was an appear (will or did).
    bool isAppearing() const { return appearing_; }

    // ---- Navigation
    // The edges along which the view lies under its navigation controller's bars; without the top edge
    // the view starts below a shown navigation bar.
    RectEdge edgesForExtendedLayout = RectEdge::all;
    // Kept for the callers that set it; scroll-view insets are not adjusted here.
    bool automaticallyAdjustsScrollViewInsets = true;
    // The nearest navigation controller among this controller and its ancestors (not itself).
    std::shared_ptr<NavigationController> navigationController() const;
    NavigationItem& navigationItem();
    std::shared_ptr<NavigationItem> navigationItemPtr();

    // ---- Presentation. Order: will-appear, the view joins the window, a layout pass, then (after the
    // animation, through the clock) did-appear and `completion`.
    void present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this controller (or its context) presents, or this controller when it was presented.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    // The controller that presented this one or one of its ancestors.
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // Seconds an animated present, dismiss, push or pop takes.
    static constexpr double kTransitionDuration = 0.3;

    // ---- Status bar
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual std::shared_ptr<ViewController> childForStatusBarStyle() const { return nullptr; }
    // Asks the application to read the style again.
    void setNeedsStatusBarAppearanceUpdate();

    // ---- Size transitions: the default forwards to the children.
    virtual void viewWillTransition(Size size, TransitionCoordinator& coordinator);

    // ---- Rotation. A rotation (`Window::rotateToInterfaceOrientation`) calls `willRotate...` before
    // the window changes size and `didRotate...` once the size change is over; the defaults forward to
    // the children, so an override calls them too.
    virtual bool shouldAutorotate() const { return true; }
    // A mask of `1 << orientation` bits; every orientation but upside down, as on a phone.
    virtual std::uint32_t supportedInterfaceOrientations() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation);

    // The storyboard this controller was instantiated from.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    void setStoryboard(std::shared_ptr<Storyboard> storyboard) { storyboard_ = std::move(storyboard); }

  private:
    friend class Window;
    friend class NavigationController;
    std::shared_ptr<ViewController> presentationContext();
    std::shared_ptr<Window> hostWindow();

    std::shared_ptr<View> view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<Storyboard> storyboard_;
    std::optional<std::string> title_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool appearing_ = false;
    std::optional<bool> lastTransition_;
    std::vector<std::weak_ptr<ViewController>> forwarded_;
    bool lastAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loading_ = false;
};

}  // namespace tarvo::ui
