/*
 * Shows one row per sample parameter whose file cannot be found and lets the user point it at
 * another file. Samples managers report status changes: a missing file adds or updates a row and
 * opens the popup, a resolved one removes the row. A click on a row button posts a message, the
 * message opens an asynchronous file window, and the chosen path goes to the owning manager, whose
 * answer updates the rows again. Rows, buttons and text boxes sit in three vectors sharing one
 * index. Layout works from ratios to the width, taken once the children are loaded.
 */
#include "Widgets/SampleMissingPopup.h"

#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleContext.h"
#include "Names/WidgetNames.h"
#include "Widgets/Button.h"
#include "Widgets/TextBox.h"

#include "CException.h"
#include "CLog.h"
#include "PathUtils.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace PopupNames = Names::SampleMissingPopup;

namespace
{

// Serves twice: Create demands it as the title attribute, and Find uses it as the key in the table
// of named components.
constexpr const char* kTitle = "SampleMissingPopup";
constexpr const char* kTopName = "SampleMissingPopup Top";
constexpr const char* kBottomName = "SampleMissingPopup Bottom";
constexpr const char* kOkButtonName = "SampleMissingPopup Ok Button";
// A row is 100 units high at the width the popup was loaded with.
constexpr float kRowUnits = 100.0f;

// Casting a float that is not finite or does not fit an int is undefined in C++, so such values
// give 0 here. Others lose their fraction: 99.9 becomes 99.
int Truncated(float value)
{
    return std::isfinite(value) && std::abs(value) < 1.0e9f ? static_cast<int>(value) : 0;
}

// The paths are UTF-8, so they are decoded explicitly; the size passed is a count of bytes, not of
// characters.
juce::String PopupText(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

SampleMissingPopup::SampleMissingPopup(const std::string& name)
    : ATopLevelComponent(name, kDarkenParent | kCenterOnOpening)
{
}

// The managers and buttons hold plain pointers to this listener, so it must leave their lists
// before it goes. A manager still in mManagers must therefore be alive at this point; one that
// dies earlier has to be taken out with RemoveSamplesManager first.
SampleMissingPopup::~SampleMissingPopup()
{
    mChooser.reset();
    for (const auto& entry : mManagers)
        entry.manager->RemoveListener(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
    for (const auto& button : mRowButtons)
        button->RemoveListener(this);
}

SmartComponent* SampleMissingPopup::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    namespace Attributes = PopupNames::Attributes;
    const auto* title = Utils::GetAttribute("title", node);
    if (title == nullptr || Utils::AttributeText(title) != kTitle)
        throw CException(std::string("sample-missing-popup must have title=\"") + kTitle + "\".",
                         "widgets/SampleMissingPopup", 346);
    // Held by a unique_ptr until the end because the mandatory font sizes below may throw. The
    // final release hands ownership to the caller as a raw pointer.
    auto popup = std::make_unique<SampleMissingPopup>(name);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    // Looks at the node and its predefined style; an attribute found in neither gives colour 0,
    // which is fully transparent.
    const auto colour = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, context) : juce::Colour(0u);
    };
    popup->mTextBoxBackgroundColour = popup->mButtonBackgroundColour = colour(Attributes::kSampleBgColor);
    // The two font sizes become mandatory as soon as a sample font is named. Without a font both
    // are ignored and the default juce::Font members stay.
    if (const auto* font = Utils::GetAttribute(Attributes::kSampleFont, node, style))
    {
        const std::string nodeName = Utils::NodeName(node);
        const auto size = [&](const char* attribute) {
            return static_cast<float>(
                Utils::GetMandatoryAttributeDouble(nodeName, attribute, node, style, shared.numericConstants));
        };
        const float textBoxSize = size(Attributes::kSampleTextboxFontsize);
        const float buttonSize = size(Attributes::kSampleButtonFontsize);
        const juce::Font face =
            AFont::GetInstance()->GetFont(ReplaceConstants(Utils::AttributeText(font), shared.stringConstants));
        popup->mTextBoxFont = face.withPointHeight(textBoxSize);
        popup->mButtonFont = face.withPointHeight(buttonSize);
    }
    popup->mTextBoxTextColour = popup->mButtonTextColour = colour(Attributes::kSampleTextColor);
    popup->mButtonHoverColour = colour(Attributes::kSampleButtonHover);
    // Read from the node alone, unlike the colours and fonts, which may also come from the
    // predefined style.
    if (const auto* copy = Utils::GetAttribute(Attributes::kCopyNoRelocate, node))
        popup->mCopyNoRelocate =
            xml_tools::GetBoolAttributeWithConstants(copy, Utils::NodeName(node), shared.numericConstants);
    return popup.release();
}

