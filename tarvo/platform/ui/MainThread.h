#pragma once

#include <string_view>

namespace tarvo::ui {

// Stops the process when called off the main thread (the thread that pumps the main run loop).
void requireMainThread(std::string_view what);

}  // namespace tarvo::ui

// The view tree belongs to the main thread: debug builds check every mutation that changes it.
#ifndef NDEBUG
#define TARVO_UI_MAIN_THREAD(what) ::tarvo::ui::requireMainThread(what)
#else
#define TARVO_UI_MAIN_THREAD(what) ((void)0)
#endif
