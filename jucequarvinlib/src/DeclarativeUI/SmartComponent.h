#pragma once
// The component base of every widget of the declarative interface: a JUCE
// component that is also an attribute-driven drawable, with named signals and
// slots, owned relative children, named images and the attributes that every
// component element understands.

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeXml/SShared.h"
#include "Drawables/ADrawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MidiAssignable;
}

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class SmartComponent;
class RenderContext;

// Notifications of a smart component; the base of every UI action. A
// listener and the components it watches know each other: whichever goes
// first unlinks itself from the other.
class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string name = {}) : mListenerName(std::move(name)) {}
    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;
    virtual ~ISmartComponentListener();

    virtual void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) = 0;
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentChanged(SmartComponent*) {}
    virtual void onSmartComponentResized(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    // False vetoes the change.
    virtual bool onSmartComponentVisibilityChanging(SmartComponent*, bool) { return true; }
    virtual void onSmartComponentShowingChanged(SmartComponent*, bool) {}
    virtual void onSmartComponentBeingDeleted(SmartComponent*) {}
    // Text boxes: a commit, the end of an edit, and a commit by the return key.
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    virtual void onSmartComponentTextValidated(SmartComponent*, bool) {}
    virtual void onSmartComponentReturnKeyPressed(SmartComponent*) {}
    virtual void onAllGUILoaded() {}

    const std::string& GetListenerName() const { return mListenerName; }
    std::size_t GetWatchedCount() const { return mWatched.size(); }

private:
    friend class SmartComponent;
    std::string mListenerName;
    bool mBeingDestroyed = false;
    std::unordered_set<SmartComponent*> mWatched;
};

// Extra signal and slot names of a component (the parameter binding).
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;
    virtual bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) = 0;
};

// A child owned by its parent, with its bounds as fractions of the parent
// and its bounds at global scale 1.
struct SRelativeChild
{
    std::string name;
    std::unique_ptr<SmartComponent> child;
    double relativeX = 0.0;
    double relativeY = 0.0;
    double relativeWidth = 0.0;
    double relativeHeight = 0.0;
    double unscaledX = 0.0;
    double unscaledY = 0.0;
    double unscaledWidth = 0.0;
    double unscaledHeight = 0.0;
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

// How a relative child follows its parent.
enum EScaleMode : int32_t
{
    kScaleFixed = 0,
    kScaleResizing = 1,
    kScaleGlobal = 2,
    kScaleDesktop = 3,
};

class SmartComponent : public juce::Component, public ADrawable, public Slots, public Signals
{
public:
    explicit SmartComponent(const std::string& title);
    ~SmartComponent() override;

    // Children ----------------------------------------------------------------
    // Takes ownership and records the child's bounds relative to this one.
    virtual void AddRelativeChild(SmartComponent* child);
    // Removes the first record of child and destroys the child.
    virtual void RemoveRelativeChild(SmartComponent* child);
    // Removes the first record of child; the caller owns the child again.
    void DetachRelativeChild(SmartComponent* child);
    // Removes the first record of that name; its child is returned, no longer owned.
    SmartComponent* ReleaseRelativeChild(const std::string& name);
    virtual void ClearRelativeChildren();
    SmartComponent* GetRelativeChild(std::size_t index) const;
    // Records new bounds for child (fractions and scale-1 bounds); does not move it.
    void SetRelativeChildBounds(SmartComponent* child, int x, int y, int w, int h);
    void SetRelativeChildBounds(SmartComponent* child, juce::Rectangle<int> bounds);
    void SetRelativeChildWidth(SmartComponent* child, int w);
    void SetRelativeChildHeight(SmartComponent* child, int h);
    // Records this component's current bounds in its smart parent.
    void UpdateScaledPosition();
    // The first relative child of that name (searched below when recursive).
    SmartComponent* FindChild(const std::string& name, bool recursive = false) const;
    const std::vector<SRelativeChild>& GetRelativeChildren() const { return mRelativeChildren; }
    // The render context of the nearest root view above (or this one); null without one.
    virtual RenderContext* GetOwnRenderContext() { return nullptr; }
    RenderContext* FindRenderContext();
    // The interface's global scale; 1 without a render context.
    virtual float GetGlobalScale();
    // Removes and destroys the relative children from index on.
    void RemoveRelativeChildrenFrom(std::size_t index);

