/*
 * Builds the title row from the same column table as the list below it, so titles and cells share
 * widths, insets and alignment. The constructor adds five column records: four with a title and a
 * blank one for the pack.
 */
#include "SoundStore/ResultList/StoreResultListHeader.h"

#include "SoundStore/ResultList/StoreResultList.h"
#include "UIControls/Lists/ResultListStyle.h"

namespace Quarvin::JuceQuarvinLib::SoundStore
{

DeclarativeUI::SmartComponent* StoreResultListHeader::Create(xml_tools::Node* node, const std::string& name,
                                                             SShared& shared)
{
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    return new StoreResultListHeader(name, style);
}

StoreResultListHeader::StoreResultListHeader(const std::string& name, const Controls::SResultListInfos& style)
    : ResultListHeader(name, style)
{
    for (const StoreResultColumn& look : StoreResultColumns())
    {
        Controls::SResultListColumn column;
        // The title is the column's single choice and also the text shown, so both fields must
        // change together.
        column.choices = {look.mTitle};
        column.choiceText = look.mTitle;
        column.widthRatio = look.mWidth;
        column.indentRatio = look.mInset;
        column.justification = juce::Justification::centredLeft;
        mColumns.push_back(column);
    }
    // The row model's pack column has a record of its own, left as it is.
    mColumns.emplace_back();
}

StoreResultListHeader::~StoreResultListHeader()
{
    DisconnectAllIncoming();
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
