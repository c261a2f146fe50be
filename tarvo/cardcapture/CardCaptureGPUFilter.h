#pragma once

#include <memory>
#include <string>

#include "tarvo/cardcapture/CardCaptureGPURenderer.h"

namespace tarvo {

// An image filter: a shader program run over an image by a renderer of a fixed size.
class CardCaptureGPUFilter {
  public:
    // Throws CardCaptureGPUError when no context can be made or the shaders do not build.
    CardCaptureGPUFilter(ui::Size size, const std::string& vertexShaderSrc,
                         const std::string& fragmentShaderSrc);
    virtual ~CardCaptureGPUFilter() = default;

    ui::Size size() const { return renderer_->size(); }
    // Waits for the GPU.
    void finish();
    // Renders the image into `size`, then reads the result back.
    std::shared_ptr<ui::Image> processUIImage(const ui::Image& image, ui::Size size);

    // An n x n identity matrix into `matrix`.
    static void loadIdentityMatrix(float* matrix, int size);
    // The standard orthographic projection (column-major, as GL takes it).
    static void loadOrthoMatrix(float* matrix, float left, float right, float bottom, float top, float near,
                                float far);
    // Each element as "%.2f " and a new line after each row; `rowMajor` says how `matrix` is stored.
    static std::string matrixAsString(const float* matrix, int size, bool rowMajor);

  protected:
    CardCaptureGPURenderer& renderer() { return *renderer_; }

  private:
    std::unique_ptr<CardCaptureGPURenderer> renderer_;
};

}  // namespace tarvo
