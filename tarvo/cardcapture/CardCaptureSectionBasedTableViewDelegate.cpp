/*
 * Lets one table be assembled from independent section objects. Each question is routed by its
 * section index through a bounds-checked lookup, and the table view and index path are passed on
 * unchanged. When no section stands at that index, a neutral answer is given instead: no rows, no
 * cell, no title, no view, or the path as it came. Heights differ in that an empty answer from an
 * existing section is also replaced, by the table's own value. The list is read at each call, so
 * the table must be reloaded by whoever changes it.
 */
#include "tarvo/cardcapture/CardCaptureSectionBasedTableViewDelegate.h"

#include <algorithm>

namespace tarvo {

// Matches by pointer, so it finds this very section object; if it is listed twice, the first
// position counts.
std::optional<std::size_t> CardCaptureSectionBasedTableViewDelegate::indexOfSection(
    const std::shared_ptr<CardCaptureTableViewSection>& section) const {
    auto it = std::find(sections.begin(), sections.end(), section);
    if (it == sections.end()) return std::nullopt;
    return static_cast<std::size_t>(it - sections.begin());
}

// Returns a borrowed pointer that the list keeps alive, so use it within the call and do not store
// it. An empty entry in the list yields null just like an index out of range, and callers treat
// both alike.
CardCaptureTableViewSection* CardCaptureSectionBasedTableViewDelegate::section(std::ptrdiff_t index) const {
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(sections.size())) return nullptr;
    return sections[static_cast<std::size_t>(index)].get();
}

std::ptrdiff_t CardCaptureSectionBasedTableViewDelegate::numberOfSections(ui::TableView& /*tableView*/) {
    return static_cast<std::ptrdiff_t>(sections.size());
}

// The parameter is called index here because the name section would hide the lookup method that
// the body calls.
std::ptrdiff_t CardCaptureSectionBasedTableViewDelegate::numberOfRowsInSection(ui::TableView& tableView,
                                                                               std::ptrdiff_t index) {
    auto* s = section(index);
    return s ? s->numberOfRowsInSection(tableView, index) : 0;
}

std::shared_ptr<ui::TableViewCell> CardCaptureSectionBasedTableViewDelegate::cellForRowAt(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto* s = section(indexPath.section);
    // The row in the path is not checked here; that is left to the section, which may itself
    // return no cell.
    return s ? s->cellForRowAt(tableView, indexPath) : nullptr;
}

std::optional<std::string> CardCaptureSectionBasedTableViewDelegate::titleForHeaderInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    auto* s = section(index);
    // An empty title from the section is passed on as it is, with no substitute.
    return s ? s->titleForHeaderInSection(tableView, index) : std::nullopt;
}

std::optional<std::string> CardCaptureSectionBasedTableViewDelegate::titleForFooterInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    auto* s = section(index);
    return s ? s->titleForFooterInSection(tableView, index) : std::nullopt;
}

void CardCaptureSectionBasedTableViewDelegate::willDisplayCell(ui::TableView& tableView,
                                                               ui::TableViewCell& cell,
                                                               const ui::IndexPath& indexPath) {
    if (auto* s = section(indexPath.section)) s->willDisplayCell(tableView, cell, indexPath);
}

std::optional<ui::IndexPath> CardCaptureSectionBasedTableViewDelegate::willSelectRowAt(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto* s = section(indexPath.section);
    // The two kinds of empty differ: a missing section returns the path, so selection goes on,
    // while an empty answer from an existing section is kept and refuses it. Replacing that answer
    // with the path would override the section's refusal.
    return s ? s->willSelectRowAt(tableView, indexPath) : std::optional<ui::IndexPath>(indexPath);
}

void CardCaptureSectionBasedTableViewDelegate::didSelectRowAt(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    if (auto* s = section(indexPath.section)) s->didSelectRowAt(tableView, indexPath);
}

std::shared_ptr<ui::View> CardCaptureSectionBasedTableViewDelegate::viewForHeaderInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    auto* s = section(index);
    return s ? s->viewForHeaderInSection(tableView, index) : nullptr;
}

std::shared_ptr<ui::View> CardCaptureSectionBasedTableViewDelegate::viewForFooterInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    auto* s = section(index);
    return s ? s->viewForFooterInSection(tableView, index) : nullptr;
}

// The height stays empty both when the section is missing and when it gives no answer, so one
// fallback covers both. With a table value of 28, a section answering 40 yields 40 and one
// answering nothing yields 28. An answer of 0 is a real answer and is kept.
std::optional<double> CardCaptureSectionBasedTableViewDelegate::heightForHeaderInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    std::optional<double> height;
    if (auto* s = section(index)) height = s->heightForHeaderInSection(tableView, index);
    return height.value_or(tableView.sectionHeaderHeight());
}

std::optional<double> CardCaptureSectionBasedTableViewDelegate::heightForFooterInSection(
    ui::TableView& tableView, std::ptrdiff_t index) {
    std::optional<double> height;
    if (auto* s = section(index)) height = s->heightForFooterInSection(tableView, index);
    return height.value_or(tableView.sectionFooterHeight());
}

// Same two-step fallback as for headers, so the result is filled in every case.
std::optional<double> CardCaptureSectionBasedTableViewDelegate::heightForRowAt(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    std::optional<double> height;
    if (auto* s = section(indexPath.section)) height = s->heightForRowAt(tableView, indexPath);
    return height.value_or(tableView.rowHeight());
}

}  // namespace tarvo
