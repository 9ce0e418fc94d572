#pragma once
// A text area that shows the log while it is written, one line per log
// line, coloured by the level each line names. While it exists it is the
// logger's output.
//
// Lines logged on the message thread go in at once. Other threads (the
// logger's writer, which carries the audio threads' lines, and workers)
// never wait for the message thread: they push into a bounded queue that a
// message-thread timer drains; the timer runs only while lines wait.

#include "DeclarativeUI/SmartComponent.h"

#include "CLog.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class LoggerOutputView : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    // Lines beyond this wait no longer: they are counted and reported.
    static constexpr std::size_t kMaxPendingLines = 2000;
    static constexpr int kDrainMs = 20;

    class CodeTok : public juce::CodeTokeniser
    {
    public:
        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    private:
        int mType = 0;
    };

    explicit LoggerOutputView(const std::string& name);
    ~LoggerOutputView() override;

    // Becomes the logger's output, replacing any earlier one.
    void Install();
    // Any thread: one formatted line, newline included.
    void WriteLine(const std::string& line);

    void UpdateLayout() override;
    // The text area takes the view's background and text colours.
    void UpdateAfterChildrenLoading() override;

    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return mEditor; }
    std::size_t GetPendingCount();
    uint64_t GetDroppedCount() const { return mDropped.load(); }

private:
    friend class LogSink;
    void timerCallback() override;
    void Drain();
    void Insert(const std::string& line);

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    juce::CodeEditorComponent mEditor;
    std::mutex mPendingMutex;
    std::deque<std::string> mPending;
    std::atomic<uint64_t> mDropped{0};
    uint64_t mReportedDropped = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
