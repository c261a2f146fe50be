#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// An OpenGL ES context could not be made or a GL step failed.
class CardCaptureGPUError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Renders an image through a shader program into an offscreen framebuffer of a fixed size and reads the
// result back. Its OpenGL ES 2 context comes from EGL on Mesa's surfaceless platform, so no display is
// needed. Every GL call runs with its context current; the caller's current context is put back after.
class CardCaptureGPURenderer {
  public:
    // Makes the context and the framebuffer (`setupGL`); throws CardCaptureGPUError when it cannot.
    explicit CardCaptureGPURenderer(ui::Size size);
    ~CardCaptureGPURenderer();
    CardCaptureGPURenderer(const CardCaptureGPURenderer&) = delete;
    CardCaptureGPURenderer& operator=(const CardCaptureGPURenderer&) = delete;

    ui::Size size() const { return size_; }
    // The EGL context (opaque).
    void* context() const;

    // Runs `block` with this renderer's context current, then restores the one that was.
    void withContextDo(const std::function<void()>& block);

    // Display, context and framebuffer; throws CardCaptureGPUError with what failed.
    void setupGL();
    // Builds the program from the two shader texts, with the vertex attributes "position" and
    // "texCoordIn" and the sampler "texture". Throws with the compiler's or linker's log.
    void compileProgramWithVertexShaderSrc(const std::string& vertexSource,
                                           const std::string& fragmentSource);
    // One shader of `type` (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) from its text; 0 and the log in
    // `error` when it does not compile.
    static unsigned compileShader(unsigned type, const std::string& source, std::string* error = nullptr);
    // Attaches both shaders, binds the attributes and links; false and the log when it does not link.
    static bool prepareProgram(unsigned program, unsigned vertexShader, unsigned fragmentShader,
                               std::string* error = nullptr);
    // The program and framebuffer in use, the viewport over the whole target.
    void prepareForUse();
    // The input texture, made once: linear filtering, edges clamped.
    void prepareTexture();
    // A uniform's location in the program (-1 when it has none).
    int uniformIndex(const std::string& name);
    // Uploads the image as the input texture.
    void setInputTextureUIImage(const ui::Image& image);
    // Draws the full-target quad with the input texture into the framebuffer of `size` (at most the
    // renderer's size).
    void renderToSize(ui::Size size);
    void renderUIImage(const ui::Image& image, ui::Size size);
    // The framebuffer's top-left `size` as an image (4-byte pixels, top row first).
    std::shared_ptr<ui::Image> captureUIImageOfSize(ui::Size size);
    // Waits for the GPU to finish.
    void finish();

    // Tests: the EGL platform to ask for a display (0: Mesa's surfaceless one).
    static void setPlatformForTesting(unsigned platform);

  private:
    struct State;
    std::unique_ptr<State> state_;
    ui::Size size_;
};

}  // namespace tarvo
