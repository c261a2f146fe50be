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
//   Control: addTarget (all three), addAction, removeTarget, sendActions, setEnabled, setSelected,
//     setHighlighted, setContentHorizontalAlignment, setContentVerticalAlignment.
//   ScrollView: setBounds, setContentOffset (both), scrollRectToVisible, setContentSize, setContentInset,
//     setDelegate, beginDrag, dragTo, dragBy, endDrag, panGestureRecognizer, flashScrollIndicators.
//   TextField: setText, setPlaceholder, setFont, setTextColor, setTextAlignment, setBorderStyle,
//     setSecureTextEntry, setRightView, setRightViewMode, setDelegate, setSelectedRange, replace, type,
//     paste, deleteBackward, pressReturn, becomeFirstResponder, resignFirstResponder.
//   Label: setText, setAttributedText, setFont, setTextColor, setTextAlignment, setLineBreakMode,
//     setNumberOfLines, setPreferredMaxLayoutWidth, setEnabled.
//   Button: setTitle, setTitleColor, setImage, setContentEdgeInsets, setTitleEdgeInsets,
//     setImageEdgeInsets.
//   ImageView: setImage, setHighlightedImage, setHighlighted.
//   ActivityIndicator: setStyle, setColor, startAnimating, stopAnimating, setHidesWhenStopped.
//   SegmentedControl: insertSegment (both), removeSegment, removeAllSegments, setTitle, setImage,
//     setEnabled, setSelectedSegmentIndex.
//   TableView: setDataSource, setDelegate, setRowHeight, setSeparatorStyle, setSeparatorColor,
//     setSectionHeaderHeight, setSectionFooterHeight, setBackgroundView, registerCell, registerNib,
//     dequeueReusableCell (both), reloadData, selectRow, deselectRow, scrollToRow, tapRow, setBounds.
//   CollectionView: setCollectionViewLayout, setDataSource, setDelegate, registerCell, registerNib,
//     dequeueReusableCell, reloadData, reloadItems, selectItem, deselectItem, scrollToItem, tapItem.
//   NavigationBar: setItems, pushItem, popItem.
//   TextView: setText, setFont, setTextColor, setTextAlignment, setTextContainerInset.
//   Window: setSafeAreaInsets, setRootViewController, makeKeyAndVisible, makeKey, setHidden,
//     transitionToSize, rotateToInterfaceOrientation, makeFirstResponder, tap, swipe, pan.
// Not checked, and why:
//   - the two cells, TableViewCell and CollectionViewCell: their own calls (setSelected, setHighlighted,
//     prepareForReuse, apply, awakeFromNib) are hooks that cell subclasses override without calling up,
//     so a check there would not hold; what a cell inherits from View is checked;
//   - the hooks a subclass overrides and the library calls from checked calls or from the main run loop:
//     touchesBegan, touchesMoved, touchesEnded, touchesCancelled, Control's beginTracking,
//     continueTracking, endTracking and cancelTracking, layoutSubviews, draw, tintColorDidChange,
//     didConstruct;
//   - public data fields, which are plain members (ScrollView's isPagingEnabled, isScrollEnabled,
//     bounces and the rest, scrollIndicatorInsets; TextField's keyboardType, autocorrectionType,
//     autocapitalizationType, returnKeyType, clearButtonMode; allowsSelection of TableView and
//     CollectionView; NavigationBar's barTintColor, isTranslucent, barStyle; TextView's isEditable,
//     isSelectable): set them on the main thread;
//   - an animation's fields, which are plain members: one on a layer is read-only through the layer
//     (`Layer::animation` hands out a const one), so set them before `Layer::addAnimation`. The pointer
//     a caller kept and `Animation::recorded()` (for tests) still reach it unchecked: change a running
//     animation only on the main thread. A layer's shadow path is read-only through the layer too
//     (`Layer::shadowPath` hands out a const one): give it a new path with setShadowPath;
//   - readers (getters, `View::areAnimationsEnabled`, `Transaction::isOpen`, a table's row and section
//     geometry, a button's titleLabel and imageView, a cell's contentView, and the like) change nothing
//     the caller can see, though they too are meant for the main thread;
//   - destructors: the last reference to a view or layer may be dropped on any thread (a completion
//     that captured it), and stopping there would stop the process wherever that happens. A layer
//     destroyed off the main thread while it animates hands the ending of its animations, and their
//     completions, to the main run loop.
