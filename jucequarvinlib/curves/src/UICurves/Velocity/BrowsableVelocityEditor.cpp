/*
 * Offers velocity curve presets in a popup menu and carries out the choice: load a curve, delete a
 * user one, or save the current one. A click on the list button runs BuildMenu and ShowMenu; the
 * answer arrives later in OnMenuResult, which calls LoadProfile or OpenSaveDialog, and the
 * dialog's OK leads to SaveVelocityCurveFile. Menu ids are list positions plus one, so the menu
 * entries, mCurveNames and mIsUserCurve have to stay in the same order. UpdateAfterChildrenLoading
 * must run first, since it finds the curve editor and the button the other steps use.
 */
#include "UICurves/Velocity/BrowsableVelocityEditor.h"

#include "LookAndFeel/AFont.h"

#include "UICurves/Velocity/VelocityProfiles.h"

#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/Button.h"
#include "Widgets/OkCancelDialog.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

// The menu pointer is borrowed: BuildMenu stores the item inside that same VelocityCurveMenu,
// which therefore outlives it. The name doubles as the text drawn in the entry and, for a user
// curve, as the stem of the file to delete.
VelocityCurvePopupItem::VelocityCurvePopupItem(const std::string& name, bool isUser, bool isCurrent,
                                               VelocityCurveMenu* menu)
    : SmartComponent(name), mIsUser(isUser), mIsCurrent(isCurrent), mMenuState(menu)
{
}

bool VelocityCurvePopupItem::IsHighlighted() const
{
    // PopupMenu wraps the item in a CustomComponent of its own, and that wrapper knows the
    // highlight, also when it was set from the keyboard. Without a wrapper, outside an open menu,
    // the answer is false.
    const auto* wrapper = findParentComponentOfClass<juce::PopupMenu::CustomComponent>();
    return wrapper != nullptr && wrapper->isItemHighlighted();
}

void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& event)
{
    // This only leaves a mark; the click still goes on to choose the entry, and OnMenuResult reads
    // the mark together with the entry's id. With an entry 200 pixels wide, a press beyond x = 186
    // asks for deletion.
    if (mIsUser && mMenuState && static_cast<float>(juce::roundToInt(event.position.x)) > 0.93f * getWidth())
        mMenuState->deleteRequested = true;
}

void VelocityCurvePopupItem::PaintSmartComponent(juce::Graphics& g)
{
    const bool highlighted = IsHighlighted();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(highlighted ? mHoverColour : mBackgroundColour);
    g.fillAll();
    const juce::Colour text = highlighted || mIsCurrent ? mSelectedTextColour : mItemTextColour;
    g.setColour(text);
    g.setFont(GetCurrentFont().withHeight(0.55f * h));
    g.drawText(getName(), juce::Rectangle<int>(static_cast<int>(0.09f * w), 0, static_cast<int>(0.9f * w), getHeight()),
               juce::Justification::centredLeft, true);
    // Factory entries end here, without a delete sign, matching mouseDown, which ignores them too.
    if (!mIsUser)
        return;
    // The delete glyph of the icon font, centred in the last tenth; a drawn
    // cross when the icon font could not be loaded.
    const juce::Rectangle<int> box(static_cast<int>(0.9f * w), 0, static_cast<int>(0.1f * w), getHeight());
    if (mIconFont)
    {
        g.setFont(mIconFont->withHeight(0.7f * h));
        g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)), box,
                   juce::Justification::centred, false);
        return;
    }
    // The cross scales with the entry: at a height of 52 its side is 13, so both strokes reach 6.5
    // pixels from the centre in x and y.
    const float side = 0.25f * h;
    const juce::Point<float> centre = box.toFloat().getCentre();
    g.drawLine(centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2, 1.5f);
    g.drawLine(centre.x - side / 2, centre.y + side / 2, centre.x + side / 2, centre.y - side / 2, 1.5f);
}

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor() = default;

