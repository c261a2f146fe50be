#pragma once

namespace tarvo {

// Plane geometry of the card guide, in single-precision floats.
struct dmz_point {
    float x = 0;
    float y = 0;
    friend bool operator==(const dmz_point&, const dmz_point&) = default;
};

struct dmz_rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend bool operator==(const dmz_rect&, const dmz_rect&) = default;
};

// Orientations as the platform numbers them: 1 portrait, 2 upside down, 3 and 4 landscape.
using dmz_orientation = int;

dmz_point dmz_create_point(float x, float y);
dmz_rect dmz_create_rect(float x, float y, float w, float h);
// Maps a point of `source` to the same place in `target`, per axis.
dmz_point dmz_scale_point(dmz_point point, dmz_rect source, dmz_rect target);
// Writes the corners in the order top-left, top-right, bottom-left, bottom-right.
void dmz_rect_get_points(dmz_rect rect, dmz_point points[4]);
// The card guide inside a preview of the given size, inset by the orientation's margins.
dmz_rect dmz_guide_frame(dmz_orientation orientation, float previewWidth, float previewHeight);
// 1 <-> 2, 3 <-> 4; anything else gives 1.
dmz_orientation dmz_opposite_orientation(dmz_orientation orientation);

}  // namespace tarvo
