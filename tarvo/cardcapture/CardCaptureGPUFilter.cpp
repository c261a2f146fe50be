/*
 * Runs one shader program over images by handing the GPU work to a renderer it owns, and offers
 * matrix helpers that need no GPU. The program is built once at construction, so each image costs
 * only an upload, a draw and a read-back.
 */
#include "tarvo/cardcapture/CardCaptureGPUFilter.h"

#include <cstdio>

namespace tarvo {

CardCaptureGPUFilter::CardCaptureGPUFilter(ui::Size size, const std::string& vertexShaderSrc,
                                           const std::string& fragmentShaderSrc)
    : renderer_(std::make_unique<CardCaptureGPURenderer>(size)) {
    renderer_->compileProgramWithVertexShaderSrc(vertexShaderSrc, fragmentShaderSrc);
}

void CardCaptureGPUFilter::finish() {
    renderer_->finish();
}

std::shared_ptr<ui::Image> CardCaptureGPUFilter::processUIImage(const ui::Image& image, ui::Size size) {
    // Drawing and reading back take the same size, so the capture covers just the area drawn.
    renderer_->renderUIImage(image, size);
    return renderer_->captureUIImageOfSize(size);
}

void CardCaptureGPUFilter::loadIdentityMatrix(float* matrix, int size) {
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) matrix[i * size + j] = i == j ? 1.0f : 0.0f;
}

void CardCaptureGPUFilter::loadOrthoMatrix(float* matrix, float left, float right, float bottom, float top,
                                           float near, float far) {
    // Supplies the zeros that the assignments below leave alone.
    loadIdentityMatrix(matrix, 4);
    const float width = right - left;
    const float height = top - bottom;
    const float depth = far - near;
    // With left 0 and right 200, the scale is 0.01 and the offset in element 12 is -1, so x = 0
    // lands on -1 and x = 200 on 1.
    matrix[0] = 2.0f / width;
    matrix[5] = 2.0f / height;
    matrix[10] = -2.0f / depth;
    matrix[12] = -(right + left) / width;
    matrix[13] = -(top + bottom) / height;
    matrix[14] = -(far + near) / depth;
    matrix[15] = 1.0f;
}

std::string CardCaptureGPUFilter::matrixAsString(const float* matrix, int size, bool rowMajor) {
    std::string text;
    char element[32];
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const float value = rowMajor ? matrix[row * size + column] : matrix[column * size + row];
            std::snprintf(element, sizeof element, "%.2f ", static_cast<double>(value));
            text += element;
        }
        text += "\n";
    }
    return text;
}

}  // namespace tarvo
