#pragma once
// Writes sample fixtures through the same run-time library the product reads with.

#include <sndfile.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace SamplesTest
{

// Writes fixtures through the same run-time library the product reads with.
struct Writer
{
    using OpenFn = SNDFILE* (*)(const char*, int, SF_INFO*);
    using WriteFn = sf_count_t (*)(SNDFILE*, const float*, sf_count_t);
    using CloseFn = int (*)(SNDFILE*);
    void* mHandle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    OpenFn mOpen = mHandle ? reinterpret_cast<OpenFn>(dlsym(mHandle, "sf_open")) : nullptr;
    WriteFn mWrite = mHandle ? reinterpret_cast<WriteFn>(dlsym(mHandle, "sf_writef_float")) : nullptr;
    CloseFn mClose = mHandle ? reinterpret_cast<CloseFn>(dlsym(mHandle, "sf_close")) : nullptr;

    bool Write(const std::string& path, int format, int channels, int rate, const std::vector<float>& interleaved)
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = mOpen(path.c_str(), SFM_WRITE, &info);
        if (!file)
            return false;
        const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
        const bool ok = mWrite(file, interleaved.data(), frames) == frames;
        mClose(file);
        return ok;
    }
};


} // namespace SamplesTest
