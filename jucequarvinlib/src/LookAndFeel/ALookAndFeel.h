#pragma once

#include "CSingleton.h"
#include "LookAndFeel/StyleContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Metric constants a "lookandfeel" element may set.
namespace LookAndFeelConstants
{
inline constexpr const char* kComboRoundedCorner = "combo-roundedcorner";
inline constexpr const char* kComboTwoTriangles = "combo-two-triangles";
inline constexpr const char* kComboTextPadding = "combo-txt-padding";
inline constexpr const char* kScrollbarRoundedCorner = "scrollbar-roundedcorner";
inline constexpr const char* kScrollbarThumbIndent = "scrollbar-thumbindent";
inline constexpr const char* kPopupMenuItemHeight = "popupmenu-item-height";
}  // namespace LookAndFeelConstants

// The look-and-feel of the whole interface, one per process (JUCE's default).
// Tool windows derive their own from it; only the process-wide instance owns
// the colour registry and the font service and tears them down when it goes.
class ALookAndFeel : public juce::LookAndFeel_V3, public CSingleton<ALookAndFeel>
{
    friend class CSingleton<ALookAndFeel>;

public:
    ~ALookAndFeel() override;

    static ALookAndFeel* GetInstance() { return CSingleton<ALookAndFeel>::GetInstance(); }

    // JUCE's controls (drawing of Parts "controls").
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isHighlighted, bool isDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                              bool isDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                     bool isHighlighted, bool isDown) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    // A bubble drawn larger than its units (a desktop bubble at the host's
    // scale) names its scale in this property: arrow, corners and outline follow.
    static constexpr const char* kBubbleScaleProperty = "bubble-scale";
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    // A rounded fill in the bar's foreground colour (a sliding block while
    // busy) over the status bar's own background; the text in the interface's
    // font, dark over the fill and light beside it.
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& textToShow) override;
    bool isProgressBarOpaque(juce::ProgressBar&) override { return false; }

    // Menus and windows.
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawFileBrowserRow(juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                            juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    // Carets blink only while their editor has the focus.
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;
    // Every font by name resolves to a bundled one: the glyph and icon fonts
    // by their names, any other (the system's sans, serif, mono included) to
    // Inter, semi-bold when bold. Text looks the same on every machine.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    // Makes this the look of every window the interface opens (menus,
    // dialogs, file choosers) and of fonts made by name; Uninstall undoes it.
    void InstallAsDefault();
    static void UninstallDefault();

    // Applies a "lookandfeel" element (may be null); returns true.
    virtual bool InitFromXML(const xml_tools::Node* node, const SStyleContext& context);
    virtual juce::Font GetIconFont();
    virtual juce::Font GetDefaultPopupMenuFont();
    virtual juce::Font GetGlyphFont();
    virtual void SetPopupMenuFont(const juce::Font& font);
    virtual void StrokeGlowingPath(juce::Graphics&, const juce::Path&, juce::Colour, float lineThickness,
                                   float glowThickness);
    virtual void FillGlowingPath(juce::Graphics&, const juce::Path&, juce::Colour, float glowThickness);
    virtual void DrawGlow(juce::Graphics&, const juce::Path&, juce::Colour, float thickness);
    virtual void ApplyColours();

    // A metric constant; a missing name reads as 0 and is added.
    float GetConstant(const std::string& name);
    bool UsesStandardToggleDrawing() const { return mUseStandardToggleDrawing; }
    const juce::DrawableText& GetCloseGlyph(int index) const { return mCloseGlyphs[size_t(index)]; }

    // Alpha of each glow stroke for a colour alpha, widest first.
    static std::array<juce::uint8, 4> GlowAlphas(juce::uint8 alpha);

protected:
    struct ToolWindowTag
    {
    };
    // For the look-and-feels of tool windows: never the process-wide one.
    explicit ALookAndFeel(ToolWindowTag);

private:
    ALookAndFeel();
    void Construct();

    bool mProcessWide = false;
    bool mUseStandardToggleDrawing = true;
    std::map<std::string, float> mConstants;
    juce::Font mPopupMenuFont;
    std::array<juce::DrawableText, 3> mCloseGlyphs;
};

}  // namespace Quarvin::JuceQuarvinLib
