/*
 * Lays out a row of labelled text fields and draws the dividers between them. setNumberOfFields
 * creates or drops field and label pairs and detaches the views; layoutSubviews then fills in the
 * label texts, sets the frames and attaches the views again. textFields and labelLabels must stay
 * equal in length, because layout indexes both with the same number. Set textFieldClass and
 * cellStyle before the count, as they are read only when a field is made.
 */
#include "tarvo/cardcapture/CardCaptureMultipleFieldContentView.h"

#include <algorithm>
#include <cmath>

#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCaptureTableViewCell.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo {

namespace {
// The fields' and labels' background.
constexpr ui::Color kFieldBackground = ui::Color::white(249.0 / 255.0);
constexpr ui::Color kDividerGrey = ui::Color::white(0.75);
// Shared by the layout and by textFitsInMultiFieldForLabel, which must agree on the spacing.
constexpr double kMargin = 7;
}  // namespace

CardCaptureMultipleFieldContentView::CardCaptureMultipleFieldContentView()
    : textFieldClass([] { return ui::TextField::create(); }) {
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    // Frames are computed in layoutSubviews, so automatic resizing would only compete with it.
    setAutoresizesSubviews(false);
}

// Fields below the new count are kept with their contents; growing from 1 to 3 makes two new
// pairs. The `labels` texts are not touched, and layout copes with a list that is too short.
void CardCaptureMultipleFieldContentView::setNumberOfFields(std::size_t count) {
    if (count == numberOfFields_) return;
    numberOfFields_ = count;
    setNeedsDisplay();
    while (textFields.size() > count) textFields.pop_back();
    while (labelLabels.size() > count) labelLabels.pop_back();
    // Iterates over a copy, because removeFromSuperview changes the list of subviews during the
    // loop.
    for (const auto& subview : std::vector(subviews())) subview->removeFromSuperview();
    while (textFields.size() < count) {
        // An empty factory is allowed and gives plain text fields.
        auto field = textFieldClass ? textFieldClass() : ui::TextField::create();
        field->setFrame(ui::Rect::zero());
        field->setTextAlignment(textAlignment_);
        field->setContentVerticalAlignment(ui::ContentVerticalAlignment::top);
        field->setFont(CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(cellStyle));
        field->setTextColor(CardCaptureTableViewCell::defaultDetailTextLabelColorForCellStyle(cellStyle));
        field->setBackgroundColor(kFieldBackground);
        textFields.push_back(field);

        auto label = ui::Label::create(ui::Rect::zero());
        label->setTextAlignment(textAlignment_);
        label->setFont(CardCaptureTableViewCell::defaultTextLabelFontForCellStyle(cellStyle));
        label->setTextColor(CardCaptureTableViewCell::defaultTextLabelColorForCellStyle(cellStyle));
        label->setBackgroundColor(kFieldBackground);
        labelLabels.push_back(label);
    }
    setNeedsLayout();
}

void CardCaptureMultipleFieldContentView::setTextAlignment(ui::TextAlignment alignment) {
    // The early return avoids a needless layout. A real change needs one, since alignment also
    // decides on which side of its field a label stands.
    if (alignment == textAlignment_) return;
    textAlignment_ = alignment;
    for (auto& field : textFields) field->setTextAlignment(alignment);
    for (auto& label : labelLabels) label->setTextAlignment(alignment);
    setNeedsLayout();
}