// Looks up the fixed title, not the name passed to Create. The dynamic_cast gives null when a
// component of another type is registered under that title.
SampleMissingPopup* SampleMissingPopup::Find(const SShared& shared)
{
    const auto found = shared.namedComponents.find(kTitle);
    return found == shared.namedComponents.end() ? nullptr : dynamic_cast<SampleMissingPopup*>(found->second);
}

// Must run after the XML children exist, since the top part, the bottom part and the Ok button are
// looked up by name and a missing one throws. The height and font ratios are taken here at the
// loaded width, and later layouts rely on them.
void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mTop = FindChild(kTopName, true);
    mBottom = FindChild(kBottomName, true);
    if (mTop == nullptr || mBottom == nullptr)
        throw CException("Missing mandatory Top and/or Bottom part in SampleMissingPopup", "widgets/SampleMissingPopup",
                         52);
    // At least 1, because the ratios below divide by it.
    const float width = static_cast<float>(std::max(1, getWidth()));
    mTopRatio = static_cast<float>(mTop->getHeight()) / width;
    mBottomRatio = static_cast<float>(mBottom->getHeight()) / width;
    mOkButton = dynamic_cast<Button*>(FindChild(kOkButtonName, true));
    if (mOkButton == nullptr)
        throw CException("Missing mandatory Ok Button in SampleMissingPopup", "widgets/SampleMissingPopup", 60);
    mOkButton->AddListener(this);
    // Loaded at a width of 400, the ratio is 0.25: a row is 100 high at that width and 200 high at
    // a width of 800.
    mRowRatio = kRowUnits / width;
    mTextBoxFontRatio = mTextBoxFont.getHeightInPoints() / width;
    mButtonFontRatio = mButtonFont.getHeightInPoints() / width;
    UpdateLayout();
}

// ---- Managers and rows ------------------------------------------------------------------

void SampleMissingPopup::AddSamplesManager(ISamplesManager* manager)
{
    if (manager == nullptr || std::any_of(mManagers.begin(), mManagers.end(),
                                          [manager](const ManagerEntry& e) { return e.manager == manager; }))
        return;
    // The parameter ids are copied once, at registration. FindManager and RemoveSamplesManager
    // work from this copy and do not ask the manager again.
    mManagers.push_back({manager, manager->GetSampleParameters()});
    manager->AddListener(this);
}

void SampleMissingPopup::RemoveSamplesManager(ISamplesManager* manager)
{
    const auto found = std::find_if(mManagers.begin(), mManagers.end(),
                                    [manager](const ManagerEntry& e) { return e.manager == manager; });
    if (found == mManagers.end())
        return;
    manager->RemoveListener(this);
    // Copied before the erase, which destroys the entry that found points to. The ids are still
    // needed to drop the rows of this manager.
    const std::vector<uint32_t> ids = found->paramIds;
    mManagers.erase(found);
    for (const uint32_t id : ids)
        RemoveRow(id);
}

// The first registered manager that lists the id wins. Null means that none does, which also
// happens when a manager was removed while a file window was open.
ISamplesManager* SampleMissingPopup::FindManager(uint32_t paramId) const
{
    for (const auto& entry : mManagers)
        if (std::find(entry.paramIds.begin(), entry.paramIds.end(), paramId) != entry.paramIds.end())
            return entry.manager;
    return nullptr;
}

Button* SampleMissingPopup::GetRowButton(std::size_t index) const
{
    return index < mRowButtons.size() ? mRowButtons[index].get() : nullptr;
}

TextBox* SampleMissingPopup::GetRowTextBox(std::size_t index) const
{
    return index < mRowTextBoxes.size() ? mRowTextBoxes[index].get() : nullptr;
}

// Both "ok" and "no sample" count as resolved and remove the row; other statuses mean missing. A
// second report for the same parameter changes the path of its row instead of adding another.
void SampleMissingPopup::OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    // Tells ApplyLocatedFile that the manager has reported by itself, so that it does not report a
    // second time.
    mNotified = true;
    if (status == ISamplesManager::kSampleOk || status == ISamplesManager::kNoSample)
    {
        RemoveRow(sampleParamId);
        if (mRows.empty() && isVisible())
            CloseComponent({});
        return;
    }
    const auto row = std::find_if(mRows.begin(), mRows.end(),
                                  [sampleParamId](const MissingSample& r) { return r.paramId == sampleParamId; });
    if (row != mRows.end())
    {
        row->path = path;
        mRowTextBoxes[static_cast<std::size_t>(row - mRows.begin())]->SetText(path);
    }
    else
        AddRow(sampleParamId, path);
    if (!isVisible())
        OpenComponent({});
}

