#pragma once

#include "tarvo/platform/ui/TableView.h"

namespace tarvo {

// One section of a table whose questions a CardCaptureSectionBasedTableViewDelegate passes on. A section
// answers what a data source and a delegate answer for its rows; what it leaves at the defaults (no
// title, no view, no height of its own) the delegate answers for it.
class CardCaptureTableViewSection : public ui::TableViewDataSource, public ui::TableViewDelegate {};

}  // namespace tarvo
