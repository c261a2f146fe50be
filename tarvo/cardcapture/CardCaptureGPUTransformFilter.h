#pragma once

#include "tarvo/cardcapture/CardCaptureGPUFilter.h"

namespace tarvo {

// Maps an image through a 4 x 4 perspective matrix: each corner of the full-target quad is multiplied by
// the matrix (then by an orthographic projection of -1 to 1 on every axis) and the texture follows.
class CardCaptureGPUTransformFilter : public CardCaptureGPUFilter {
  public:
    static const char* const vertexShaderSource;
    static const char* const fragmentShaderSource;

    // The transform starts as the identity.
    explicit CardCaptureGPUTransformFilter(ui::Size size);

    // Loads the matrix (16 floats, column-major, as GL takes it) as "transformMatrix".
    void setPerspectiveMat(const float* matrix);
};

}  // namespace tarvo
