/*
 * Turns the driver's version and renderer strings into a verdict, and the verdict into whether the
 * OpenGL context goes. The version is judged first, so forcing cannot keep an OpenGL 1.x driver.
 * The render thread stores the verdict that the message thread reads before making another
 * context, hence the atomic.
 */
#include "DeclarativeUI/RendererChoice.h"

#include "VST3/HostDetection.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{
std::atomic<RendererVerdict> gLastVerdict{RendererVerdict::Unknown};
}  // namespace

bool IsSoftwareRasterizer(const char* renderer)
{
    if (renderer == nullptr)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (WrapperLib::ContainsNoCase(renderer, name))
            return true;
    return false;
}

RendererVerdict JudgeRenderer(const char* version, const char* renderer)
{
    if (version == nullptr || *version == '\0')
        return RendererVerdict::NoVersion;
    // "1.5 Mesa ..." or, for OpenGL ES, "OpenGL ES 1.1".
    const char* digits = version;
    while (*digits != '\0' && (*digits < '0' || *digits > '9'))
        ++digits;
    if (*digits == '\0')
        return RendererVerdict::NoVersion;
    // The dot keeps "10.0" from counting as 1.x; "OpenGL ES 1.1" arrives here as "1.1".
    if (digits[0] == '1' && digits[1] == '.')
        return RendererVerdict::VersionOne;
    // A null renderer counts as usable.
    return IsSoftwareRasterizer(renderer) ? RendererVerdict::SoftwareRasterizer : RendererVerdict::Usable;
}

bool IsOpenGLForced()
{
    const char* value = std::getenv("SOLVANE_FORCE_OPENGL");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool DropsContext(RendererVerdict verdict, bool forced)
{
    switch (verdict)
    {
        case RendererVerdict::NoVersion:
        case RendererVerdict::VersionOne: return true;
        case RendererVerdict::SoftwareRasterizer: return !forced;
        // Unknown keeps the context: root views ask before making the first one, so true here
        // would mean none is ever made or judged.
        case RendererVerdict::Unknown:
        case RendererVerdict::Usable: return false;
    }
    return false;
}

RendererVerdict LastRendererVerdict() { return gLastVerdict.load(); }

void SetLastRendererVerdict(RendererVerdict verdict) { gLastVerdict = verdict; }

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
