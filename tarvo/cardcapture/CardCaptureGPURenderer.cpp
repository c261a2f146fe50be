/*
 * Draws an image through a shader program on the GPU, with no window, and reads the pixels back
 * into a Cairo surface. Setup makes the EGL context and a framebuffer; a program must then be
 * built before anything is drawn. An image travels from Cairo pixels to a texture, through a quad
 * into the framebuffer, and back to Cairo pixels. GL work is wrapped in a helper that swaps this
 * renderer's context in and out, while the two prepare methods for drawing and the shader-building
 * statics expect a context to be current already.
 */
#include "tarvo/cardcapture/CardCaptureGPURenderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvo {

namespace {

// Shared by the whole process and read only during setup, so a change affects renderers made
// afterwards; 0 selects the surfaceless platform.
unsigned platformOverride = 0;

// eglGetError reports on the latest EGL call in this thread and resets the code, so this has to
// run before any other EGL call.
std::string eglErrorText(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string("OpenGL ES: ") + step + " failed (EGL error " + code + ")";
}

// Rounds to the nearest whole pixel and turns negatives into 0: 99.5 gives 100, -3 gives 0.
int pixels(double points) {
    return std::max(0, static_cast<int>(std::lround(points)));
}

}  // namespace

// Keeps the EGL and GL handles out of the header. A GL name of 0 means the object has not been
// made, which the destructor and the lazy texture creation test for. Width and height are the
// target's size in whole pixels, fixed by setup, and cap later draws and captures.
struct CardCaptureGPURenderer::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colorbuffer = 0;
    GLuint program = 0;
    GLuint texture = 0;
    GLint samplerLocation = -1;
    int width = 0;
    int height = 0;
};

void CardCaptureGPURenderer::setPlatformForTesting(unsigned platform) {
    platformOverride = platform;
}

CardCaptureGPURenderer::CardCaptureGPURenderer(ui::Size size)
    : state_(std::make_unique<State>()), size_(size) {
    setupGL();
}

CardCaptureGPURenderer::~CardCaptureGPURenderer() {
    if (state_->context != EGL_NO_CONTEXT) {
        // GL names mean something only in their own context, so the objects are deleted with it
        // current and before it is destroyed.
        withContextDo([this] {
            if (state_->texture) glDeleteTextures(1, &state_->texture);
            if (state_->program) glDeleteProgram(state_->program);
            if (state_->colorbuffer) glDeleteRenderbuffers(1, &state_->colorbuffer);
            if (state_->framebuffer) glDeleteFramebuffers(1, &state_->framebuffer);
        });
        eglDestroyContext(state_->display, state_->context);
    }
    // The display stays initialised: EGL hands every renderer the same display, and terminating it for
    // one would pull it from under the others.
}

void* CardCaptureGPURenderer::context() const {
    return state_->context;
}

// Calls may nest: an inner call finds this same context current and puts it back for the outer
// one. The block runs synchronously, so it can capture the caller's locals by reference.
void CardCaptureGPURenderer::withContextDo(const std::function<void()>& block) {
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    if (!eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state_->context))
        throw CardCaptureGPUError(eglErrorText("eglMakeCurrent"));
    // A destructor does the restoring, so the caller's context comes back even when the block
    // throws, as the shader and drawing steps do on failure. It is created only after the switch
    // has succeeded.
    struct Restore {
        EGLDisplay display, ownDisplay;
        EGLContext context;
        EGLSurface draw, read;
        ~Restore() {
            // With no earlier context there may be no earlier display either, and eglMakeCurrent
            // needs a valid one even to release a context, hence this renderer's own display.
            if (context != EGL_NO_CONTEXT)
                eglMakeCurrent(display, draw, read, context);
            else
                eglMakeCurrent(ownDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    } restore{previousDisplay, state_->display, previousContext, previousDraw, previousRead};
    block();
}

void CardCaptureGPURenderer::setupGL() {
    // The context doubles as the mark that setup has run, so a later call does nothing.
    if (state_->context != EGL_NO_CONTEXT) return;
    state_->width = pixels(size_.width);
    state_->height = pixels(size_.height);
    // Checked before any EGL work. A side below half a pixel rounds to 0 and is refused here.
    if (state_->width < 1 || state_->height < 1) throw CardCaptureGPUError("OpenGL ES: empty target size");

    const EGLenum platform = platformOverride ? platformOverride : EGL_PLATFORM_SURFACELESS_MESA;
    // The platform call is an EGL extension, so its address has to be looked up at run time and
    // may be absent.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) throw CardCaptureGPUError("OpenGL ES: EGL has no platform displays");
    state_->display = getPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
    if (state_->display == EGL_NO_DISPLAY) throw CardCaptureGPUError(eglErrorText("eglGetPlatformDisplay"));
    EGLint major = 0;
    EGLint minor = 0;
    // Initialising a display that another renderer has already initialised is allowed and leaves
    // it as it is.
    if (!eglInitialize(state_->display, &major, &minor))
        throw CardCaptureGPUError(eglErrorText("eglInitialize"));
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so this comes before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) throw CardCaptureGPUError(eglErrorText("eglBindAPI"));
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is tested too. The channel
    // sizes asked for are minimums.
    if (!eglChooseConfig(state_->display, configAttributes, &config, 1, &count) || count < 1)
        throw CardCaptureGPUError(eglErrorText("eglChooseConfig"));
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    state_->context = eglCreateContext(state_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (state_->context == EGL_NO_CONTEXT) throw CardCaptureGPUError(eglErrorText("eglCreateContext"));

    // The context has no surface of its own, so this framebuffer is the only place to draw. It
    // must exist before any render or capture.
    withContextDo([this] {
        glGenFramebuffers(1, &state_->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, state_->framebuffer);
        glGenRenderbuffers(1, &state_->colorbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, state_->colorbuffer);
        // Eight bits per channel where the implementation offers them.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The loop above has emptied the error queue, so an error seen after this call belongs to
        // it. In that case the storage falls back to RGBA4, which core OpenGL ES 2 offers, at four
        // bits per channel.
        glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, state_->width, state_->height);
        if (glGetError() != GL_NO_ERROR)
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, state_->width, state_->height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state_->colorbuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw CardCaptureGPUError("OpenGL ES: the offscreen framebuffer is incomplete");
    });
}

