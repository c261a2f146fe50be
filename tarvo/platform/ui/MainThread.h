#pragma once

#include <string_view>

namespace tarvo::ui {

// Stops the process when called off the main thread (the thread that pumps the main run loop).
void requireMainThread(std::string_view what);

}  // namespace tarvo::ui

// The view tree and its layers belong to the main thread. Debug builds (NDEBUG not defined: the
// sanitizer build of `scripts/test --sanitize` is one) stop the process when one of these is called off
// it; release builds check nothing. The death test in tests/ui/core/MainThreadTest.cpp has one row for each.
//   View, the tree: addSubview, insertSubview (both), removeFromSuperview, bringSubviewToFront,
//     sendSubviewToBack, exchangeSubview.
//   View, geometry: setFrame, setBounds, setCenter, setTransform.
//   View, what is drawn: setHidden, setAlpha, setBackgroundColor, setTintColor, setContentMode,
//     setClipsToBounds, setOpaque, setNeedsDisplay.
//   View, layout and constraints: setNeedsLayout, layoutIfNeeded, sizeToFit, setAutoresizingMask,
//     setAutoresizesSubviews, invalidateIntrinsicContentSize, setNeedsUpdateConstraints,
//     updateConstraintsIfNeeded, setTranslatesAutoresizingMaskIntoConstraints, addConstraint,
//     removeConstraint.
//   View, events: addGestureRecognizer, removeGestureRecognizer, becomeFirstResponder,
//     resignFirstResponder, endEditing, setTag, setUserInteractionEnabled.
//   Layer (what `View::layer()` hands out): setBounds, setPosition, setAnchorPoint, setZPosition,
//     setTransform, setFrame, setOpacity, setHidden, setBackgroundColor, setHasImplicitActions,
//     setCornerRadius, setMasksToBounds, setBorderWidth, setBorderColor, setShadowColor,
//     setShadowOpacity, setShadowOffset, setShadowRadius, setShadowPath, addAnimation, removeAnimation,
//     removeAllAnimations.
// Subclasses' own setters are checked where they ask for a redraw or a new layout. Frame observers and
// the process-wide layout and display hooks are not view state and are not checked.
#ifndef NDEBUG
#define TARVO_UI_MAIN_THREAD(what) ::tarvo::ui::requireMainThread(what)
#else
#define TARVO_UI_MAIN_THREAD(what) ((void)0)
#endif
