#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class TableView;

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };

// One reusable row view of a table. Its content goes into `contentView()`, which always fills the cell.
// Build cells with `ui::make<Cell>(...)` (the content view is added after construction).
//
// Selection and highlight follow the mobile framework: the table calls the two-argument setters, and
// the one-argument ones (the `selected` / `highlighted` properties) call those with animated off. The
// base setters only store the flags; a subclass that overrides them without calling up stores the flags
// itself through `storeSelected` / `storeHighlighted` where it wants the property to read back.
class TableViewCell : public View {
  public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
                           std::optional<std::string> reuseIdentifier = std::nullopt);
    explicit TableViewCell(const Rect& frame);

    void didConstruct() override;

    std::shared_ptr<View> contentView();
    TableViewCellStyle style() const { return style_; }
    // Empty until the cell is registered or dequeued under an identifier.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::defaultStyle;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool /*animated*/) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool /*animated*/) { highlighted_ = highlighted; }

    // Before the cell is handed out again by a dequeue.
    virtual void prepareForReuse() {}
    // Once a cell made from a cell layout has its outlets connected.
    virtual void awakeFromNib() {}

    // The smallest size the constraints inside the content view allow, with `target` as a weak wish
    // ((0, 0): the compressed size). Moves nothing.
    Size systemLayoutSizeFitting(Size target);

    // The cell a layout builds, awoken; none when the layout builds something else.
    static std::shared_ptr<TableViewCell> instantiate(const Nib& nib);

    void layoutSubviews() override;

  protected:
    void storeSelected(bool selected) { selected_ = selected; }
    void storeHighlighted(bool highlighted) { highlighted_ = highlighted; }

  private:
    friend class TableView;
    std::shared_ptr<View> contentView_;
    TableViewCellStyle style_ = TableViewCellStyle::defaultStyle;
    std::string reuseIdentifier_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace tarvo::ui