// Needs a current context. On success the caller owns the shader and must delete it; on failure it
// is already deleted here.
unsigned CardCaptureGPURenderer::compileShader(unsigned type, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    if (!shader) {
        if (error) *error = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    if (error) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the ending zero and may be 0, so the buffer holds at least
        // one byte. Copying through c_str() then drops the zero and anything after it.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        *error = log.c_str();
    }
    glDeleteShader(shader);
    return 0;
}

// The program stays the caller's to delete, whether or not the link succeeds.
bool CardCaptureGPURenderer::prepareProgram(unsigned program, unsigned vertexShader, unsigned fragmentShader,
                                            std::string* error) {
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Attribute locations take effect at the next link, so they are bound before it. Slots 0 and 1
    // must match the ones renderToSize feeds with positions and texture coordinates.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texCoordIn");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    if (error) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        *error = log.c_str();
    }
    return false;
}

void CardCaptureGPURenderer::compileProgramWithVertexShaderSrc(const std::string& vertexSource,
                                                               const std::string& fragmentSource) {
    withContextDo([&] {
        std::string error;
        const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, &error);
        if (!vertex) throw CardCaptureGPUError("OpenGL ES: vertex shader: " + error);
        const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, &error);
        if (!fragment) {
            // The vertex shader has compiled by now and nothing else holds it, so it is released
            // before throwing.
            glDeleteShader(vertex);
            throw CardCaptureGPUError("OpenGL ES: fragment shader: " + error);
        }
        const GLuint program = glCreateProgram();
        const bool linked = prepareProgram(program, vertex, fragment, &error);
        // The program keeps attached shaders alive, so deleting them here only marks them to go
        // when the program does.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        if (!linked) {
            glDeleteProgram(program);
            throw CardCaptureGPUError("OpenGL ES: program: " + error);
        }
        // The old program is replaced only once the new one has linked, so a failed build leaves
        // the renderer able to draw as before.
        if (state_->program) glDeleteProgram(state_->program);
        state_->program = program;
        // Locations belong to one linked program, so the sampler is looked up again after each
        // build. It is -1 when the shaders do not use "texture", and glUniform1i ignores that
        // value.
        state_->samplerLocation = glGetUniformLocation(program, "texture");
    });
}

// Needs the context current. The viewport set here covers the full target; renderToSize narrows it
// afterwards.
void CardCaptureGPURenderer::prepareForUse() {
    glUseProgram(state_->program);
    glBindFramebuffer(GL_FRAMEBUFFER, state_->framebuffer);
    glViewport(0, 0, state_->width, state_->height);
}

