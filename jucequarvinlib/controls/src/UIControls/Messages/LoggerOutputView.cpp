#include "UIControls/Messages/LoggerOutputView.h"

#include "UIControls/Messages/LogLineTokens.h"

namespace Quarvin::JuceQuarvinLib
{

// The logger's one output while a view exists. It outlives every view (a
// writer may be inside Print while the view goes), and hands lines to the
// current view under its lock.
class LogSink : public CLog::Output
{
public:
    static LogSink& Get()
    {
        static LogSink sink;
        return sink;
    }

    void Print(const std::string& line) override
    {
        // The logger queues an audio thread's lines without a lock and prints
        // them from its writer thread. One handed here on an audio thread
        // itself would lock and allocate there: it is counted as dropped.
        if (CLog::IsAudioThread())
        {
            mAudioDropped.fetch_add(1);
            return;
        }
        const std::lock_guard<std::recursive_mutex> lock(mMutex);
        if (mView != nullptr)
            mView->WriteLine(line);
    }
    void Attach(LoggerOutputView* view)
    {
        const std::lock_guard<std::recursive_mutex> lock(mMutex);
        mView = view;
    }
    void Detach(LoggerOutputView* view)
    {
        const std::lock_guard<std::recursive_mutex> lock(mMutex);
        if (mView == view)
            mView = nullptr;
    }
    uint64_t GetAudioDropped() const { return mAudioDropped.load(); }

private:
    std::atomic<uint64_t> mAudioDropped{0};
    // Recursive: inserting a line on the message thread may log again.
    std::recursive_mutex mMutex;
    LoggerOutputView* mView = nullptr;
};

// ---- CodeTok --------------------------------------------------------------------

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    juce::String line;
    while (!source.isEOF())
    {
        const juce::juce_wchar c = source.peekNextChar();
        if (c == '\n' || c == 0)
            break;
        line += source.nextChar();
    }
    source.skip();
    mType = LogLineTokens::ClassifyLine(line.toStdString(), mType);
    return mType;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (int type = 0; type < LogLineTokens::kLevelCount; ++type)
        scheme.set(LogLineTokens::LevelName(type), juce::Colour(LogLineTokens::LevelColour(type)));
    return scheme;
}

// ---- LoggerOutputView ---------------------------------------------------------------

LoggerOutputView::LoggerOutputView(const std::string& name)
    : SmartComponent(name), mEditor(mDocument, &mTokeniser), mReportedDropped(LogSink::Get().GetAudioDropped())
{
    mEditor.setVisible(true);
    addChildComponent(mEditor, 0);
}

LoggerOutputView::~LoggerOutputView()
{
    CLog::GetInstance()->mOutput.store(nullptr);
    LogSink::Get().Detach(this);
    stopTimer();
}

void LoggerOutputView::Install()
{
    LogSink::Get().Attach(this);
    CLog::GetInstance()->mOutput.store(&LogSink::Get());
}

void LoggerOutputView::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mEditor.setBounds(0, 0, getWidth(), getHeight());
}

void LoggerOutputView::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (GetBackgroundColour() != DeclarativeUI::kColourNotSet)
    {
        const juce::Colour background(GetBackgroundColour());
        mEditor.setColour(juce::CodeEditorComponent::backgroundColourId, background);
        mEditor.setColour(juce::CodeEditorComponent::lineNumberBackgroundId, background.brighter(0.08f));
        mEditor.setColour(juce::CaretComponent::caretColourId, background.contrasting());
    }
    if (GetTextColour() != DeclarativeUI::kColourNotSet)
    {
        const juce::Colour text(GetTextColour());
        mEditor.setColour(juce::CodeEditorComponent::defaultTextColourId, text);
        mEditor.setColour(juce::CodeEditorComponent::lineNumberTextId, text.withMultipliedAlpha(0.6f));
        mEditor.setColour(juce::CodeEditorComponent::highlightColourId, text.withAlpha(0.25f));
        // The level colours are for a light page: the plain levels take the
        // text colour, and the others lighten on a dark one.
        const bool dark = GetBackgroundColour() != DeclarativeUI::kColourNotSet &&
                          juce::Colour(GetBackgroundColour()).getPerceivedBrightness() < 0.5f;
        auto scheme = mTokeniser.getDefaultColourScheme();
        for (auto& type : scheme.types)
            if (type.colour == juce::Colours::black)
                type.colour = text;
            else if (dark)
                type.colour = type.colour.interpolatedWith(juce::Colours::white, 0.35f);
        mEditor.setColourScheme(scheme);
    }
}

void LoggerOutputView::WriteLine(const std::string& line)
{
    if (CLog::IsAudioThread())
    {
        ++mDropped;
        return;
    }
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread())
    {
        Drain();
        Insert(line);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mPendingMutex);
        if (mPending.size() >= kMaxPendingLines)
        {
            ++mDropped;
            return;
        }
        mPending.push_back(line);
    }
    // Timers may be started from any thread; the callback runs on the message thread.
    if (!isTimerRunning())
        startTimer(kDrainMs);
}

std::size_t LoggerOutputView::GetPendingCount()
{
    const std::lock_guard<std::mutex> lock(mPendingMutex);
    return mPending.size();
}

void LoggerOutputView::Insert(const std::string& line)
{
    mEditor.insertTextAtCaret(juce::String::fromUTF8(line.data(), static_cast<int>(line.size())));
}

void LoggerOutputView::Drain()
{
    std::deque<std::string> lines;
    {
        const std::lock_guard<std::mutex> lock(mPendingMutex);
        lines.swap(mPending);
    }
    for (const auto& line : lines)
        Insert(line);
    const uint64_t dropped = mDropped.load() + LogSink::Get().GetAudioDropped();
    if (dropped != mReportedDropped)
    {
        Insert("[log view] " + std::to_string(dropped - mReportedDropped) + " lines dropped\n");
        mReportedDropped = dropped;
    }
}

void LoggerOutputView::timerCallback()
{
    try
    {
        Drain();
    }
    catch (...)
    {
        // The log view never fails its host; the lines are lost.
    }
    if (GetPendingCount() == 0)
        stopTimer();
}

}  // namespace Quarvin::JuceQuarvinLib
