#pragma once

#include <string_view>

namespace tarvo::ui {

namespace detail {
// Fixed when the library is compiled (TARVO_UI_THREAD_CHECKS), never by the code that includes this.
extern const bool mainThreadChecks;
[[noreturn]] void stopOffTheMainThread(std::string_view what);
bool onTheMainThread();
}  // namespace detail

// Whether this build of the library checks the calls listed below.
inline bool mainThreadChecksEnabled() {
    return detail::mainThreadChecks;
}

// Where the library checks, stops the process when called off the main thread (the thread that pumps
// the main run loop); elsewhere does nothing.
inline void requireMainThread(std::string_view what) {
    if (detail::mainThreadChecks && !detail::onTheMainThread()) detail::stopOffTheMainThread(what);
}

}  // namespace tarvo::ui

// The view tree, its layers and the animation state belong to the main thread. The library's CMake
// option TARVO_UI_THREAD_CHECKS decides whether these are checked; by default (AUTO) they are in Debug,
// sanitizer and ThreadSanitizer builds (`scripts/test --sanitize` and `--tsan`), and not in release
// builds. A checked call made off the main thread stops the process with
// "Fatal error: UI work off the main thread: <name>". The death test in tests/ui/core/MainThreadTest.cpp
// has one row for each.
//   View, the tree: addSubview, insertSubview (both), removeFromSuperview, bringSubviewToFront,
//     sendSubviewToBack, exchangeSubview.
//   View, geometry: setFrame, setBounds, setCenter, setTransform.
//   View, what is drawn: setHidden, setAlpha, setBackgroundColor, setTintColor, setContentMode,
//     setClipsToBounds, setOpaque, setNeedsDisplay.
//   View, layout and constraints: setNeedsLayout, layoutIfNeeded, sizeToFit, setAutoresizingMask,
//     setAutoresizesSubviews, invalidateIntrinsicContentSize, setNeedsUpdateConstraints,
//     updateConstraintsIfNeeded, setTranslatesAutoresizingMaskIntoConstraints, addConstraint,
//     removeConstraint.
//   View, events, accessibility and ownership: addGestureRecognizer, removeGestureRecognizer,
//     becomeFirstResponder, resignFirstResponder, endEditing, setTag, setUserInteractionEnabled,
//     setAccessibilityIdentifier, setAccessibilityLabel, setIsAccessibilityElement, addFrameObserver,
//     removeFrameObserver, setOwningViewController.
//   View, the layout cycle and its process-wide hooks: runLayoutCycle, takePendingLayoutWork,
//     setConstraintSolver, setDisplayHandler.
//   Layer (what `View::layer()` hands out): setBounds, setPosition, setAnchorPoint, setZPosition,
//     setTransform, setFrame, setOpacity, setHidden, setBackgroundColor, setHasImplicitActions,
//     setCornerRadius, setMasksToBounds, setBorderWidth, setBorderColor, setShadowColor,
//     setShadowOpacity, setShadowOffset, setShadowRadius, setShadowPath, addAnimation, removeAnimation,
//     removeAllAnimations.
//   Animations, the process-wide block stack, transactions and the recorder: View::animate (all three),
//     View::transition, View::performWithoutAnimation, Transaction::begin, Transaction::commit,
//     Transaction::setAnimationDuration, Transaction::setDisableActions, Animation::setRecording,
//     Animation::clearRecorded.
// Subclasses' own setters are checked where they ask for a redraw or a new layout.
// Not checked, and why:
//   - an animation's fields, which are plain members: one on a layer is read-only through the layer
//     (`Layer::animation` hands out a const one), so set them before `Layer::addAnimation`. The pointer
//     a caller kept and `Animation::recorded()` (for tests) still reach it unchecked: change a running
//     animation only on the main thread;
//   - readers (getters, `View::areAnimationsEnabled`, `Transaction::isOpen` and the like) change nothing,
//     though they too are meant for the main thread;
//   - destructors: the last reference to a view or layer may be dropped on any thread (a completion
//     that captured it), and stopping there would stop the process wherever that happens. A layer
//     destroyed while it animates ends its animations from that thread, so let the last reference to
//     an animating view go on the main thread.