// Appends to the three row vectors in one call, which keeps their indices equal. Colours and fonts
// are taken at creation, the fonts at the size UpdateLayout last computed for the current width.
void SampleMissingPopup::AddRow(uint32_t paramId, const std::string& path)
{
    mRows.push_back({paramId, path});
    auto button = std::make_unique<Button>(std::string(), false);
    button->SetText(mCopyNoRelocate ? "Reimport" : "Locate");
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    auto box = std::make_unique<TextBox>(std::string(), attributes);
    box->SetText(path);
    box->SetTextColour(mTextBoxTextColour);
    box->mBackgroundColour = mTextBoxBackgroundColour;
    box->SetFont(mTextBoxFont);
    box->setInterceptsMouseClicks(true, true);
    button->SetTextColour(mButtonTextColour);
    button->mBackgroundColour = mButtonBackgroundColour;
    button->SetHoverColour(mButtonHoverColour);
    button->SetFont(mButtonFont);
    button->AddListener(this);
    // JUCE does not take ownership here; the unique_ptrs stored below keep the child components
    // alive.
    addAndMakeVisible(*button);
    addAndMakeVisible(*box);
    button->toFront(false);
    box->toFront(false);
    mRowButtons.push_back(std::move(button));
    mRowTextBoxes.push_back(std::move(box));
    // Resized last: UpdateLayout indexes the buttons and boxes by the number of rows, so the
    // vectors must be complete before a resize can lead to a layout.
    setSize(getWidth(), RequiredHeight());
}

// An unknown id does nothing. The index is worked out before the row is erased, because the
// iterator is invalid afterwards and the button and box at the same index have to go too.
void SampleMissingPopup::RemoveRow(uint32_t paramId)
{
    const auto row =
        std::find_if(mRows.begin(), mRows.end(), [paramId](const MissingSample& r) { return r.paramId == paramId; });
    if (row == mRows.end())
        return;
    const auto index = static_cast<std::size_t>(row - mRows.begin());
    mRows.erase(row);
    mRowButtons[index]->RemoveListener(this);
    mRowButtons.erase(mRowButtons.begin() + static_cast<std::ptrdiff_t>(index));
    mRowTextBoxes.erase(mRowTextBoxes.begin() + static_cast<std::ptrdiff_t>(index));
    setSize(getWidth(), RequiredHeight());
}

// ---- Layout -----------------------------------------------------------------------------

int SampleMissingPopup::RequiredHeight() const
{
    const float width = static_cast<float>(getWidth());
    // Loaded 400 wide with a top of 50 and a bottom of 100, three rows give 50 + 100 + 300 = 450;
    // at a width of 800 the result is 900.
    return Truncated(width * mTopRatio) + Truncated(width * mBottomRatio) +
           Truncated(width * mRowRatio * static_cast<float>(mRows.size()));
}

void SampleMissingPopup::UpdateLayout()
{
    ATopLevelComponent::UpdateLayout();
    // The flag stops the nested call that setSize below can cause. The null parts cover layouts
    // that happen before the children are loaded, when there are no ratios yet.
    if (mLayoutInProgress || mTop == nullptr || mBottom == nullptr)
        return;
    const int width = getWidth();
    // The height always follows from the width and the row count, so a height set from outside is
    // replaced here.
    if (getHeight() != RequiredHeight())
    {
        mLayoutInProgress = true;
        setSize(width, RequiredHeight());
        mLayoutInProgress = false;
    }
    const float w = static_cast<float>(width);
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), Truncated(w * mTopRatio));
    const int bottomHeight = Truncated(w * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottomHeight, mBottom->getWidth(), bottomHeight);
    if (!mRows.empty())
    {
        // With a ratio of 0.25 and a width of 400, a row is 100 high with a gap of 10 and items of
        // 80. The margin is 11, the box spans 11 to 331, and the button starts at 342 and is 47
        // wide.
        const int rowHeight = Truncated(mRowRatio * w);
        const int gap = rowHeight / 10;
        const int itemHeight = rowHeight - 2 * gap;
        const int margin = (70 * width) / 2400;
        for (std::size_t i = 0; i < mRows.size(); ++i)
        {
            const int y = mTop->getBottom() + gap + static_cast<int>(i) * rowHeight;
            TextBox& box = *mRowTextBoxes[i];
            box.setBounds(margin, y, (4 * width) / 5, itemHeight);
            const int buttonX = box.getX() + box.getWidth() + margin;
            mRowButtons[i]->setBounds(buttonX, y, (width - margin) - buttonX, itemHeight);
        }
    }
    // Rows made from now on take fonts for the new width.
    mTextBoxFont = mTextBoxFont.withPointHeight(mTextBoxFontRatio * w);
    mButtonFont = mButtonFont.withPointHeight(mButtonFontRatio * w);
}

