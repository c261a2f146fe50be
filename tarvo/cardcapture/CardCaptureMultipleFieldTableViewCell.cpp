/*
 * Wraps the multiple-field view in a table cell. The content view exists from construction on, so
 * counts, labels and alignment can be set before the cell is ever laid out; it joins the cell's
 * content view at the first layout and follows its bounds from then on.
 */
#include "tarvo/cardcapture/CardCaptureMultipleFieldTableViewCell.h"

namespace tarvo {

CardCaptureMultipleFieldTableViewCell::CardCaptureMultipleFieldTableViewCell(
    ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      content_(CardCaptureMultipleFieldContentView::create()),
      textFieldClass_([] { return ui::TextField::create(); }) {
    // Gives the content view its own copy of the factory, so a later change has to be stored in
    // both places, as setTextFieldClass does.
    content_->textFieldClass = textFieldClass_;
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void CardCaptureMultipleFieldTableViewCell::didConstruct() {
    ui::TableViewCell::didConstruct();
}

void CardCaptureMultipleFieldTableViewCell::setTextFieldClass(CardCaptureTextFieldFactory factory) {
    textFieldClass_ = std::move(factory);
    content_->textFieldClass = textFieldClass_;
    // Make the fields again with the new factory.
    const std::size_t count = content_->numberOfFields();
    // Going through 0 is needed: setNumberOfFields ignores an unchanged count and uses the factory
    // only for new fields. The old fields are dropped with any text in them, so pointers taken
    // from textFields() earlier no longer refer to the row's fields.
    content_->setNumberOfFields(0);
    content_->setNumberOfFields(count);
}

void CardCaptureMultipleFieldTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto host = contentView();
    // The flag makes the installation happen once, however often layout runs.
    if (!contentInstalled_) {
        contentInstalled_ = true;
        host->setAutoresizesSubviews(false);
        host->addSubview(content_);
        content_->setFrame(host->bounds());
        content_->layoutIfNeeded();
    }
    // Runs the inner layout only when the host's bounds have changed, for example after the table
    // is resized.
    if (content_->frame() != host->bounds()) {
        content_->setFrame(host->bounds());
        content_->setNeedsLayout();
        content_->layoutIfNeeded();
    }
}

std::shared_ptr<ui::TableViewCell> CardCaptureMultipleFieldTableViewCell::cellForRowAt(
    ui::TableView& /*tableView*/, const ui::IndexPath&) {
    // Returns this same cell for whatever index path is asked. shared_from_this needs the cell to
    // be owned by a shared_ptr, so make it with create().
    return std::static_pointer_cast<ui::TableViewCell>(shared_from_this());
}

std::ptrdiff_t CardCaptureMultipleFieldTableViewCell::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) {
    return 0;
}

}  // namespace tarvo
