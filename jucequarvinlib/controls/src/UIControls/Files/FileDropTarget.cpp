/*
 * Turns a component into a drop area that changes colour and text during a drag and reports
 * dropped paths through signals. ReadAttributes collects the rules, which the component inherits
 * and hands to FileDropRules for each drag. UpdateAfterChildrenLoading saves the normal look,
 * fileDragEnter replaces it, and fileDragExit restores it, also at the start of a drop.
 */
#include "UIControls/Files/FileDropTarget.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace Utils = UIBuilderUtils;

// Each setting is looked up with the node and its predefined style. Flags found in neither keep
// the defaults of FileDropTargetAttributes.
FileDropTargetAttributes FileDropTarget::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    FileDropTargetAttributes attributes;
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    const auto flag = [&](const char* name, bool fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, context, shared.numericConstants) : fallback;
    };
    attributes.acceptFiles = flag("accept-file", attributes.acceptFiles);
    attributes.acceptFolders = flag("accept-folder", attributes.acceptFolders);
    attributes.acceptMultiple = flag("accept-multiple", attributes.acceptMultiple);
    attributes.useBackgroundColour = flag("use-bg-color", attributes.useBackgroundColour);

    const auto text = [&](const char* name) {
        const auto* found = Utils::GetAttribute(name, node, style);
        return found ? Utils::AttributeText(found) : std::string();
    };
    // An empty text counts as absent, so an empty "wildcard" beside a filled "regex" is no
    // conflict. With both empty no pattern is set and file names are not checked.
    const std::string wildcard = text("wildcard");
    const std::string regex = text("regex");
    if (!wildcard.empty())
    {
        if (!regex.empty())
            throw CException("filedroptarget: pattern and regex are mutually exclusive.", "FileDropTarget", __LINE__);
        attributes.SetPattern(FileDropRules::WildcardToRegex(wildcard));
    }
    else if (!regex.empty())
        attributes.SetPattern(regex);

    if (const auto* colour = Utils::GetAttribute("fg-color-drag", node, style))
        attributes.dragColour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared));
    attributes.dragText = Utils::GetAttributeString("drag-text", node, style, std::string(), shared);
    return attributes;
}

FileDropTarget* FileDropTarget::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return new FileDropTarget(name, ReadAttributes(node, shared));
}

FileDropTarget::FileDropTarget(const std::string& name, FileDropTargetAttributes attributes)
    : SmartComponent(name), FileDropTargetAttributes(std::move(attributes))
{
    // The signals are registered by address, so they have to remain members of this object.
    RegisterSignal("FileDropped", DeclarativeUI::e_void_string, &mFileDropped);
    RegisterSignal("FileDroppedCoords", DeclarativeUI::e_void_string_int_int, &mFileDroppedCoords);
    RegisterSignal("FileDroppedVoid", DeclarativeUI::e_void_void, &mFileDroppedVoid);
    RegisterSignal("MultipleFilesDropped", DeclarativeUI::e_void_string, &mMultipleFilesDropped);
}

FileDropTarget::~FileDropTarget() = default;

// Reads the same colour that SetDragColour writes; both must follow useBackgroundColour alike, or
// a drag would restore the wrong one.
juce::Colour FileDropTarget::CurrentDragColour() const
{
    return juce::Colour(useBackgroundColour ? GetBackgroundColour() : GetForegroundColour());
}

void FileDropTarget::SetDragColour(juce::Colour colour)
{
    if (useBackgroundColour)
        mBackgroundColour = colour;
    else
        SetForegroundColour(colour);
}

// The look is saved once, here, and not at each drag. Every drag exit goes back to this colour and
// text.
void FileDropTarget::UpdateAfterChildrenLoading()
{
    mSavedColour = CurrentDragColour();
    mSavedText = GetText();
}

// Left empty because paintOverChildren calls the base paint; drawing here too would paint the
// component twice.
void FileDropTarget::paint(juce::Graphics&) {}

void FileDropTarget::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paint(g);
    SmartComponent::paintOverChildren(g);
}

bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
    try
    {
        // A component behind a modal dialog refuses the drag, just as it gets no other input.
        if (isCurrentlyBlockedByAnotherModalComponent())
            return false;
        std::vector<std::string> paths;
        paths.reserve(static_cast<std::size_t>(files.size()));
        for (const auto& file : files)
            paths.push_back(file.toStdString());
        return FileDropRules::AcceptsPaths(*this, paths);
    }
    catch (const std::exception& e)
    {
        // Matching a regular expression can throw as well; the drag is then refused.
        CLog::Log("gui", CLog::kError, "filedroptarget: ", e.what());
        return false;
    }
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    SetDragColour(dragColour);
    SetText(dragText);
    repaint();
}

void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    SetDragColour(mSavedColour);
    SetText(mSavedText);
    repaint();
}

void FileDropTarget::filesDropped(const juce::StringArray& files, int x, int y)
{
    // The normal look comes back before any signal goes out, so a slot that throws can't leave the
    // drag colour and text showing.
    fileDragExit(files);
    try
    {
        std::string joined;
        for (int i = 0; i < files.size(); ++i)
        {
            const std::string path = files[i].toStdString();
            // Every file sends its path twice, without and with the drop position, which is the
            // same for all files of one drop. The two signals after the loop go out once per drop.
            mFileDropped(path);
            mFileDroppedCoords(path, x, y);
            if (i > 0)
                joined += ';';
            // Dropping "/a.wav" and "/b.wav" gives "/a.wav;/b.wav". Paths are not escaped, so a
            // receiver can't tell a semicolon inside a name from the separator.
            joined += path;
        }
        mFileDroppedVoid();
        mMultipleFilesDropped(joined);
    }
    catch (const std::exception& e)
    {
        // An exception from a slot ends the drop here: the remaining files and signals are
        // skipped.
        CLog::Log("gui", CLog::kError, "filedroptarget: ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
