#pragma once

namespace tarvo {

// Status of a card-holder field on the card form: a step is shown unless `hidden`, and editable when
// `editable` or `undefined`.
enum class StatusField { hidden, visible, editable, undefined };

// The case's name, as the checkout's logs print it.
constexpr const char* caseName(StatusField status) {
    switch (status) {
        case StatusField::hidden:
            return "hidden";
        case StatusField::visible:
            return "visible";
        case StatusField::editable:
            return "editable";
        case StatusField::undefined:
            break;
    }
    return "undefined";
}

}  // namespace tarvo
