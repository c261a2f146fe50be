#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo::ui {

// A row of equally wide segments, each a title or an image. A tap selects the segment under it and
// sends `valueChanged` when the selection changed; setting the selection in code sends nothing.
class SegmentedControl : public Control {
  public:
    static constexpr int noSegment = -1;
    static constexpr double defaultHeight = 28;

    explicit SegmentedControl(const std::vector<std::string>& titles = {});
    static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& titles = {}) {
        return make<SegmentedControl>(titles);
    }

    int numberOfSegments() const { return int(segments_.size()); }
    // `index` is cut to 0...numberOfSegments(); the selection stays on the segment it was on.
    void insertSegment(std::optional<std::string> title, int index, bool animated = false);
    void insertSegment(std::shared_ptr<Image> image, int index, bool animated = false);
    void removeSegment(int index, bool animated = false);
    void removeAllSegments();

    std::optional<std::string> titleForSegment(int index) const;
    void setTitle(std::optional<std::string> title, int index);
    std::shared_ptr<Image> imageForSegment(int index) const;
    void setImage(std::shared_ptr<Image> image, int index);
    bool isEnabledForSegment(int index) const;
    void setEnabled(bool enabled, int index);
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    // `noSegment` or an index of a segment; anything else is ignored.
    void setSelectedSegmentIndex(int index);

    // The segment under a point of the bounds space; `noSegment` outside.
    int segmentAt(Point point) const;
    Rect segmentRect(int index) const;

    void touchesEnded(Point point) override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size /*size*/) const override { return intrinsicContentSize(); }
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

  private:
    struct Segment {
        std::optional<std::string> title;
        std::shared_ptr<Image> image;
        bool enabled = true;
    };
    void insert(Segment segment, int index);
    bool valid(int index) const { return index >= 0 && index < numberOfSegments(); }
    void changed();

    std::vector<Segment> segments_;
    int selected_ = noSegment;
    Font font_ = Font::systemFont(13);
};

}  // namespace tarvo::ui
