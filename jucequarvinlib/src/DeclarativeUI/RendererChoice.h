#pragma once
// Whether the root view keeps its OpenGL context once it knows the driver.
// A software rasterizer composes and swaps the whole window on the CPU for
// every frame, which costs far more than painting only the damaged areas:
// the interface paints in software there unless SOLVANE_FORCE_OPENGL=1.

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

enum class RendererVerdict
{
    Unknown,             // no context has told yet
    Usable,
    NoVersion,           // the driver gave no version text
    VersionOne,          // OpenGL 1.x: no shaders, no frame buffers
    SoftwareRasterizer,  // usable, but slower than painting in software
};

// llvmpipe, softpipe and swrast (Mesa's rasterizers on the CPU).
bool IsSoftwareRasterizer(const char* renderer);

// From the strings of GL_VERSION and GL_RENDERER (either may be null).
RendererVerdict JudgeRenderer(const char* version, const char* renderer);

// SOLVANE_FORCE_OPENGL=1 keeps OpenGL on a software rasterizer.
bool IsOpenGLForced();

// Whether a context of a driver with this verdict is removed.
bool DropsContext(RendererVerdict verdict, bool forced);

// The verdict of the last context made in this process (one display, one
// driver): later root views do not make a context only to remove it.
RendererVerdict LastRendererVerdict();
void SetLastRendererVerdict(RendererVerdict verdict);

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