// ---- Locating ---------------------------------------------------------------------------

void SampleMissingPopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && component == mOkButton)
    {
        CloseComponent({});
        return;
    }
    for (std::size_t i = 0; i < mRowButtons.size(); ++i)
        if (component == mRowButtons[i].get())
        {
            // After the click: locating may remove this very button.
            postMessage(new LocateMessage(mRows[i].paramId, mRows[i].path));
            return;
        }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

// The message carries its own copies of the id and path, so it stays usable when the row has gone
// by the time it is delivered.
void SampleMissingPopup::handleMessage(const juce::Message& message)
{
    if (const auto* locate = dynamic_cast<const LocateMessage*>(&message))
        Locate(locate->paramId, locate->path);
}

// The extensions must bring their own dot, since just the star and the separator are added. An
// empty list gives an empty string.
std::string SampleMissingPopup::FilePatterns(const std::vector<std::string>& extensions)
{
    std::string patterns;
    for (const auto& extension : extensions)
        patterns += (patterns.empty() ? "*" : ";*") + extension;
    return patterns;
}

void SampleMissingPopup::Locate(uint32_t paramId, const std::string& missingPath)
{
    ISamplesManager* manager = FindManager(paramId);
    if (manager == nullptr)
        return;
    const juce::String missing = PopupText(missingPath);
    // A stored path need not be absolute; the chooser then starts at home.
    const juce::File start = juce::File::isAbsolutePath(missing)
                                 ? juce::File(missing)
                                 : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Stored in a member because the window outlives this call. Locating again replaces the
    // previous dialog object.
    mChooser = std::make_unique<FileDialog>("Locate Sample " + PopupText(GetFileName(missingPath)), start,
                                                   PopupText(FilePatterns(manager->GetSampleExtensions())));
    // The callback may come after the popup is deleted; the SafePointer then reads as null. An
    // empty File as the result means that nothing was chosen.
    juce::Component::SafePointer<SampleMissingPopup> self(this);
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self, paramId, missingPath](const FileDialog& chooser) {
                              const juce::File chosen = chooser.GetResult();
                              if (self != nullptr && chosen != juce::File())
                                  self->ApplyLocatedFile(paramId, missingPath, chosen);
                          });
}

std::string SampleMissingPopup::ReimportFile(const juce::File& chosen, const std::string& missingPath)
{
    const juce::String missing = PopupText(missingPath);
    if (!juce::File::isAbsolutePath(missing))
        return chosen.getFullPathName().toStdString();
    const juce::File folder = juce::File(missing).getParentDirectory();
    // The result is not tested here: if the folder cannot be made, the copy below fails and the
    // chosen file's own path is returned.
    if (!folder.isDirectory())
        folder.createDirectory();
    juce::File target = folder.getChildFile(chosen.getFileName());
    if (target == chosen)
        return target.getFullPathName().toStdString();
    if (target.existsAsFile())
    {
        // The same sample is kept; a different one of the same name is not replaced.
        if (target.hasIdenticalContentTo(chosen))
            return target.getFullPathName().toStdString();
        target = target.getNonexistentSibling(false);
    }
    return chosen.copyFileTo(target) ? target.getFullPathName().toStdString()
                                     : chosen.getFullPathName().toStdString();
}

void SampleMissingPopup::ApplyLocatedFile(uint32_t paramId, const std::string& missingPath, const juce::File& chosen)
{
    // The manager may have been removed while the file window was open. Checking first also avoids
    // copying a file that nobody would use.
    if (FindManager(paramId) == nullptr)
        return;
    // Worked out once, ahead of the loop, so that in reimport mode the file is copied a single
    // time and the matching rows share that copy.
    const std::string newPath =
        mCopyNoRelocate ? ReimportFile(chosen, missingPath) : chosen.getFullPathName().toStdString();
    // One choice fixes every parameter that pointed to the same file.
    std::vector<uint32_t> ids;
    // The ids are gathered first because the reports in the loop below can erase rows, which would
    // invalidate an iteration over mRows.
    for (const auto& row : mRows)
        if (row.path == missingPath)
            ids.push_back(row.paramId);
    for (const uint32_t id : ids)
    {
        ISamplesManager* owner = FindManager(id);
        if (owner == nullptr)
            continue;
        // A manager may report the new status during SetSampleFromPath or just return it. The flag
        // is cleared before the call; if it is still clear afterwards, the returned status is fed
        // through the same handler.
        mNotified = false;
        const int32_t status = owner->SetSampleFromPath(newPath, id, true);
        if (!mNotified)
            OnSampleStatusChanged(id, status, newPath);
    }
}

}  // namespace Quarvin::JuceQuarvinLib
