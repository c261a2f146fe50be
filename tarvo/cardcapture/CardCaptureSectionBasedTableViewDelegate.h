#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "tarvo/cardcapture/CardCaptureTableViewSection.h"

namespace tarvo {

// A table's data source and delegate that hands every question to the section object at the question's
// section index; questions a section leaves unanswered get the table's own values.
class CardCaptureSectionBasedTableViewDelegate : public ui::TableViewDataSource,
                                                 public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<CardCaptureTableViewSection>> sections;

    // The section's position; none when it is not one of `sections`.
    std::optional<std::size_t> indexOfSection(
        const std::shared_ptr<CardCaptureTableViewSection>& section) const;

    std::ptrdiff_t numberOfSections(ui::TableView& tableView) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView,
                                                       std::ptrdiff_t section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView& tableView,
                                                       std::ptrdiff_t section) override;

    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> willSelectRowAt(ui::TableView& tableView,
                                                 const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView,
                                                     std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView,
                                                     std::ptrdiff_t section) override;
    // The section's answer, else the table's section-header height.
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    // The section's answer, else the table's section-footer height.
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    // The section's answer, else the table's row height.
    std::optional<double> heightForRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    CardCaptureTableViewSection* section(std::ptrdiff_t index) const;
};

}  // namespace tarvo
