/*
 * Builds and runs one row of a browser list: its text, an optional remove button, an optional lock
 * icon and its hover highlight. The constructor creates the child parts and then applies the
 * style, which ends by placing them; later layout updates place them again. Entering the row's
 * mouse group opens the remove button and leaving it closes the button, while a click on it is
 * passed to the container, which carries out the removal. Either part may be absent, so code that
 * touches one checks for it first.
 */
#include "UISamples/Browser/SampleBrowserItem.h"

#include "UISamples/Browser/BrowserFiles.h"
#include "UISamples/Browser/SoundDesignFlags.h"

#include "LookAndFeel/AFont.h"
#include "Widgets/Button.h"

#include "CLog.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

namespace
{
// Icons of the packaged icon font: a bin for removal, a lock for factory banks.
constexpr juce::juce_wchar kRemoveGlyph = 0xF014;
constexpr juce::juce_wchar kLogoGlyph = 0xF023;

// A failed font lookup is logged and replaced by a default font, so the row can still be built,
// though its glyphs may not show as icons.
juce::Font IconFont()
{
    try
    {
        return AFont::GetInstance()->GetFont(FontNames::kIconFont);
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "[SAMPLE BROWSER] ", e.what());
        return {};
    }
}

std::string GlyphText(juce::juce_wchar glyph)
{
    // The glyph becomes UTF-8 text: 0xF014 turns into the three bytes EF 80 94.
    return juce::String::charToString(glyph).toStdString();
}
}  // namespace

SampleBrowserItem::SampleBrowserItem(const std::string& name, bool isProtected, bool showLogo,
                                     const SampleBrowserItemStyle& style, bool ownerFlag, int32_t soundDesignFlags)
    : SmartComponent(name), ISmartComponentListener(name), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mProtected(isProtected), mOwnerFlag(ownerFlag)
{
    SetEllipsize(true);
    SetText(BrowserFiles::DisplayName(name, style.showExtension));
    // A protected row gets a remove button too when the factory editing bit is set, so it can
    // carry both the button and the lock.
    if (!mProtected || (soundDesignFlags & kFactoryEditingFlag) != 0)
    {
        mRemove = std::make_unique<Button>(name + "_Remove", false);
        mRemove->SetFont(IconFont());
        mRemove->SetText(GlyphText(kRemoveGlyph));
        mRemove->AddListener(this);
        // Added without being made visible, unlike the logo; OnMouseEnterGroup opens it.
        addChildComponent(mRemove.get());
        mRemove->toFront(false);
    }
    if (mProtected && showLogo)
    {
        mLogo = std::make_unique<SmartComponent>(name + "_Logo");
        mLogo->SetFont(IconFont());
        mLogo->SetText(GlyphText(kLogoGlyph));
        // Clicks on the icon fall through to the row, so the area it covers still selects the
        // item.
        mLogo->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(mLogo.get());
    }
    // Must come after both parts exist, because it colours them and lays them out.
    ApplyStyle(style);
}

SampleBrowserItem::~SampleBrowserItem()
{
    // Unregisters while the row is still whole, so the button's destruction as a member cannot
    // call back into a row that is being destroyed.
    if (mRemove)
        mRemove->RemoveListener(this);
}

void SampleBrowserItem::ApplyStyle(const SampleBrowserItemStyle& style)
{
    SetTextColour(style.textColour);
    SetFont(style.font);
    mJustification = style.justification;
    SetHoverColour(style.hoverColour);
    // A thickness or radius of zero leaves the present border or corners untouched; it does not
    // switch them off.
    if (style.borderThickness > 0.0f)
    {
        // The drawable keeps sizes relative to the row's width.
        mBorder = true;
        SetBorderThickness(style.borderThickness);
        mBorderColour = style.borderColour;
    }
    if (style.cornerRadius > 0.0f)
    {
        mRoundedCorners = kAllSides;
        SetRoundedCornersSize(style.cornerRadius);
    }
    mTextInset = style.textInset;
    if (mRemove)
    {
        mRemove->SetIgnoreAlphaInHitTest(true);
        // The cast selects the 0 to 255 overload of withAlpha: 0x1A is 26, about 10 percent
        // opacity. SetColours passes 0xB2, about 70 percent, for the same argument.
        mRemove->SetTextColours(style.textColour.withAlpha(uint8_t(0x1A)).getARGB(), style.textColour.getARGB(),
                                style.textColour.getARGB());
        mRemove->repaint();
    }
    if (mLogo)
        mLogo->SetTextColour(style.textColour);
    LayoutParts();
}

void SampleBrowserItem::SetColours(juce::Colour text, juce::Colour border)
{
    SetTextColour(text);
    if (mLogo)
        mLogo->SetTextColour(text);
    if (mRemove)
        mRemove->SetTextColours(text.withAlpha(uint8_t(0xB2)).getARGB(), text.getARGB(), text.getARGB());
    mBorderColour = border;
}

void SampleBrowserItem::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    LayoutParts();
}

// Puts the remove button at the right, the logo at the left and the text between them. With a
// width of 200, a height of 25, an inset of 4 and both parts present, the button starts at 175,
// the logo takes int(22.5) = 22, and the text starts at 26 and is 149 wide.
void SampleBrowserItem::LayoutParts()
{
    const int w = getWidth();
    const int h = getHeight();
    int removeWidth = 0;
    int logoWidth = 0;
    const auto sizeGlyph = [h](SmartComponent& part) {
        juce::Font font = part.GetStoredFont();
        // The height is set outright and not scaled from the old one, so repeated layouts do not
        // shrink the glyph.
        part.SetFont(font.withHeight(0.6f * float(h)));
    };
    if (mRemove)
    {
        mRemove->setBounds(w - h, 0, h, h);
        sizeGlyph(*mRemove);
        removeWidth = h;
    }
    if (mLogo)
    {
        mLogo->setBounds(0, 0, h, h);
        sizeGlyph(*mLogo);
        logoWidth = int(float(h) * 0.9f);
    }
    // Text bounds wait until the row has a width; the max keeps at least one pixel when the parts
    // fill a narrow row.
    if (w > 0)
    {
        SetTextXPixels(float(mTextInset + logoWidth));
        SetTextWPixels(float(std::max(1, w - logoWidth - removeWidth - mTextInset)));
    }
}

void SampleBrowserItem::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mRemove.get() && mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

void SampleBrowserItem::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component != nullptr && component == mRemove.get())
    {
        // The button is already being deleted elsewhere, so the pointer gives up ownership without
        // deleting; a reset here would delete it twice.
        removeChildComponent(mRemove.get());
        (void)mRemove.release();
    }
}

void SampleBrowserItem::OnMouseEnterGroup()
{
    if (mRemove)
        mRemove->OpenComponent({});
    // The forced hover holds until OnMouseExitGroup clears it, so the highlight does not depend on
    // the row's own hover state.
    SetForcedHover(true);
    repaint();
}

void SampleBrowserItem::OnMouseExitGroup()
{
    if (mRemove)
        mRemove->CloseComponent({});
    SetForcedHover(false);
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
