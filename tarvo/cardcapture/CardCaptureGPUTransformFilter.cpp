/*
 * Draws an image through a 4 x 4 matrix that lives as a uniform in the shader program. The
 * constructor hands both shader sources to the base filter and then loads the two matrices. A
 * later setPerspectiveMat replaces only transformMatrix, so the orthographic one stays as first
 * loaded.
 */
#include "tarvo/cardcapture/CardCaptureGPUTransformFilter.h"

#include <GLES2/gl2.h>

namespace tarvo {

const char* const CardCaptureGPUTransformFilter::vertexShaderSource =
    "attribute vec4 position; attribute vec2 texCoordIn; varying vec2 texCoordOut; uniform mat4 "
    "transformMatrix; "
    "uniform mat4 orthographicMatrix; void main(void) { gl_Position = vec4(orthographicMatrix * "
    "transformMatrix * "
    "position); texCoordOut = texCoordIn; }";

const char* const CardCaptureGPUTransformFilter::fragmentShaderSource =
    "varying lowp vec2 texCoordOut; uniform sampler2D texture; void main(void) { gl_FragColor = "
    "texture2D(texture, texCoordOut).rgba; }";

CardCaptureGPUTransformFilter::CardCaptureGPUTransformFilter(ui::Size size)
    : CardCaptureGPUFilter(size, vertexShaderSource, fragmentShaderSource) {
    float ortho[16];
    loadOrthoMatrix(ortho, -1, 1, -1, 1, -1, 1);
    float identity[16];
    loadIdentityMatrix(identity, 4);
    // The names must match the uniforms declared in vertexShaderSource letter for letter, as they
    // are looked up by string.
    const int orthoLocation = renderer().uniformIndex("orthographicMatrix");
    const int transformLocation = renderer().uniformIndex("transformMatrix");
    renderer().withContextDo([&] {
        glUseProgram(0);
        // glUniformMatrix4fv writes to the program in use, so prepareForUse has to come before the
        // uploads.
        renderer().prepareForUse();
        // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so the arrays must
        // already be column-major.
        glUniformMatrix4fv(orthoLocation, 1, GL_FALSE, ortho);
        glUniformMatrix4fv(transformLocation, 1, GL_FALSE, identity);
    });
}

void CardCaptureGPUTransformFilter::setPerspectiveMat(const float* matrix) {
    const int location = renderer().uniformIndex("transformMatrix");
    renderer().withContextDo([&] {
        renderer().prepareForUse();
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
    });
}

}  // namespace tarvo
