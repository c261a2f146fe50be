/*
 * Places the card guide inside a preview and maps points between rectangles, with pure functions
 * over values in which y grows downwards.
 */
#include "tarvo/cardcapture/DmzGeometry.h"

namespace tarvo {

namespace {
// The guide's insets as fractions of the preview's width and height.
constexpr float kPortraitInsetX = 0.0541666f;
constexpr float kPortraitInsetY = 0.2890625f;
constexpr float kLandscapeInsetX = 0.21875f;
constexpr float kLandscapeInsetY = 0.165625f;
}  // namespace

dmz_point dmz_create_point(float x, float y) {
    return {x, y};
}

dmz_rect dmz_create_rect(float x, float y, float w, float h) {
    return {x, y, w, h};
}

// The offset inside source is scaled, then moved to the origin of target: x 50 in a source 100
// wide at 0 lands at 110 in a target 200 wide at 10. The width and height of source are divisors
// and must not be zero.
dmz_point dmz_scale_point(dmz_point point, dmz_rect source, dmz_rect target) {
    return {(point.x - source.x) * target.w / source.w + target.x,
            (point.y - source.y) * target.h / source.h + target.y};
}

void dmz_rect_get_points(dmz_rect rect, dmz_point points[4]) {
    points[0] = {rect.x, rect.y};
    points[1] = {rect.x + rect.w, rect.y};
    points[2] = {rect.x, rect.y + rect.h};
    points[3] = {rect.x + rect.w, rect.y + rect.h};
}

dmz_rect dmz_guide_frame(dmz_orientation orientation, float previewWidth, float previewHeight) {
    dmz_point inset{0, 0};
    switch (orientation) {
        case 1:
        case 2:
            inset = {previewWidth * kPortraitInsetX, previewHeight * kPortraitInsetY};
            break;
        case 3:
        case 4:
            inset = {previewWidth * kLandscapeInsetX, previewHeight * kLandscapeInsetY};
            break;
        // An unknown orientation keeps the zero inset, so the guide fills the preview.
        default:
            break;
    }
    // The inset comes off both sides, hence twice: a 480 x 640 portrait preview has insets of
    // about 26 and 185 and a guide of about 428 x 270.
    return {inset.x, inset.y, previewWidth - 2 * inset.x, previewHeight - 2 * inset.y};
}

dmz_orientation dmz_opposite_orientation(dmz_orientation orientation) {
    switch (orientation) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 4;
        case 4:
            return 3;
        default:
            return 1;
    }
}

}  // namespace tarvo