void CardCaptureGPURenderer::prepareTexture() {
    if (state_->texture) return;
    glGenTextures(1, &state_->texture);
    glBindTexture(GL_TEXTURE_2D, state_->texture);
    // These settings stay with the texture object, so setting them once is enough. The default
    // minifying filter wants mipmaps, which are never made here, and OpenGL ES 2 samples textures
    // whose sides are not powers of two only without mipmaps and with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Also -1 before a program has been built. Locations fetched earlier must be asked for again after
// a rebuild.
int CardCaptureGPURenderer::uniformIndex(const std::string& name) {
    int location = -1;
    withContextDo(
        [&] { location = state_->program ? glGetUniformLocation(state_->program, name.c_str()) : -1; });
    return location;
}

void CardCaptureGPURenderer::setInputTextureUIImage(const ui::Image& image) {
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    // Cairo keeps premultiplied native-endian ARGB words; the texture takes straight RGBA bytes, top row
    // first (so texture coordinate 0 is the image's top).
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    cairo_surface_t* surface = image.cairoSurface();
    // Finishes any pending Cairo drawing, so that the bytes read below are current.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so source rows are stepped by the stride, while the output is packed
    // at width * 4 bytes.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
            const std::uint8_t a = word >> 24;
            // Undoes the premultiplying with rounding: colour 64 at alpha 128 gives (64 * 255 +
            // 64) / 128 = 128. Alpha 0 yields 0 and avoids dividing by zero, and the cap handles a
            // colour greater than its alpha.
            auto straight = [a](std::uint32_t c) -> std::uint8_t {
                return a == 0
                           ? 0
                           : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            std::uint8_t* out =
                &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
            out[0] = straight((word >> 16) & 0xFF);
            out[1] = straight((word >> 8) & 0xFF);
            out[2] = straight(word & 0xFF);
            out[3] = a;
        }
    }
    withContextDo([&] {
        prepareTexture();
        glBindTexture(GL_TEXTURE_2D, state_->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Defines the texture's storage anew on each upload, so successive images may differ in
        // size.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    });
}

void CardCaptureGPURenderer::renderToSize(ui::Size size) {
    withContextDo([&] {
        if (!state_->program) throw CardCaptureGPUError("OpenGL ES: no program to render with");
        prepareForUse();
        // Keeps the drawing within the target: asking for 300 x 50 on a 200 x 100 target draws
        // into 200 x 50, starting at the framebuffer's lower-left corner.
        glViewport(0, 0, std::min(state_->width, pixels(size.width)),
                   std::min(state_->height, pixels(size.height)));
        glClearColor(0, 0, 0, 0);
        // Clearing ignores the viewport, so the whole target becomes transparent and nothing of an
        // earlier, larger image remains.
        glClear(GL_COLOR_BUFFER_BIT);
        // The target's top gets the texture's top row (coordinate 0).
        static const GLfloat positions[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
        // Pairs with the corners above in strip order: bottom left, bottom right, top left, top
        // right. The bottom corners take coordinate 1, the image's last row.
        static const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, state_->texture);
        glUniform1i(state_->samplerLocation, 0);
        // With no buffer object bound, GL reads straight from this array during the draw call, so
        // it must still exist then; being static, it does.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, positions);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glEnableVertexAttribArray(1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        // GL holds an error until it is asked for, so this can also report one from an earlier
        // step in this context, such as the texture upload.
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", error);
            throw CardCaptureGPUError(std::string("OpenGL ES: drawing failed (GL error ") + code + ")");
        }
    });
}

void CardCaptureGPURenderer::renderUIImage(const ui::Image& image, ui::Size size) {
    setInputTextureUIImage(image);
    renderToSize(size);
}

// The size is limited just as in renderToSize, and reading starts from the same lower-left corner,
// so passing the size that was drawn returns the whole picture.
std::shared_ptr<ui::Image> CardCaptureGPURenderer::captureUIImageOfSize(ui::Size size) {
    const int width = std::min(state_->width, pixels(size.width));
    const int height = std::min(state_->height, pixels(size.height));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    withContextDo([&] {
        glBindFramebuffer(GL_FRAMEBUFFER, state_->framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Waits for the drawing queued before it, so no separate finish is needed before a
        // capture.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    });
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // GL's rows run bottom to top; an image's top to bottom.
    for (int y = 0; y < height; ++y) {
        // With a height of 3, image row 0 comes from GL row 2 and image row 2 from GL row 0.
        const std::uint8_t* row =
            &rgba[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * 4;
            const std::uint32_t a = p[3];
            // Multiplies the colour by alpha again, as Cairo's ARGB32 format requires, with
            // rounding: 128 at alpha 128 gives (16384 + 127) / 255 = 64, the value the upload
            // example started from.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            const std::uint32_t word = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &word, 4);
        }
    }
    // Cairo has to be told that the pixels were written directly, or it may go on using older
    // cached contents.
    cairo_surface_mark_dirty(surface);
    auto image = ui::Image::fromSurface(surface, 1);
    cairo_surface_destroy(surface);
    return image;
}

void CardCaptureGPURenderer::finish() {
    // glFinish blocks until the commands already issued in this context are complete.
    withContextDo([] { glFinish(); });
}

}  // namespace tarvo
