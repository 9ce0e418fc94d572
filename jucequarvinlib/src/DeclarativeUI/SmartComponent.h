#pragma once
// The component base of every widget of the declarative interface: a JUCE
// component with named signals and slots, owned relative children and the
// attributes that every component element understands.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class SmartComponent;

// Notifications of a smart component; the base of every UI action.
class ISmartComponentListener
{
public:
    virtual ~ISmartComponentListener() = default;
    virtual void onAllGUILoaded() {}
};

// Extra signal and slot names of a component (the parameter binding).
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;
    virtual bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) = 0;
};

// A child owned by its parent, with its bounds as fractions of the parent.
struct SRelativeChild
{
    std::string name;
    std::unique_ptr<SmartComponent> child;
    juce::Rectangle<float> relativeBounds;
    juce::Rectangle<int> boundsAtScale1;
};

struct SFlexItem
{
    int alignSelf = 0;
    int flex = -1;
    int minWidth = 0;
    int maxWidth = -1;
    int minHeight = 0;
    int maxHeight = -1;
    int marginLeft = -1;
    int marginRight = -1;
    int marginTop = -1;
    int marginBottom = -1;
    bool forceScaleResize = true;
};

constexpr uint32_t kColourNotSet = 0x00FFFFFFu;

class SmartComponent : public juce::Component, public Signals, public Slots
{
public:
    explicit SmartComponent(const std::string& title);
    ~SmartComponent() override;

    const std::string& GetTitle() const { return mTitle; }

    // Children ----------------------------------------------------------------
    // Takes ownership and records the child's bounds relative to this one.
    void AddRelativeChild(SmartComponent* child);
    // The first relative child of that name (searched below when recursive).
    SmartComponent* FindChild(const std::string& name, bool recursive = false) const;
    const std::vector<SRelativeChild>& GetRelativeChildren() const { return mRelativeChildren; }
    // Removes and destroys the relative children from index on.
    void RemoveRelativeChildrenFrom(std::size_t index);

    // Build hooks ---------------------------------------------------------------
    virtual void UpdateRootViewFromParent() {}
    virtual void UpdateAfterChildrenLoading() {}
    virtual void InitAfterAllGUILoaded(SmartComponent* /*root*/) {}
    virtual void BuildDynamicChildren() {}

    // State the slots act on ----------------------------------------------------
    virtual void SetText(const std::string& text);
    virtual const std::string& GetText() const { return mText; }
    virtual void SetTextColour(uint32_t colour);
    virtual void OpenComponent(const std::string& text);
    virtual void CloseComponent(const std::string& text);
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void UpdateOnColorChanged() {}
    virtual void SetSkin(const std::string& skin);

    const std::string& GetTooltipText() const { return mTooltip; }
    void SetTooltipText(const std::string& text) { mTooltip = text; }
    uint32_t GetTextColour() const { return mTextColour; }
    uint32_t GetBackgroundColour() const { return mBackgroundColour; }
    uint32_t GetBorderColour() const { return mBorderColour; }
    uint32_t GetForegroundColour() const { return mForegroundColour; }
    bool IsBorderShown() const { return mBorderShown; }
    bool IsUnderlined() const { return mUnderlined; }
    const std::string& GetSkinName() const { return mSkinName; }
    juce::Rectangle<int> GetInitialBounds() const { return mInitialBounds; }
    const SFlexItem& GetFlexItem() const { return mFlexItem; }
    int GetResizeMode() const { return mResizeMode; }
    bool GetCheckBounds() const { return mCheckBounds; }
    bool ShouldSaveBounds() const { return mShouldSaveBounds; }
    void SetShouldSaveBounds(bool value) { mShouldSaveBounds = value; }
    juce::Rectangle<float> GetExcludedRegion() const { return mExcludedRegion; }
    juce::Point<int> GetPopupPosition() const { return mPopupPosition; }

    void SetSignalSlotExtension(IRegisterSignalSlotListener* extension) { mExtension = extension; }
    IRegisterSignalSlotListener* GetSignalSlotExtension() const { return mExtension; }

    // Signals and slots -----------------------------------------------------------
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // Reads the attributes every component element understands: geometry,
    // flags, texts. Throws CException for invalid values.
    static void GetSmartComponentAttribute(xml_tools::Node* node, SmartComponent* component, SShared& shared);

    // JUCE ---------------------------------------------------------------------
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

private:
    friend struct SmartComponentAttributeReader;
    template <typename Sig>
    bool CreateSignal(std::unique_ptr<boost::signals2::signal<Sig>>& member, const std::string& name,
                      ESignalSlotType type);
    void LayOutRelativeChildren();

    std::string mTitle;
    std::string mText;
    std::string mTooltip;
    std::string mSkinName;
    uint32_t mTextColour = kColourNotSet;
    uint32_t mTextDisableColour = kColourNotSet;
    uint32_t mEnabledTextColour = kColourNotSet;
    uint32_t mBackgroundColour = kColourNotSet;
    uint32_t mBorderColour = kColourNotSet;
    uint32_t mForegroundColour = kColourNotSet;
    bool mBorderShown = false;
    bool mUnderlined = false;
    juce::Rectangle<int> mInitialBounds;
    SFlexItem mFlexItem;
    int mResizeMode = 1;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    juce::Rectangle<float> mExcludedRegion;
    juce::Point<int> mPopupPosition{2147483647, 2147483647};
    std::vector<SRelativeChild> mRelativeChildren;
    IRegisterSignalSlotListener* mExtension = nullptr;
    bool mLayingOut = false;

    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mComponentChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mMouseDown;
    std::unique_ptr<boost::signals2::signal<void()>> mMouseDownVoid;
    std::unique_ptr<boost::signals2::signal<void()>> mMouseUpVoid;
    std::unique_ptr<boost::signals2::signal<void()>> mMouseDoubleClickVoid;
    std::unique_ptr<boost::signals2::signal<void(int)>> mMouseHover;
    std::unique_ptr<boost::signals2::signal<void()>> mIsVisible;
    std::unique_ptr<boost::signals2::signal<void()>> mIsNotVisible;
    std::unique_ptr<boost::signals2::signal<void()>> mSwitchToVisible;
    std::unique_ptr<boost::signals2::signal<void()>> mSwitchToNotVisible;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHeightChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mWidthChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mComponentDraggedY;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mTextChanged;
    std::unique_ptr<boost::signals2::signal<void()>> mTextChangedVoid;
    std::unique_ptr<boost::signals2::signal<void(int)>> mVisibilityChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mNewTooltipMessage;
};

// The colour argument of the colour slots: hexadecimal ARGB text; anything
// that does not parse is "not set".
uint32_t ParseSlotColour(const std::string& text);
// Upper-cases every character of a UTF-8 text (not byte by byte).
std::string ToUpperUtf8(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