    // Layout -------------------------------------------------------------------
    // Places the relative children by their scale modes, sizes the drawables,
    // applies the rotation, then emits "HeightChanged" and "WidthChanged".
    virtual void UpdateLayout();
    virtual void ResizeDrawables();
    virtual void OnScreenBoundsChanged();
    virtual juce::Rectangle<int> GetScaledBounds();
    // The bounding box of the transformed corners, clamped to int.
    static juce::Rectangle<int> TransformRectangle(juce::Rectangle<int> rect, const juce::AffineTransform& transform);
    // The user-area height of the component's display below its y position.
    virtual int GetAvailableScreenHeight();
    void SetRotation(float degrees);
    float GetRotation() const { return mRotation; }
    // A transform applied after the rotation (the editor's zoom of the root).
    void SetViewTransform(const juce::AffineTransform& transform);
    int GetScaleMode() const { return mResizeMode; }
    void SetScaleMode(int mode) { mResizeMode = mode; }

    // OpenGL -------------------------------------------------------------------
    // Render thread: draws the OpenGL parts of the subtree, each child
    // clipped to its bounds (offset: this component in the root's pixels).
    virtual void RenderOpenGLTree(juce::Point<int> offset);
    virtual void RenderOpenGLWithinParentContext() {}
    virtual void NewOpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsOpenGLRendered() const { return mOpenGLRendered; }
    void SetOpenGLRendered(bool on) { mOpenGLRendered = on; }
    virtual void RegisterOpenGLUseInRoot();
    virtual bool IsOpenGLRenderingNeeded() const;
    juce::Colour GetOpenGLOverlayColour() const { return mOpenGLOverlayColour; }
    void SetOpenGLOverlayColour(juce::Colour colour) { mOpenGLOverlayColour = colour; }

    // Snapshots: a component in snapshot mode paints one cached image of its
    // subtree instead of painting it.
    void SetSnapshotMode(bool on);
    bool IsSnapshotActive() const { return mSnapshotActive; }
    bool IsSnapshotStale() const { return mSnapshotStale; }
    const juce::Image& GetSnapshot() const { return mSnapshot; }
    // Rebuilds a stale snapshot, else forwards to the visible children.
    virtual void Refresh();
    juce::Image CreateSnapshot();
    void CreateSnapshotOfArea(juce::Image& target, juce::Rectangle<int> area);
    void RenderOpenGLIntoSnapshot(juce::Graphics& g, juce::Rectangle<int> area);

    // Painting -----------------------------------------------------------------
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void enablementChanged() override;
    virtual void PaintSmartComponent(juce::Graphics& g);
    // The veil of a disabled widget; widgets call it from their painting.
    virtual void PaintDisabledState(juce::Graphics& g);
    virtual void PaintOverlay(juce::Graphics& g);
    virtual void UpdateColoursFromSkin();
    virtual const juce::Colour& GetHoverBackgroundColour() const { return mHoverColour; }
    void SetHoverColour(juce::Colour colour);
    void SetHighlighted(bool on);
    bool IsHighlighted() const { return mHighlighted; }
    // The mouse is over the component itself, or hover is forced.
    virtual bool IsHovered() const;
    // isMouseOver(false) from the mouse sources' own state, without asking the
    // window system where the pointer is; cheap enough for every paint.
    bool IsMouseSourceOver() const;
    void SetForcedHover(bool on) { mForcedHover = on; }
    // Every point of the bounds counts as a hit, whatever the image's alpha.
    void SetIgnoreAlphaInHitTest(bool ignore) { mIgnoreAlphaInHitTest = ignore; }
    bool IsAlphaIgnoredInHitTest() const { return mIgnoreAlphaInHitTest; }
    float GetAlphaHitTestThreshold() const { return mAlphaHitTestThreshold; }
    void SetClickOnMouseDown(bool on) { mClickOnMouseDown = on; }
    bool IsClickOnMouseDown() const { return mClickOnMouseDown; }
    juce::Colour GetDisableColour() const { return mDisableColour; }
    void SetDisableColour(juce::Colour colour) { mDisableColour = colour; }
    juce::Colour GetBackgroundDisableColour() const { return mBackgroundDisableColour; }
    void SetBackgroundDisableColour(juce::Colour colour) { mBackgroundDisableColour = colour; }
    juce::Colour GetTextDisableColour() const { return mTextDisableColour; }
    juce::Colour GetEnabledTextColour() const { return mEnabledTextColour; }
    void SetForegroundColour(juce::Colour colour) { mForegroundColour = colour; }
    void SetGradients(bool background, bool foreground);
    void SetEllipsize(bool on) { mEllipsize = on; }
    bool GetDebugInspection() const { return mDebugInspection; }
    void SetDebugInspection(bool on) { mDebugInspection = on; }

