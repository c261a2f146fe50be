#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureTableRow.h"
#include "tarvo/cardcapture/CardCaptureTableViewSection.h"

namespace tarvo {

// A section made of a list of ready rows, with optional header and footer titles and views.
class CardCaptureRowBasedTableViewSection : public CardCaptureTableViewSection {
  public:
    std::vector<CardCaptureTableRow> rows;
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::View> footerView;

    // The row's position; none when no row holds that object.
    std::optional<std::size_t> indexOfRow(const std::shared_ptr<const void>& object) const;

    std::ptrdiff_t numberOfRowsInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    // A producing row is asked, a cell row is its cell, any other row gives none.
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView,
                                                       std::ptrdiff_t section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView& tableView,
                                                       std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView,
                                                     std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView,
                                                     std::ptrdiff_t section) override;
    // The header (footer) view's height when there is one, else the table's.
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    // The row's own answer; a cell of some height gives its content view's height plus 1 (the separator);
    // else the table's row height.
    std::optional<double> heightForRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> willSelectRowAt(ui::TableView& tableView,
                                                 const ui::IndexPath& indexPath) override;
    // Passed to a row that answers it; a plain cell row is deselected at once.
    void didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    const CardCaptureTableRow* row(const ui::IndexPath& indexPath) const;
};

}  // namespace tarvo
