#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureMultipleFieldContentView.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/TableViewCell.h"

namespace tarvo {

// A table row of one to three labelled text fields (a CardCaptureMultipleFieldContentView in its content
// view). It is its own row producer: as a table data source it answers itself.
class CardCaptureMultipleFieldTableViewCell : public ui::TableViewCell, public ui::TableViewDataSource {
  public:
    explicit CardCaptureMultipleFieldTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
        std::optional<std::string> reuseIdentifier = std::nullopt);
    static std::shared_ptr<CardCaptureMultipleFieldTableViewCell> create(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
        std::optional<std::string> reuseIdentifier = std::nullopt) {
        return ui::make<CardCaptureMultipleFieldTableViewCell>(style, std::move(reuseIdentifier));
    }
    void didConstruct() override;

    const std::shared_ptr<CardCaptureMultipleFieldContentView>& content() const { return content_; }

    const CardCaptureTextFieldFactory& textFieldClass() const { return textFieldClass_; }
    // Stores the factory, hands it to the content view and makes the fields again with it.
    void setTextFieldClass(CardCaptureTextFieldFactory factory);

    // Written through to the content view.
    std::size_t numberOfFields() const { return content_->numberOfFields(); }
    void setNumberOfFields(std::size_t count) { content_->setNumberOfFields(count); }
    const std::vector<std::shared_ptr<ui::TextField>>& textFields() const { return content_->textFields; }
    std::vector<std::string>& labels() { return content_->labels; }
    void setLabels(std::vector<std::string> labels) { content_->labels = std::move(labels); }
    double labelWidth() const { return content_->labelWidth; }
    void setLabelWidth(double width) { content_->labelWidth = width; }
    bool hiddenLabels() const { return hiddenLabels_; }
    void setHiddenLabels(bool hidden) {
        hiddenLabels_ = hidden;
        content_->hiddenLabel = hidden;
    }
    ui::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(ui::TextAlignment alignment) {
        textAlignment_ = alignment;
        content_->setTextAlignment(alignment);
    }

    bool textFitsInMultiFieldForLabel(const std::string& label, const std::string& placeholder,
                                      double fieldWidth) const {
        return content_->textFitsInMultiFieldForLabel(label, placeholder, fieldWidth);
    }

    void layoutSubviews() override;

    // As a row that produces itself.
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView& tableView, std::ptrdiff_t section) override;

  private:
    std::shared_ptr<CardCaptureMultipleFieldContentView> content_;
    CardCaptureTextFieldFactory textFieldClass_;
    bool hiddenLabels_ = false;
    ui::TextAlignment textAlignment_ = ui::TextAlignment::natural;
    bool contentInstalled_ = false;
};

}  // namespace tarvo