    // Images by key ("bg-image", "bg-image-hover", "image", widget keys).
    bool LoadImage(const std::string& key, const std::string& name, bool search);
    // An image strip: the manager looks for its first frame.
    bool SetImage(const std::string& key, const std::string& name);
    void SetImageEntry(const std::string& key, const std::string& name);
    void RemoveImage(const std::string& key);
    bool HasImage(const std::string& key) const;
    const std::string& GetImageName(const std::string& key) const;
    const juce::Image& GetImage(const std::string& key) const;
    bool GetImageSize(const std::string& key, int& width, int& height) const;
    bool GetStripFrameSize(const std::string& key, uint32_t index, int& width, int& height) const;
    juce::Image GetStripFrame(const std::string& key, uint32_t index) const;
    virtual void AdjustSizeToImage(const std::string& key);
    bool SetBackgroundImageName(const std::string& name) { return LoadImage("bg-image", name, true); }
    bool SetBackgroundHoverImageName(const std::string& name) { return LoadImage("bg-image-hover", name, true); }
    void RemoveBackgroundImage() { RemoveImage("bg-image"); }
    void RemoveBackgroundHoverImage() { RemoveImage("bg-image-hover"); }
    const juce::Image& GetBackgroundImage() const { return GetImage("bg-image"); }
    const juce::Image& GetBackgroundHoverImage() const { return GetImage("bg-image-hover"); }
    std::string GetBackgroundImageName() const { return GetImageName("bg-image"); }
    void SetBackgroundImageCorners(bool on) { mBgImageCorners = on; }
    void SetReplacementImage(const juce::Image& image) { mReplacementImage = image; }
    // The name without its extension: up to the last "." after the last "/".
    static std::string NameWithoutExtension(const std::string& name);

    // Extra drawables, owned, drawn and sized with the component.
    void AddDrawable(IDrawable* drawable);
    IDrawable* GetDrawable(const std::string& name) const;
    std::size_t GetDrawableCount() const { return mExtraDrawables.size(); }
    // Hands the extra drawables over: the component no longer draws them.
    std::vector<std::unique_ptr<IDrawable>> TakeDrawables()
    {
        std::vector<std::unique_ptr<IDrawable>> taken;
        taken.swap(mExtraDrawables);
        return taken;
    }

    // Size from text.
    void FitWidthToText();
    void FitSizeToText(const std::string& text, int extra);
    void FitSizeToCurrentText() { FitSizeToText(GetText(), 0); }
    void SetFitToText(bool height, bool width);

    void SetDropShadow(bool on);
    bool HasDropShadow() const { return mDropShadow != nullptr && getComponentEffect() == mDropShadow.get(); }