SmartComponent* BrowsableVelocityEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // Held by a unique_ptr until the end, so that an exception while attributes are read still
    // frees the editor. The caller receives a raw pointer and with it the ownership.
    auto editor = std::make_unique<BrowsableVelocityEditor>(name);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // An absent attribute leaves the field as it was, so the colours stay fully transparent by
    // default.
    const auto readColour = [&](const char* attribute, juce::Colour& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    };
    readColour("browser-text-color", editor->mBrowserTextColour);
    readColour("browser-hover-color", editor->mBrowserHoverColour);
    // The menu entries' height at the designed size; they scale with the component.
    const double itemHeight =
        Utils::GetAttributeDouble("item-height", node, style, kDesignedItemHeight, shared.numericConstants, 400.0);
    // Turning NaN or infinity into an int is undefined, hence the finite test before the cast;
    // such values fall back to the designed height.
    editor->mDesignedItemHeight =
        std::isfinite(itemHeight) ? std::clamp(static_cast<int>(itemHeight), 8, 400) : kDesignedItemHeight;
    return editor.release();
}

void BrowsableVelocityEditor::SetFolders(const std::string& factory, const std::string& user)
{
    // An empty string brings back the default, because FactoryFolder and UserFolder look at these
    // fields anew on each call.
    mFactoryFolder = factory;
    mUserFolder = user;
}

std::string BrowsableVelocityEditor::FactoryFolder() const
{
    return mFactoryFolder.empty() ? VelocityProfiles::FactoryFolder() : mFactoryFolder;
}

std::string BrowsableVelocityEditor::UserFolder() const
{
    return mUserFolder.empty() ? VelocityProfiles::UserFolder() : mUserFolder;
}

void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    // The children are found by name: an editor called "Velocity" needs "Velocity Editor" and
    // "Velocity List Button". A missing child, or one of another type, gives a null pointer; that
    // is logged and loading goes on, so later methods must keep testing both pointers.
    mCurveEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(FindChild(name + " Editor"));
    mListButton = dynamic_cast<Button*>(FindChild(name + " List Button"));
    if (!mCurveEditor || !mListButton)
        CLog::Log("gui", CLog::kError, "BrowsableVelocityEditor ", name, ": needs the children \"", name,
                  " Editor\" (a velocity curve editor) and \"", name, " List Button\" (a button)");
    if (mListButton)
        mListButton->AddListener(this);
    ListVelocityCurveFiles();
    mCurrentCurveName.clear();
    // Remembers the entry height as a share of the component's height at load. With 52 designed
    // and a height of 260 the ratio is 0.2, and BuildMenu makes entries of 78 pixels once the
    // component is 390 high. The test avoids dividing by zero.
    mItemHeightRatio =
        getHeight() > 0 ? static_cast<float>(mDesignedItemHeight) / static_cast<float>(getHeight()) : 1.0f;
}

void BrowsableVelocityEditor::ListVelocityCurveFiles()
{
    // Both vectors are refilled together because one index is used for both. An index taken before
    // this call may name another curve after it, or none.
    mCurveNames.clear();
    mIsUserCurve.clear();
    for (const auto& entry : VelocityProfiles::List(FactoryFolder(), UserFolder()))
    {
        mCurveNames.push_back(entry.name);
        mIsUserCurve.push_back(entry.isUser);
    }
}

void BrowsableVelocityEditor::AddItems(VelocityCurveMenu& state)
{
    // Clearing first lets OnMenuResult call this again after erasing an entry, and drops the
    // menu's references to the old components.
    state.menu.clear();
    state.menu.addSectionHeader("Velocity Curve Presets");
    for (std::size_t i = 0; i < state.items.size(); ++i)
    {
        auto& item = *state.items[i];
        // Ids start at 1 because PopupMenu reports 0 when it is dismissed. Three curves get 1 to 3
        // and "Save As" gets 4. The menu refers to the item without owning it, so state.items must
        // live as long as the menu does.
        state.menu.addCustomItem(static_cast<int>(i) + 1, item, item.getWidth(), state.itemHeight, true, nullptr,
                                 item.getName());
    }
    state.menu.addSeparator();
    state.menu.addItem(static_cast<int>(state.items.size()) + 1, "Save As", true, false);
}

