#pragma once
// Status bars: the progress of a longer operation (a fraction or an endless
// "busy" sweep) and a short status text; bound to parameters they follow a
// float progress and an optional data text, and hide themselves a while
// after the operation is over.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum ETimer : int
    {
        kHideTimer = 0,
        kPollTimer = 1,
    };

    explicit IStatusBar(const std::string& name) : SmartComponent(name) {}
    ~IStatusBar() override;

    void UpdateAfterChildrenLoading() override {}
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    void timerCallback(int timerId) override;
    // Shows the value at source (a fraction, or busy outside [0, 1]) as a
    // percentage or with the text.
    virtual void Show(double* source, bool showPercent, const std::string& text) = 0;

    void SetProgress(double value, bool showPercent);
    double GetOwnValue() const { return mOwnValue; }
    const std::string& GetStatusText() const { return mStatusText; }

protected:
    double mOwnValue = 0.0;
    std::string mStatusText;
};

// Puts a JUCE progress bar into itself, which watches the value.
class StatusBar : public IStatusBar
{
public:
    using IStatusBar::IStatusBar;
    ~StatusBar() override;

    void Show(double* source, bool showPercent, const std::string& text) override;
    void Hide() override;
    bool IsShown() const override { return mBar != nullptr; }
    void PaintSmartComponent(juce::Graphics& g) override;
    juce::ProgressBar* GetChildBar() const { return mBar.get(); }

private:
    std::unique_ptr<juce::ProgressBar> mBar;
};

// A painted bar that polls its value on a timer.
class IPollingStatusBar : public IStatusBar
{
public:
    static constexpr int kPollMs = 100;

    using IStatusBar::IStatusBar;

    void Show(double* source, bool showPercent, const std::string& text) override;
    void Hide() override;
    bool IsShown() const override { return mShown; }
    void timerCallback(int timerId) override;
    void visibilityChanged() override;

    bool mConcatenate = false;

protected:
    double CurrentValue() const { return mSource ? *mSource : 0.0; }

    double* mSource = nullptr;
    double mLastValue = 0.0;
    bool mShown = false;
    bool mShowPercent = false;
};

class ProgressBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;
    void PaintSmartComponent(juce::Graphics& g) override;

    bool mFullHide = false;
};

class CircularStatusBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;
    void PaintSmartComponent(juce::Graphics& g) override;

    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

// A bar bound to a float progress parameter and an optional data status text.
template <typename Bar>
class StatusBarControlled : public Bar, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kDefaultHideMs = 1000;

    StatusBarControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds);
    ~StatusBarControlled() override;

    // A plain bar without a parameter binding, else a bound one; throws
    // CException for a bad binding or attribute.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;

    int mHideMs = kDefaultHideMs;

private:
    uint32_t mProgressId = kNoParam;
    uint32_t mStatusId = kNoParam;
};

extern template class StatusBarControlled<StatusBar>;
extern template class StatusBarControlled<ProgressBar>;
extern template class StatusBarControlled<CircularStatusBar>;

}  // namespace Quarvin::JuceQuarvinLib