// Gives each pair an equal share of the width. With width 300, two fields and a label 50 wide, the
// second share starts at 150: the label is at 157, and the field at 214 is 150 - 21 - 50 = 79
// wide, ending 7 before the edge. Right-aligned, the same field is at 157 and its label at 243.
void CardCaptureMultipleFieldContentView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const std::size_t n = textFields.size();
    if (n == 0) {
        // The dividers depend on the number of fields, so the view is redrawn even when none are
        // left.
        setNeedsDisplay();
        return;
    }
    const double share = width / static_cast<double>(n);
    // Only an explicit right puts the labels on the right; natural is laid out like left.
    const bool right = textAlignment_ == ui::TextAlignment::right;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& label = labelLabels[i];
        const double index = static_cast<double>(i);
        // `labels` may be shorter than the number of fields; the remaining labels are shown empty.
        label->setText(hiddenLabel || i >= labels.size() ? std::string() : labels[i]);
        // Measured, not sized to fit: shrinking the label and widening it again to the least width
        // would mark this view for layout once more, and the layout would never settle.
        const ui::Size fitted = label->sizeThatFits(label->bounds().size);
        // A shown label takes at least labelWidth, even when its text is empty. A hidden one has
        // no size, but its margins stay in the sums below.
        const ui::Size size =
            hiddenLabel ? ui::Size{0, 0} : ui::Size{std::max(labelWidth, fitted.width), fitted.height};
        const double labelX = right ? std::floor((index + 1) * share) - kMargin - size.width
                                    : std::floor(index * share) + kMargin;
        label->setFrame({labelX, height / 2 - size.height / 2, size.width, size.height});
        if (!label->superview()) addSubview(label);

        const auto& field = textFields[i];
        const double fieldX = right ? std::floor(index * share) + kMargin
                                    : std::floor(index * share) + 2 * kMargin + size.width;
        // Three margins come off each share: outside the label, between label and field, and
        // outside the field. The share is rounded down like the positions, so a fractional share
        // does not push the field past its end.
        field->setFrame(
            {fieldX, kMargin, std::floor(share) - 3 * kMargin - size.width, height - 2 * kMargin});
        if (!field->superview()) addSubview(field);
    }
    setNeedsDisplay();
}

std::vector<CardCaptureMultipleFieldContentView::DividerStroke>
CardCaptureMultipleFieldContentView::dividerStrokes() const {
    std::vector<DividerStroke> strokes;
    const std::size_t n = textFields.size();
    if (n < 2) return strokes;
    const bool modern = CardCaptureMacros::deviceSystemMajorVersion() >= 7;
    const double lineWidth = modern ? 0.5 : 1;
    // A stroke is centred on its path. Moving a line of width 1 back by 0.5, say from 100 to 99.5,
    // makes it cover exactly 99 to 100 instead of half of two units.
    const double shift = modern ? 0 : 0.5;
    const double width = bounds().width();
    const double height = bounds().height();
    // Starts at 1 because share 0 begins at the view's left edge, where no divider belongs.
    for (std::size_t i = 1; i < n; ++i) {
        const double x = std::floor(static_cast<double>(i) * width / static_cast<double>(n)) - shift;
        for (int line = 0; line < 2; ++line) {
            ui::BezierPath path;
            path.lineWidth = lineWidth;
            path.move(ui::Point{x + line, 0});
            path.addLine(ui::Point{x + line, height});
            strokes.push_back({std::move(path), line == 0 ? kDividerGrey : ui::Color::whiteColor()});
        }
    }
    return strokes;
}

void CardCaptureMultipleFieldContentView::draw(ui::GraphicsContext& context, const ui::Rect& rect) {
    ui::View::draw(context, rect);
    for (const auto& stroke : dividerStrokes()) {
        // Saving and restoring keeps each stroke colour from leaking into later drawing.
        context.save();
        context.setStrokeColor(stroke.color);
        context.stroke(stroke.path);
        context.restore();
    }
}

// Adds the measured text widths to the three margins that layoutSubviews leaves. A label of 40 and
// a placeholder of 60 need more than 40 + 60 + 21 = 121; exactly 121 does not fit. The label
// counts at its measured width, not at labelWidth.
bool CardCaptureMultipleFieldContentView::textFitsInMultiFieldForLabel(const std::string& label,
                                                                       const std::string& placeholder,
                                                                       double fieldWidth) const {
    const auto& measurer = ui::TextMeasurer::current();
    const double labelWidthMeasured =
        measurer.size(label, CardCaptureTableViewCell::defaultTextLabelFontForCellStyle(cellStyle)).width;
    const double placeholderWidth =
        measurer
            .size(placeholder, CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(cellStyle))
            .width;
    return fieldWidth > labelWidthMeasured + placeholderWidth + 3 * kMargin;
}

}  // namespace tarvo