std::shared_ptr<VelocityCurveMenu> BrowsableVelocityEditor::BuildMenu()
{
    ListVelocityCurveFiles();
    auto state = std::make_shared<VelocityCurveMenu>();
    const float height = static_cast<float>(getHeight()) * mItemHeightRatio;
    // The limits keep entries usable when the component is very small or very large; a height that
    // is not finite falls back to the designed one.
    state->itemHeight = std::isfinite(height) ? std::clamp(static_cast<int>(height), 8, 400) : mDesignedItemHeight;
    // Without a curve editor this counts as edited, so no entry is marked as current.
    const bool edited = !mCurveEditor || mCurveEditor->IsEditedSinceLoad();
    const juce::Colour text =
        mListButton ? juce::Colour(mListButton->GetCurrentTextColour()) : juce::Colour(0xFFFFFFFFu);
    std::optional<juce::Font> iconFont;
    // The icon font is optional: a failure is logged and the entries draw a cross instead, so the
    // menu still opens.
    try
    {
        iconFont = AFont::GetInstance()->GetFont(FontNames::kGlyphFont);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[velocity curves] no icon font: ", e.what());
    }
    for (std::size_t i = 0; i < mCurveNames.size(); ++i)
    {
        // A curve changed since it was loaded no longer matches its file, so its entry loses the
        // mark.
        const bool current = !edited && static_cast<int>(i) == mCurrentCurveIndex;
        auto item = std::make_unique<VelocityCurvePopupItem>(mCurveNames[i], mIsUserCurve[i], current, state.get());
        item->mHoverColour = mBrowserHoverColour;
        item->setRepaintsOnMouseActivity(!mBrowserHoverColour.isTransparent());
        if (mListButton)
            item->SetFont(mListButton->GetCurrentFont());
        item->mIconFont = iconFont;
        item->mItemTextColour = text;
        item->mSelectedTextColour = mBrowserTextColour;
        if (current)
        {
            // Moves a channel one sixth of the way to white: 100 becomes 255 - 155 * 0.8333333,
            // about 125.8, cut to 125. The current entry thus gets a paler shade of the hover
            // colour, with the same alpha.
            const auto lighten = [](juce::uint8 c) {
                return static_cast<juce::uint8>(255.0 - (255.0 - c) * 0.8333333);
            };
            item->mBackgroundColour =
                juce::Colour(lighten(mBrowserHoverColour.getRed()), lighten(mBrowserHoverColour.getGreen()),
                             lighten(mBrowserHoverColour.getBlue()), mBrowserHoverColour.getAlpha());
        }
        state->items.push_back(std::move(item));
    }
    AddItems(*state);
    return state;
}

void BrowsableVelocityEditor::ShowMenu(const std::shared_ptr<VelocityCurveMenu>& state)
{
    // The menu is asynchronous, so the editor may be deleted while it is open; the SafePointer
    // then turns null and the answer is dropped. The captured state keeps the menu and its entries
    // alive until the callback has run.
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    auto options = juce::PopupMenu::Options();
    if (mListButton)
        options = options.withTargetComponent(mListButton);
    state->menu.showMenuAsync(options, [self, state](int result) {
        if (self != nullptr)
            self->OnMenuResult(state, result);
    });
}

void BrowsableVelocityEditor::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Comparing with mListButton alone would let a null component match a missing button, hence
    // the first test.
    if (component == nullptr || component != mListButton)
        return;
    try
    {
        ShowMenu(BuildMenu());
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "BrowsableVelocityEditor [ onSmartComponentClicked ] ", e.what());
    }
}

void BrowsableVelocityEditor::OnMenuResult(const std::shared_ptr<VelocityCurveMenu>& state, int result)
{
    try
    {
        const int count = static_cast<int>(state->items.size());
        // Deletion has to be tested first: the result is then also the id of a valid entry and
        // would otherwise load the curve.
        if (state->deleteRequested)
        {
            if (result >= 1 && result <= count && state->items[static_cast<std::size_t>(result - 1)]->IsUser())
            {
                // Only the file the listing named: "<name>.vel" in the user folder.
                const auto& name = state->items[static_cast<std::size_t>(result - 1)]->getName().toStdString();
                const fs::path path = fs::path(UserFolder()) / (name + "." + VelocityProfiles::kExtension);
                std::error_code error;
                // The regular file test keeps remove from taking an empty directory of that name.
                // Both calls report through the error code instead of throwing, and the entry
                // leaves the menu only once its file is gone.
                if (fs::is_regular_file(path, error) && fs::remove(path, error))
                    state->items.erase(state->items.begin() + (result - 1));
                else
                    CLog::Log("midi", CLog::kError, "BrowsableVelocityEditor [ OnMenuResult ] cannot delete ",
                              path.string());
            }
            // Reset before the menu returns, or the next choice would be taken for a deletion.
            // AddItems then numbers the remaining entries afresh: after deleting the second of
            // three, the third gets id 2.
            state->deleteRequested = false;
            AddItems(*state);
            ShowMenu(state);
            return;
        }
        ListVelocityCurveFiles();
        // The count comes from the menu as it was shown, while the names were just listed again
        // and may be fewer, so both limits are tested. A dismissed menu gives 0 and matches
        // neither branch.
        if (result >= 1 && result <= count && result - 1 < static_cast<int>(mCurveNames.size()))
            LoadProfile(result - 1);
        else if (result == count + 1)
            OpenSaveDialog();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "BrowsableVelocityEditor [ OnMenuResult ] ", e.what());
    }
}

