/*
 * Answers a table's questions about one section from a list of rows, reading the list afresh at
 * each call. Row questions go through one bounds-checked lookup, and the parts found in that row
 * decide the answer: its provider, its cell or its delegate. Header and footer questions are
 * answered from the optional titles and views. The section number is never examined here, so
 * choosing the right section is up to the caller.
 */
#include "tarvo/cardcapture/CardCaptureRowBasedTableViewSection.h"

#include <algorithm>

namespace tarvo {

// Compares addresses, not contents, so an equal but separate object is not found. If the same
// object stands in several rows, the first position is returned.
std::optional<std::size_t> CardCaptureRowBasedTableViewSection::indexOfRow(
    const std::shared_ptr<const void>& object) const {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.object == object; });
    if (it == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(it - rows.begin());
}

// Gives null for a row outside the list, which callers must check. The pointer leads into the
// vector, so it must not be kept across a change to the rows.
const CardCaptureTableRow* CardCaptureRowBasedTableViewSection::row(const ui::IndexPath& indexPath) const {
    if (indexPath.row() < 0 || indexPath.row() >= static_cast<std::ptrdiff_t>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(indexPath.row())];
}

std::ptrdiff_t CardCaptureRowBasedTableViewSection::numberOfRowsInSection(ui::TableView& /*tableView*/,
                                                                          std::ptrdiff_t /*section*/) {
    return static_cast<std::ptrdiff_t>(rows.size());
}

std::shared_ptr<ui::TableViewCell> CardCaptureRowBasedTableViewSection::cellForRowAt(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto* r = row(indexPath);
    if (!r) return nullptr;
    // The provider wins over a ready cell when an object is both. It receives the index path
    // unchanged, so it sees its position in this table, not a path starting at zero.
    if (r->provider) return r->provider->cellForRowAt(tableView, indexPath);
    return r->cell;
}

std::optional<std::string> CardCaptureRowBasedTableViewSection::titleForHeaderInSection(ui::TableView&,
                                                                                        std::ptrdiff_t) {
    return headerTitle;
}

std::optional<std::string> CardCaptureRowBasedTableViewSection::titleForFooterInSection(ui::TableView&,
                                                                                        std::ptrdiff_t) {
    return footerTitle;
}

std::shared_ptr<ui::View> CardCaptureRowBasedTableViewSection::viewForHeaderInSection(ui::TableView&,
                                                                                      std::ptrdiff_t) {
    return headerView;
}

std::shared_ptr<ui::View> CardCaptureRowBasedTableViewSection::viewForFooterInSection(ui::TableView&,
                                                                                      std::ptrdiff_t) {
    return footerView;
}

// The height is read from the view's current bounds, so a header view must have its size before
// the table asks. A title without a view gets the table's header height.
std::optional<double> CardCaptureRowBasedTableViewSection::heightForHeaderInSection(ui::TableView& tableView,
                                                                                    std::ptrdiff_t) {
    return headerView ? headerView->bounds().height() : tableView.sectionHeaderHeight();
}

std::optional<double> CardCaptureRowBasedTableViewSection::heightForFooterInSection(ui::TableView& tableView,
                                                                                    std::ptrdiff_t) {
    return footerView ? footerView->bounds().height() : tableView.sectionFooterHeight();
}

// Tries three sources in order: the row's delegate, the cell, the table. A delegate that returns
// nothing does not end the search. For a cell with bounds 44 high and a content view of 43, the
// answer is 43 + 1 = 44; a cell still at height zero falls through to the table's row height.
std::optional<double> CardCaptureRowBasedTableViewSection::heightForRowAt(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    const auto* r = row(indexPath);
    if (r && r->rowDelegate) {
        if (auto height = r->rowDelegate->heightForRowAt(tableView, indexPath)) return height;
    }
    if (r && r->cell && r->cell->bounds().height() > 0) return r->cell->contentView()->bounds().height() + 1;
    return tableView.rowHeight();
}

void CardCaptureRowBasedTableViewSection::willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                                                          const ui::IndexPath& indexPath) {
    if (const auto* r = row(indexPath); r && r->rowDelegate)
        r->rowDelegate->willDisplayCell(tableView, cell, indexPath);
}

std::optional<ui::IndexPath> CardCaptureRowBasedTableViewSection::willSelectRowAt(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The delegate's answer is returned even when it is empty, which in the platform's convention
    // refuses the selection. Without a delegate the same path goes back and the selection
    // proceeds.
    if (const auto* r = row(indexPath); r && r->rowDelegate)
        return r->rowDelegate->willSelectRowAt(tableView, indexPath);
    return indexPath;
}

// A row with a delegate has to clear its own highlight, as the deselection below is reached only
// by cells without one. A row with neither is left selected.
void CardCaptureRowBasedTableViewSection::didSelectRowAt(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) {
    const auto* r = row(indexPath);
    if (!r) return;
    if (r->rowDelegate) {
        r->rowDelegate->didSelectRowAt(tableView, indexPath);
    } else if (r->cell) {
        tableView.deselectRow(indexPath, false);
    }
}

}  // namespace tarvo
