#include "tests/support/ui/UiTestScope.h"

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo::testing {

namespace {

void clean() {
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::Animation::clearRecorded();
}

}  // namespace

UiTestScope::UiTestScope() {
    clean();
}

UiTestScope::~UiTestScope() {
    clean();
}

}  // namespace tarvo::testing
