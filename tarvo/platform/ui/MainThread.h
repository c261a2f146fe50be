#pragma once

#include <string_view>

namespace tarvo::ui {

// Stops the process when called off the main thread (the thread that pumps the main run loop).
void requireMainThread(std::string_view what);

}  // namespace tarvo::ui

// The view tree belongs to the main thread. Debug builds check every public mutator of View: the tree
// (adding, inserting, removing, reordering subviews), geometry (frame, bounds, center, transform),
// what is drawn (alpha, hidden, colours, content mode, clipping, opacity, setNeedsDisplay), layout and
// constraints, gestures, the first responder, tag and interaction flags. Subclasses' own setters are
// checked where they ask for a redraw or a new layout. Frame observers and the process-wide layout and
// display hooks are not view state and are not checked.
#ifndef NDEBUG
#define TARVO_UI_MAIN_THREAD(what) ::tarvo::ui::requireMainThread(what)
#else
#define TARVO_UI_MAIN_THREAD(what) ((void)0)
#endif
