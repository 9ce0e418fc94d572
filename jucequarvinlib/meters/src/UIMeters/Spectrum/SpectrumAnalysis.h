#pragma once
// The spectrum of one or more sample streams without a component: streams
// are cut into overlapping Hann-windowed frames, each frame is transformed,
// the bins are mapped onto one value per pixel column of a linear or
// logarithmic frequency axis, and the column values are smoothed over time
// and kept in dB. Message thread only; nothing allocates per frame.

#include "UIMeters/Spectrum/RealFft.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

struct SpectrumSettings
{
    std::size_t windowSize = 16384;  // at 44.1 kHz when it follows the rate
    bool windowFollowsRate = false;
    float overlapFactor = -1.0f;  // <= 0: absent
    float hopMs = -1.0f;          // <= 0: absent
    bool logAxis = true;
    float minFrequency = 1.0f;
    float maxFrequency = 22050.0f;
    float timeAverageMs = 70.0f;
    float tiltAmount = 0.0f;  // dB per octave
    float tiltCentre = 1000.0f;
};

class SpectrumAnalysis
{
public:
    static constexpr float kSilentDb = -300.0f;

    explicit SpectrumAnalysis(std::size_t streams);

    // Throws std::invalid_argument for a window size that is not a power of
    // two from 2 to 2^18. Takes effect at the next SetSampleRate.
    void SetSettings(const SpectrumSettings& settings);
    // The number of pixel columns (at least 1); levels start again.
    void SetColumns(std::size_t columns);
    // Sizes the frames, window, hop and column tables; ignored when not above 0.
    void SetSampleRate(float sampleRate);

    // Appends samples of one stream; true when at least one frame completed.
    bool Feed(std::size_t stream, const float* samples, std::size_t count);
    // A hidden stream is not transformed and keeps its values; showing it
    // again restarts its smoothing from zero.
    void SetVisible(std::size_t stream, bool visible);

    std::size_t StreamCount() const { return mStreams.size(); }
    float SampleRate() const { return mSampleRate; }
    std::size_t FftSize() const { return mFftSize; }
    std::size_t Hop() const { return mHop; }
    float Alpha() const { return mAlpha; }
    float BinWidth() const { return mBinWidth; }
    float MinFrequency() const { return mMinFrequency; }
    float MaxFrequency() const { return mMaxFrequency; }
    const std::vector<float>& ColumnCentres() const { return mCentres; }
    const std::vector<float>& ColumnEdges() const { return mEdges; }
    const std::vector<float>& LevelDb(std::size_t stream) const { return mStreams.at(stream).levelDb; }
    bool HasSignal(std::size_t stream) const { return mStreams.at(stream).hasSignal; }
    bool IsVisible(std::size_t stream) const { return mStreams.at(stream).visible; }
    // The column whose centre lies nearest to a frequency.
    std::size_t ColumnOf(float frequency) const;

private:
    struct Stream
    {
        std::vector<float> frame;
        std::vector<float> tail;
        std::size_t fill = 0;
        std::vector<float> level;
        std::vector<float> levelDb;
        bool visible = true;
        bool hasSignal = false;
    };

    void BuildColumns(float top);
    void AnalyseFrame(Stream& stream);
    float ColumnValue(std::size_t column) const;

    SpectrumSettings mSettings;
    std::vector<Stream> mStreams;
    std::size_t mColumns = 1;
    float mSampleRate = 0.0f;
    std::size_t mFftSize = 0;
    std::unique_ptr<RealFft> mFft;
    std::vector<float> mFftInput;
    std::vector<float> mFftOutput;
    std::vector<float> mWindow;
    float mWindowGain = 1.0f;
    std::size_t mHop = 0;
    float mAlpha = 1.0f;
    std::vector<float> mMagnitudes;
    float mBinWidth = 0.0f;
    float mMinFrequency = 1.0f;
    float mMaxFrequency = 22050.0f;
    std::vector<float> mCentres;
    std::vector<float> mEdges;
    std::vector<float> mTilt;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
