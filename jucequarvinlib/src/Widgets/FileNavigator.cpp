/*
 * Lets the user pick a file, several files or a folder in an asynchronous dialog and announces the
 * result through signals. A slot call or a click on the selector component leads through a Browse
 * method to Launch, whose callback hands the chosen files to ApplyChoice. StoreFolder and
 * UpdateViewFromModel share the current folder and its "known" flag: the first writes them after a
 * choice, the second restores them from the bound data parameter. The selector responds only once
 * UpdateAfterChildrenLoading has found it.
 */
#include "Widgets/FileNavigator.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Names/WidgetNames.h"

#include "CLog.h"
#include "PathUtils.h"
#include "Resources.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace NavigatorNames = Names::FileNavigator;

namespace
{

juce::File HomeFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// Paths and titles are UTF-8, while the plain const char* constructor of juce::String expects
// ASCII, so text bound for JUCE goes through here.
juce::String NavigatorText(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

// Both folders begin as the home folder, but the current one is not yet marked as known, so
// GetStartFolder answers with the default folder until a choice or a stored folder arrives.
FileNavigator::FileNavigator(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                             const std::string& wildcard)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      ISmartComponentListener(name + "_Listener"),
      mDefaultFolder(HomeFolder()),
      mCurrentFolder(HomeFolder()),
      mWildcard(wildcard)
{
    RegisterSlot<void()>(NavigatorNames::Slots::kOpenFileBrowser, e_void_void, [this] { BrowseForFile(true); });
    RegisterSlot<void()>(NavigatorNames::Slots::kOpenMultiFileBrowser, e_void_void,
                         [this] { BrowseForMultipleFiles(true); });
    RegisterSlot<void()>(NavigatorNames::Slots::kOpenFolderBrowser, e_void_void, [this] { BrowseForFolder(true); });
    // Values above 0 switch the default path on; 0 and negative values switch it off.
    RegisterSlot<void(int)>(NavigatorNames::Slots::kUseDefaultPath, e_void_int,
                            [this](int value) { SetUseDefaultPath(value > 0); });
    RegisterSignal(NavigatorNames::Signals::kFileChanged, e_void_string, &mFileChanged);
    RegisterSignal(NavigatorNames::Signals::kFileNameChanged, e_void_string, &mFileNameChanged);
    RegisterSignal(NavigatorNames::Signals::kMultiFileChanged, e_void_string, &mMultiFileChanged);
    RegisterSignal(NavigatorNames::Signals::kFolderChanged, e_void_string, &mFolderChanged);
    RegisterSignal(NavigatorNames::Signals::kFileChangedVoid, e_void_void, &mFileChangedVoid);
}

FileNavigator::~FileNavigator()
{
    // The slots capture this, so incoming connections are cut before the members they use are torn
    // down.
    DisconnectAllIncoming();
    mChooser.reset();
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

// Reads the XML attributes into a new navigator. The unique_ptr frees it if a step throws; on
// success the caller receives the bare pointer and owns it.
SmartComponent* FileNavigator::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    namespace Attributes = NavigatorNames::Attributes;
    uint32_t paramId = 0;
    if (Utils::GetAttribute("param", node) != nullptr)
        paramId = ParametersAttributes::GetParameterAttribute(node, name, shared).paramId;
    const auto* wildcard = Utils::GetAttribute(Attributes::kWildcard, node);
    auto navigator = std::make_unique<FileNavigator>(name, shared.generator, paramId,
                                                     wildcard ? Utils::AttributeText(wildcard) : std::string("*"));
    FileNavigator* self = navigator.get();

    std::string programData;
    GetSpecialFolderPath(0, programData);
    // Both constants go in before the first ReplaceConstants call below, so default paths and
    // titles of this very node can already use them.
    shared.stringConstants[kProgramDataConstant] = programData;
    shared.stringConstants[kResourcesConstant] = Resources::GetInstance()->GetResourcesFolder();

    // The default path attribute may occur several times, and the first one that exists wins: with
    // a missing path followed by an existing one, the second is taken. If none exists, the home
    // folder from the constructor stays. The error_code overload keeps an unreadable path from
    // throwing.
    for (Utils::XmlAttributeIterator path(node, Attributes::kDefaultPath); path; ++path)
    {
        const std::string text = ReplaceConstants(Utils::AttributeText(path.Get()), shared.stringConstants);
        std::error_code error;
        if (!text.empty() && std::filesystem::exists(std::filesystem::status(text, error)))
        {
            // Relative paths are taken from the working folder, as the file system sees them.
            self->mDefaultFolder = juce::File::getCurrentWorkingDirectory().getChildFile(NavigatorText(text));
            break;
        }
    }
    // A missing attribute leaves the field's initial value, so the built-in titles survive. An
    // attribute that is present but empty replaces the title with an empty one.
    const auto text = [&](const char* attribute, std::string& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node))
            field = ReplaceConstants(Utils::AttributeText(found), shared.stringConstants);
    };
    text(Attributes::kFileNavigatorTitle, self->mFileTitle);
    text(Attributes::kMultifileNavigatorTitle, self->mMultipleFilesTitle);
    text(Attributes::kFolderNavigatorTitle, self->mFolderTitle);
    text(Attributes::kSelectorName, self->mSelectorName);
    // The folder of the last session's choice, when the parameter holds one.
    self->UpdateViewFromModel(paramId);
    return navigator.release();
}

