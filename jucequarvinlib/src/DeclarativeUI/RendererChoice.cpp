#include "DeclarativeUI/RendererChoice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{
std::atomic<RendererVerdict> gLastVerdict{RendererVerdict::Unknown};

// Case-insensitive search, free of the locale.
bool ContainsWord(const char* text, const char* word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const std::size_t length = std::strlen(word);
    for (const char* start = text; *start != '\0'; ++start)
    {
        std::size_t i = 0;
        while (i < length && start[i] != '\0' && lower(start[i]) == word[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}
}  // namespace

bool IsSoftwareRasterizer(const char* renderer)
{
    if (renderer == nullptr)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (ContainsWord(renderer, name))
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
    if (digits[0] == '1' && digits[1] == '.')
        return RendererVerdict::VersionOne;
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
        case RendererVerdict::Unknown:
        case RendererVerdict::Usable: return false;
    }
    return false;
}

RendererVerdict LastRendererVerdict() { return gLastVerdict.load(); }

void SetLastRendererVerdict(RendererVerdict verdict) { gLastVerdict = verdict; }

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