    // Listeners ------------------------------------------------------------------
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    std::size_t GetListenerCount() const { return mListeners.size(); }
    const std::set<ISmartComponentListener*>& GetListeners() const { return mListeners; }
    // Tells the listeners that the widget's state changed.
    void NotifyChanged();
    // A component with an address opens it on a click; the pointer shows it.
    virtual void SetURL(const std::string& url);
    const std::string& GetURL() const { return mUrl; }
    void SetAlphaRecursive(bool recursive, float alpha);
    // "Component <name> (x:..,y:..)(w:..,h:..)" and its parent's size.
    std::string DescribeEventPosition(int x, int y) const;

    // Build hooks ---------------------------------------------------------------
    virtual void UpdateRootViewFromParent();
    virtual void UpdateAfterChildrenLoading() {}
    virtual void InitAfterAllGUILoaded(SmartComponent* /*root*/) {}
    virtual void BuildDynamicChildren() {}

    // State the slots act on ----------------------------------------------------
    virtual void SetText(const std::string& text);
    void SetText(std::string_view text) override { SetText(std::string(text)); }
    void SetText(const char* text) { SetText(std::string(text)); }
    // "TextChanged" and "TextChangedVoid" with the current text, for widgets
    // that commit their text in steps of their own.
    void EmitTextChanged();
    // The text colour while enabled; also the disabled one until that is set.
    void SetTextColour(juce::Colour colour) override;
    void SetTextColour(uint32_t colour) { SetTextColour(juce::Colour(colour)); }
    virtual void OpenComponent(const std::string& text);
    virtual void CloseComponent(const std::string& text);
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    // The component's size, its position kept (the drawable follows at the
    // layout).
    void SetSize(int width, int height) override;
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void UpdateOnColorChanged() {}
    // Sets the process-wide skin and re-colours this subtree from it.
    virtual void SetSkin(const std::string& skin);

    const std::string& GetTooltipText() const { return mTooltip; }
    void SetTooltipText(const std::string& text) { mTooltip = text; }
    // Where the tooltip shows beside the component.
    int GetTooltipOffsetX() const { return mTooltipOffsetX; }
    int GetTooltipOffsetXLeft() const { return mTooltipOffsetXLeft; }
    int GetTooltipOffsetY() const { return mTooltipOffsetY; }
    uint32_t GetTextColour() const { return mTextColour.getARGB(); }
    uint32_t GetBackgroundColour() const { return mBackgroundColour.getARGB(); }
    uint32_t GetBorderColour() const { return mBorderColour.getARGB(); }
    uint32_t GetForegroundColour() const { return mForegroundColour.getARGB(); }
    bool IsForegroundGradient() const { return mFgGradient; }
    bool IsBorderShown() const { return mBorder; }
    // The process-wide skin the component was last coloured from.
    std::string GetSkinName() const;
    juce::Rectangle<int> GetInitialBounds() const { return mInitialBounds; }
    const SFlexItem& GetFlexItem() const { return mFlexItem; }
    int GetResizeMode() const { return mResizeMode; }
    bool GetCheckBounds() const { return mCheckBounds; }
    bool ShouldSaveBounds() const { return mShouldSaveBounds; }
    void SetShouldSaveBounds(bool value) { mShouldSaveBounds = value; }
    juce::Rectangle<float> GetExcludedRegion() const { return mExcludedRegion; }
    juce::Point<int> GetPopupPosition() const { return mPopupPosition; }

    // The learn overlay whose controller label is drawn over the children.
    void SetLearnLabel(const MidiAssignable* overlay) { mLearnLabel = overlay; }
    const MidiAssignable* GetLearnLabel() const { return mLearnLabel; }
    void SetSignalSlotExtension(IRegisterSignalSlotListener* extension) { mExtension = extension; }
    IRegisterSignalSlotListener* GetSignalSlotExtension() const { return mExtension; }

    // The attributes every component has, by name ("smartcomponent").
    const AttributesMap& GetAttributesMap() const override;
    void SetTitle(const std::string& title);

    // Signals and slots -----------------------------------------------------------
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // Reads the attributes every component element understands: geometry,
    // flags, texts. Throws CException for invalid values.
    static void GetSmartComponentAttribute(xml_tools::Node* node, SmartComponent* component, SShared& shared);