// Needs mSelectorName from Create and the finished child tree. Without a selector the dialogs can
// still be opened through the slots.
void FileNavigator::UpdateAfterChildrenLoading()
{
    mSelector = FindChild(mSelectorName, false);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
    else
        CLog::Log("gui", CLog::kWarning, "FileNavigator [ UpdateAfterChildrenLoading ] selector ", mSelectorName,
                  " not found in ", getName().toStdString());
}

void FileNavigator::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The null test matters because mSelector is null too when no selector was found, and two
    // nulls would compare equal.
    if (component != nullptr && component == mSelector)
        BrowseForFile(true);
}

const std::string& FileNavigator::GetTitle(Mode mode) const
{
    switch (mode)
    {
        case Mode::kMultipleFiles: return mMultipleFilesTitle;
        case Mode::kFolder: return mFolderTitle;
        default: return mFileTitle;
    }
}

// ---- The stored folder ------------------------------------------------------------------

IParameterController* FileNavigator::BoundController() const
{
    return mBindings.empty() ? nullptr : mBindings.front().controller.get();
}

std::vector<uint8_t> FileNavigator::FolderBlock(const std::string& folder)
{
    // Example with the limit of 256: if a two-byte character occupies bytes 255 and 256, byte 256
    // is a continuation byte, so the length drops to 255, where the lead byte ends the loop. Text
    // of 256 bytes or less is not cut.
    std::size_t length = std::min(folder.size(), kFolderBlockSize);
    // A cut never leaves half a character behind.
    if (length < folder.size())
        while (length > 0 && (static_cast<uint8_t>(folder[length]) & 0xC0u) == 0x80u)
            --length;
    std::vector<uint8_t> block(kFolderBlockSize, 0);
    std::copy_n(folder.begin(), length, block.begin());
    return block;
}

std::string FileNavigator::BlockText(const std::vector<uint8_t>& block)
{
    // A folder that fills the whole block has no zero byte; find then returns the end and the full
    // block is the text.
    const auto end = std::find(block.begin(), block.end(), uint8_t{0});
    return std::string(block.begin(), end);
}

// The id is only compared with kNoParam; the data comes from the first binding. Whether the folder
// still exists is not asked here, since GetStartFolder tests that each time a dialog opens.
void FileNavigator::UpdateViewFromModel(uint32_t paramId)
{
    IParameterController* controller = BoundController();
    if (paramId == kNoParam || controller == nullptr || !controller->IsDataParameter())
        return;
    const std::string text = BlockText(controller->GetValueData());
    // A stored text that is no absolute path (a state from elsewhere) keeps the current folder.
    if (!text.empty() && juce::File::isAbsolutePath(NavigatorText(text)))
    {
        mCurrentFolder = juce::File(NavigatorText(text));
        mCurrentFolderKnown = true;
    }
}

