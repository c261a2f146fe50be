#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

class DotPageControl;

// The built-in dot shapes.
enum class DotPageControlDotShape { circle = 1, square = 2, triangle = 3 };

// The shape of a dot: none (a circle), a built-in shape, or a path of the control's own, drawn at the
// dot's centre without scaling.
class DotShape {
  public:
    DotShape() = default;
    DotShape(DotPageControlDotShape shape) : value_(shape) {}   // NOLINT: implicit on purpose
    DotShape(ui::BezierPath path) : value_(std::move(path)) {}  // NOLINT: implicit on purpose

    static DotShape none() { return {}; }
    static DotShape circle() { return DotPageControlDotShape::circle; }
    static DotShape square() { return DotPageControlDotShape::square; }
    static DotShape triangle() { return DotPageControlDotShape::triangle; }

    bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
    const DotPageControlDotShape* builtIn() const { return std::get_if<DotPageControlDotShape>(&value_); }
    const ui::BezierPath* path() const { return std::get_if<ui::BezierPath>(&value_); }

    friend bool operator==(const DotShape&, const DotShape&) = default;

  private:
    std::variant<std::monostate, DotPageControlDotShape, ui::BezierPath> value_;
};

// Per-dot appearance. Every provider answers none unless overridden, so a delegate overrides only what
// it supplies.
class DotPageControlDelegate {
  public:
    virtual ~DotPageControlDelegate() = default;
    virtual std::shared_ptr<ui::Image> imageForDotAtIndex(DotPageControl& pageControl, int index);
    virtual std::optional<DotShape> shapeForDotAtIndex(DotPageControl& pageControl, int index);
    virtual std::optional<ui::Color> colorForDotAtIndex(DotPageControl& pageControl, int index);
    virtual std::shared_ptr<ui::Image> selectedImageForDotAtIndex(DotPageControl& pageControl, int index);
    virtual std::optional<DotShape> selectedShapeForDotAtIndex(DotPageControl& pageControl, int index);
    virtual std::optional<ui::Color> selectedColorForDotAtIndex(DotPageControl& pageControl, int index);
};

// A page indicator drawn by the control itself: one dot per page in a row (or a column), the current
// page's dot with its own look. Dots can have images, shapes and colours per index from the delegate,
// shadows, and a larger selected dot. A tap on one half moves one page towards that side and sends
// `valueChanged`. Build with `ui::make<DotPageControl>(frame)`.
class DotPageControl : public ui::Control {
  public:
    DotPageControl();
    explicit DotPageControl(const ui::Rect& frame);

    // ---- Properties. Setters that change the look mark the control for display.
    virtual std::shared_ptr<DotPageControlDelegate> delegate() const;
    virtual void setDelegate(std::weak_ptr<DotPageControlDelegate> delegate);
    virtual int currentPage() const;
    // Stores the page clamped to the pages (or wrapped round them), always redrawing.
    virtual void setCurrentPage(int page);
    virtual int numberOfPages() const;
    // Pulls the current page back inside a smaller count.
    virtual void setNumberOfPages(int count);
    virtual bool defersCurrentPageDisplay() const;
    virtual void setDefersCurrentPageDisplay(bool defers);
    virtual bool hidesForSinglePage() const;
    virtual void setHidesForSinglePage(bool hides);
    virtual bool isWrapEnabled() const;
    virtual void setWrapEnabled(bool wrap);
    virtual bool isVertical() const;
    virtual void setVertical(bool vertical);

    virtual std::shared_ptr<ui::Image> dotImage() const;
    virtual void setDotImage(std::shared_ptr<ui::Image> image);
    virtual const DotShape& dotShape() const;
    virtual void setDotShape(DotShape shape);
    virtual double dotSize() const;
    virtual void setDotSize(double size);
    virtual std::optional<ui::Color> dotColor() const;
    virtual void setDotColor(std::optional<ui::Color> color);
    virtual std::optional<ui::Color> dotShadowColor() const;
    virtual void setDotShadowColor(std::optional<ui::Color> color);
    virtual double dotShadowBlur() const;
    virtual void setDotShadowBlur(double blur);
    virtual ui::Size dotShadowOffset() const;
    virtual void setDotShadowOffset(ui::Size offset);

    virtual std::shared_ptr<ui::Image> selectedDotImage() const;
    virtual void setSelectedDotImage(std::shared_ptr<ui::Image> image);
    // None falls back to `dotShape`.
    virtual const DotShape& selectedDotShape() const;
    virtual void setSelectedDotShape(DotShape shape);
    // 0: the same size as the other dots.
    virtual double selectedDotSize() const;
    virtual void setSelectedDotSize(double size);
    virtual std::optional<ui::Color> selectedDotColor() const;
    virtual void setSelectedDotColor(std::optional<ui::Color> color);
    virtual std::optional<ui::Color> selectedDotShadowColor() const;
    virtual void setSelectedDotShadowColor(std::optional<ui::Color> color);
    virtual double selectedDotShadowBlur() const;
    virtual void setSelectedDotShadowBlur(double blur);
    virtual ui::Size selectedDotShadowOffset() const;
    virtual void setSelectedDotShadowOffset(ui::Size offset);
    virtual double dotSpacing() const;
    virtual void setDotSpacing(double spacing);

    // The row of dots for the current number of pages (the argument is not consulted).
    virtual ui::Size sizeForNumberOfPages(int pageCount) const;
    // For owners that defer the display of a touch's page change.
    virtual void updateCurrentPageDisplay();

    ui::Size sizeThatFits(ui::Size size) const override;
    ui::Size intrinsicContentSize() const override;
    void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;
    void endTracking(ui::Point point) override;

  private:
    // How one kind of dot, plain or selected, looks where the delegate supplies nothing.
    struct DotLook {
        std::shared_ptr<ui::Image> image;
        DotShape shape;
        double size = 0;
        std::optional<ui::Color> color;
        std::optional<ui::Color> shadowColor;
        double shadowBlur = 0;
        ui::Size shadowOffset;
    };

    int clampedPageValue(int page) const;
    void setUp();
    // Stores `value` and redraws when it differs from `stored`.
    template <class T>
    void setLook(T& stored, T value);
    // Stores `value` and redraws when it differs from `stored` by more than the threshold.
    void setMeasure(double& stored, double value);
    // The look dot `index` is drawn with, the delegate and the fallbacks settled: the colour always set.
    DotLook resolveDot(DotPageControlDelegate* source, int index, bool selected);
    ui::Color resolveColor(DotPageControlDelegate* source, int index, bool selected);
    void drawDot(ui::GraphicsContext& context, const DotLook& dot, int index) const;

    std::weak_ptr<DotPageControlDelegate> delegate_;
    int currentPage_ = 0;
    int numberOfPages_ = 0;
    bool defersCurrentPageDisplay_ = false;
    bool hidesForSinglePage_ = false;
    bool wrapEnabled_ = false;
    bool vertical_ = false;
    DotLook plain_;
    DotLook selected_;
    double dotSpacing_ = 0;
};

}  // namespace tarvo
