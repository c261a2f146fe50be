#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo {

// Makes the text fields of a multiple-field row (the platform's "class" of the fields).
using CardCaptureTextFieldFactory = std::function<std::shared_ptr<ui::TextField>()>;

// One to three labelled text fields side by side, each in an equal share of the width, with thin
// dividers between the shares. Transparent; it places its subviews itself.
class CardCaptureMultipleFieldContentView : public ui::View {
  public:
    // One stroke of a divider, as `draw` makes it.
    struct DividerStroke {
        ui::BezierPath path;
        ui::Color color;
    };

    CardCaptureMultipleFieldContentView();
    static std::shared_ptr<CardCaptureMultipleFieldContentView> create() {
        return ui::make<CardCaptureMultipleFieldContentView>();
    }

    // Labels are not shown and take no room.
    bool hiddenLabel = false;
    std::size_t numberOfFields() const { return numberOfFields_; }
    // Adds fields (and label views) up to `count` or drops the last ones; nothing when unchanged. The
    // views go back into the view at the next layout.
    void setNumberOfFields(std::size_t count);
    CardCaptureTextFieldFactory textFieldClass;
    std::vector<std::shared_ptr<ui::TextField>> textFields;
    // The label text of each field.
    std::vector<std::string> labels;
    std::vector<std::shared_ptr<ui::Label>> labelLabels;
    // The platform cell style whose fonts and colours the fields and labels use.
    long cellStyle = 2;
    // The least room a shown label takes.
    double labelWidth = 50;
    ui::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(ui::TextAlignment alignment);

    // Whether a label and a placeholder fit side by side in a field of `fieldWidth`.
    bool textFitsInMultiFieldForLabel(const std::string& label, const std::string& placeholder,
                                      double fieldWidth) const;

    // The dividers between the fields: a grey line and a white one beside it, per gap.
    std::vector<DividerStroke> dividerStrokes() const;

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;

  private:
    std::size_t numberOfFields_ = 0;
    ui::TextAlignment textAlignment_ = ui::TextAlignment::natural;
};

}  // namespace tarvo
