#pragma once
// An area that takes files or folders dragged from the desktop. A drag is
// accepted only when every item is of an allowed kind and, for files, its
// full path matches the name pattern; dropped paths go out as signals.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "UIControls/Files/FileDropRules.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class FileDropTarget : public DeclarativeUI::SmartComponent,
                       public FileDropTargetAttributes,
                       public juce::FileDragAndDropTarget
{
public:
    FileDropTarget(const std::string& name, FileDropTargetAttributes attributes);
    ~FileDropTarget() override;

    // Throws CException for "wildcard" together with "regex" or a bad pattern.
    static FileDropTarget* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static FileDropTargetAttributes ReadAttributes(xml_tools::Node* node, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Drawn over the children so the drag colour and text stay visible.
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

private:
    void SetDragColour(juce::Colour colour);
    juce::Colour CurrentDragColour() const;

    juce::Colour mSavedColour{0u};
    std::string mSavedText;
    boost::signals2::signal<void(const std::string&)> mFileDropped;
    boost::signals2::signal<void(const std::string&, int, int)> mFileDroppedCoords;
    boost::signals2::signal<void()> mFileDroppedVoid;
    boost::signals2::signal<void(const std::string&)> mMultipleFilesDropped;
};

}  // namespace Quarvin::JuceQuarvinLib