// Without a bound data parameter this returns early, and the current folder is not updated for
// this session either.
void FileNavigator::StoreFolder(const std::string& chosenPath)
{
    if (GetParamIdFromIdx(0) == kNoParam)
        return;
    // Without a "param" the navigator is bound to id 0, which need not hold data.
    IParameterController* controller = BoundController();
    if (controller == nullptr || !controller->IsDataParameter())
        return;
    const std::string folder = GetParentFolder(chosenPath);
    const std::vector<uint8_t> block = FolderBlock(folder);
    // The block has its full size whatever the folder's length, so no tail of a longer earlier
    // path remains behind a shorter one.
    controller->SetValueData(block.data(), block.size(), true);
    // The view that set the value is not told of it again: the next dialog
    // starts there all the same.
    if (const juce::String text = NavigatorText(folder); !folder.empty() && juce::File::isAbsolutePath(text))
    {
        // This takes the uncut path. Only a later reload sees the text as cut to the block.
        mCurrentFolder = juce::File(text);
        mCurrentFolderKnown = true;
    }
}

// ---- Dialogs ----------------------------------------------------------------------------

bool FileNavigator::BrowseForFile(bool emit)
{
    return Launch(Mode::kFile, emit);
}

bool FileNavigator::BrowseForMultipleFiles(bool emit)
{
    return Launch(Mode::kMultipleFiles, emit);
}

bool FileNavigator::BrowseForFolder(bool emit)
{
    return Launch(Mode::kFolder, emit);
}

bool FileNavigator::Launch(Mode mode, bool emit)
{
    int flags = juce::FileBrowserComponent::openMode;
    switch (mode)
    {
        case Mode::kFile: flags |= juce::FileBrowserComponent::canSelectFiles; break;
        case Mode::kMultipleFiles:
            flags |= juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems;
            break;
        case Mode::kFolder: flags |= juce::FileBrowserComponent::canSelectDirectories; break;
    }
    // A new dialog replaces one still open.
    mChooser = std::make_unique<FileDialog>(NavigatorText(GetTitle(mode)), GetStartFolder(), NavigatorText(mWildcard));
    // The callback runs after this method has returned, and the navigator may be deleted by then;
    // the SafePointer turns null in that case.
    juce::Component::SafePointer<FileNavigator> self(this);
    mChooser->LaunchAsync(this, flags, [self, mode, emit](const FileDialog& chooser) {
        if (self != nullptr)
            self->ApplyChoice(mode, chooser.GetResults(), emit);
    });
    return true;
}

bool FileNavigator::ApplyChoice(Mode mode, const juce::Array<juce::File>& chosen, bool emit)
{
    if (chosen.isEmpty())
        return false;
    const std::string first = chosen.getFirst().getFullPathName().toStdString();
    // The folder is remembered before the choice is checked, so a choice rejected below still
    // moves the start of the next dialog.
    StoreFolder(first);
    if (mode == Mode::kMultipleFiles)
    {
        // Every path is followed by a semicolon, the last one included: "/s/a.wav" and "/s/b.wav"
        // give "/s/a.wav;/s/b.wav;". One folder among them rejects the whole choice, and
        // mLastChosenPath is left as it was in this mode.
        std::string joined;
        bool anyFolder = false;
        for (const auto& file : chosen)
        {
            joined += file.getFullPathName().toStdString() + ";";
            anyFolder = anyFolder || file.isDirectory();
        }
        if (anyFolder)
            return false;
        if (emit)
        {
            mMultiFileChanged(joined);
            mFileChangedVoid();
        }
        return true;
    }
    if (first.empty())
    {
        mLastChosenPath.clear();
        return false;
    }
    const juce::File file = chosen.getFirst();
    // existsAsFile is false for a folder, so each mode accepts only its own kind. A rejected
    // choice keeps the previous mLastChosenPath.
    const bool valid = mode == Mode::kFolder ? file.isDirectory() : file.existsAsFile();
    if (!valid)
        return false;
    // Set before the signals fire, so a listener that asks for the last chosen path gets the new
    // one.
    mLastChosenPath = first;
    if (emit)
    {
        (mode == Mode::kFolder ? mFolderChanged : mFileChanged)(first);
        // Listeners get the full path first, then the bare file name, and the signal without
        // arguments last. A folder choice sends no file name.
        if (mode != Mode::kFolder)
            mFileNameChanged(file.getFileName().toStdString());
        mFileChangedVoid();
    }
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
