#pragma once

namespace tarvo {

// Status of a card-holder field on the card form: a step is shown unless `hidden`, and editable when
// `editable` or `undefined`.
enum class StatusField { hidden, visible, editable, undefined };

}  // namespace tarvo