    // JUCE ---------------------------------------------------------------------
    void resized() override;
    void moved() override;
    // Listeners may veto a change of visibility.
    void setVisible(bool shouldBeVisible) override;
    // Back to the visibility last asked through setVisible, without telling
    // anyone.
    void RestoreVisibility();
    // Tells the listeners, then the visible relative children, that the
    // showing state of this subtree changed.
    virtual void OnShowingChanged(bool showing);
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

protected:
    // Makes the signal and registers it once: asked again, the registered
    // signal, its connections and its pointer stay.
    template <typename Sig>
    bool CreateSignal(std::unique_ptr<boost::signals2::signal<Sig>>& member, const std::string& name,
                      ESignalSlotType type)
    {
        if (member)
            return true;
        member = std::make_unique<boost::signals2::signal<Sig>>();
        RegisterSignal<Sig>(name, type, member.get());
        return true;
    }

private:
    friend struct SmartComponentAttributeReader;
    void LogGuiEvent(const char* word, const juce::MouseEvent& event) const;
    SmartComponent* FindChildBelow(const std::string& name) const;
    SRelativeChild* FindRecord(const SmartComponent* child);
    // Erases the record at index and moves the index of those after it.
    void EraseRecordAt(std::size_t index);
    void RecordBounds(SRelativeChild& record, juce::Rectangle<int> bounds, float scale) const;
    SmartComponent* SmartParent() const;
    bool RefreshInsideSnapshot();
    bool AnyAncestorDisabled() const { return !isEnabled(); }
    juce::Font FittingFont() const;
    bool ExcludeRegion(juce::Graphics& g) const;
    const juce::Displays::Display* FindDisplay() const;
    juce::Point<float> ScreenPosition() const;
    void ApplyRotation();

    std::string mTooltip;
    int mTooltipOffsetX = 0;
    int mTooltipOffsetXLeft = 0;
    int mTooltipOffsetY = 0;
    juce::Colour mDisableColour{0xD4555555u};
    juce::Colour mBackgroundDisableColour{kColourNotSet};
    juce::Colour mForegroundColour{kColourNotSet};
    juce::Colour mTextDisableColour{kColourNotSet};
    juce::Colour mEnabledTextColour{kColourNotSet};
    juce::Colour mOpenGLOverlayColour{kColourNotSet};
    juce::Colour mHoverColour;
    bool mBgGradient = false;
    bool mFgGradient = false;
    bool mBgImageCorners = false;
    bool mEllipsize = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    std::vector<std::pair<std::string, std::string>> mImages;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    std::unique_ptr<juce::DropShadowEffect> mDropShadow;
    bool mHighlighted = false;
    juce::Image mReplacementImage;
    juce::Image mSnapshot;
    bool mSnapshotActive = false;
    bool mSnapshotStale = false;
    bool mInsideSnapshot = false;
    bool mOpenGLRendered = false;
    float mRotation = 0.0f;
    juce::AffineTransform mViewTransform;
    bool mIgnoreAlphaInHitTest = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    bool mClickOnMouseDown = false;
    bool mForcedHover = false;
    bool mRequestedVisibility = true;
    bool mDebugInspection = false;
    juce::Rectangle<int> mInitialBounds;
    SFlexItem mFlexItem;
    int mResizeMode = 1;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    juce::Rectangle<float> mExcludedRegion;
    juce::Point<int> mPopupPosition{2147483647, 2147483647};
    std::vector<SRelativeChild> mRelativeChildren;
    // Position of each child's record: interfaces hold tens of thousands of
    // siblings, and a scan per added child made building quadratic.
    std::unordered_map<const SmartComponent*, std::size_t> mRecordIndex;
    std::set<ISmartComponentListener*> mListeners;
    std::string mUrl;
    IRegisterSignalSlotListener* mExtension = nullptr;
    const MidiAssignable* mLearnLabel = nullptr;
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
