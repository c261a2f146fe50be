/*
 * Gives a table cell a single content view, which is made on first request, refitted to the cell's
 * bounds in each layout pass and measured in place of the cell when a fitting size is asked for.
 */
#include "tarvo/platform/ui/TableViewCell.h"

#include "tarvo/platform/ui/LayoutEngine.h"

namespace tarvo::ui {

namespace {
// The platform's cell size before a table places it.
constexpr Rect kInitialFrame{0, 0, 320, 44};
}  // namespace

// A missing identifier is stored as an empty string, so the two cannot be told apart afterwards.
TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : View(kInitialFrame), style_(style), reuseIdentifier_(reuseIdentifier.value_or(std::string())) {}

TableViewCell::TableViewCell(const Rect& frame) : View(frame) {}

void TableViewCell::didConstruct() {
    View::didConstruct();
    contentView();
}

std::shared_ptr<View> TableViewCell::contentView() {
    if (!contentView_) {
        contentView_ = View::create(Rect{{0, 0}, bounds().size});
        contentView_->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        // Below anything a subclass added directly to the cell.
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

Size TableViewCell::systemLayoutSizeFitting(Size target) {
    // Goes through the accessor rather than the field, so there is a content view to measure even
    // if none was made before.
    return LayoutEngine::fittingSize(*contentView(), target);
}

std::shared_ptr<TableViewCell> TableViewCell::instantiate(const Nib& nib) {
    auto cell = std::dynamic_pointer_cast<TableViewCell>(nib.instantiate());
    if (cell) cell->awakeFromNib();
    return cell;
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    if (contentView_) contentView_->setFrame(Rect{{0, 0}, bounds().size});
}

}  // namespace tarvo::ui