bool BrowsableVelocityEditor::LoadProfile(int index)
{
    if (!mCurveEditor || index < 0 || index >= static_cast<int>(mCurveNames.size()))
        return false;
    const auto i = static_cast<std::size_t>(index);
    const std::string folder = mIsUserCurve[i] ? UserFolder() : FactoryFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    const std::string path = VelocityProfiles::FindProfileFile(folder, mCurveNames[i]);
    if (path.empty())
        return false;
    // The point limit becomes unsigned here; without the max a negative one would turn into a huge
    // number.
    const auto loaded = VelocityProfiles::Read(path, static_cast<std::size_t>(std::max(0, mCurveEditor->GetMaxPoints())));
    if (loaded.status == VelocityProfiles::LoadStatus::MissingCoordinate)
        return false;
    if (loaded.status == VelocityProfiles::LoadStatus::Failed)
    {
        CLog::Log("description", CLog::kError, " [ LoadProfile ] [XML] Error on parse velocity curve file ", path,
                  " : ", loaded.error);
        return false;
    }
    try
    {
        mCurveEditor->LoadPoints(loaded.points);
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, " [ LoadProfile ] [XML] Error on parse velocity curve file ", path,
                  " : ", e.what());
        return false;
    }
    // Reached only after the points were taken over, so a failed load leaves the name and index of
    // the previous curve. BuildMenu needs the cleared flag together with the index to mark this
    // entry.
    mCurveEditor->SetEditedSinceLoad(false);
    mCurrentCurveName = mCurveNames[i];
    mCurrentCurveIndex = index;
    return true;
}

void BrowsableVelocityEditor::OpenSaveDialog()
{
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    // The callback holds a SafePointer too and answers false once the editor is gone. The field
    // name "velcurve" must match the one SaveVelocityCurveFile reads; it starts with the current
    // curve's name, which is empty before a first load.
    auto dialog = std::make_unique<OkCancelDialog>(
        "Save Velocity Curve", "Please choose a new name \nfor this velocity curve",
        [self](QuarvinDialog& d) { return self != nullptr && self->SaveVelocityCurveFile(d); }, "", "", false,
        QuarvinDialog::Callback(), "");
    dialog->SetWindowTitle("Save current velocity curve");
    dialog->AddTextEditor("velcurve", "", mCurrentCurveName);
    // The member owns the dialog after this function returns; storing a new one destroys the one
    // from the previous save.
    mSaveDialog = std::move(dialog);
    mSaveDialog->OpenComponent("");
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(QuarvinDialog& dialog)
{
    try
    {
        if (!mCurveEditor)
            return false;
        const std::string name = dialog.GetAttributeValue("velcurve");
        // The name becomes part of a file path, so it is checked before the path is built. A
        // refusal returns false, which leaves the dialog open with the message.
        if (!VelocityProfiles::IsValidName(name))
        {
            dialog.SetErrorMessage("Please choose another name", true);
            return false;
        }
        const std::string path =
            (fs::path(UserFolder()) / (name + "." + VelocityProfiles::kExtension)).string();
        std::vector<VelocityProfiles::Point> points;
        for (const auto& [x, y] : mCurveEditor->GetPointFractions())
            points.push_back({x, y});
        std::string error;
        // The detailed reason goes to the log and the dialog gets a short message, staying open
        // for another try.
        if (!VelocityProfiles::Write(path, points, error))
        {
            CLog::Log("midi", CLog::kError, " [ SaveVelocityCurveFile ] ", error);
            dialog.SetErrorMessage("Cannot save " + name, true);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, " [ SaveVelocityCurveFile ] [XML] Error on write velocity curve file : ",
                  e.what());
        return false;
    }
}

}  // namespace Quarvin::JuceQuarvinLib
