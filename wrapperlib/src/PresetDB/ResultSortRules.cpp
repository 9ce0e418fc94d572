/*
 * Rewrites the two sort keys of a ResultRequest in place when the list header is used. The old
 * primary key moves to second place only when the order switches between a name order and another
 * one, so going from one non-name column to another keeps the present second key. No query is run
 * here.
 */
#include "PresetDB/ResultSortRules.h"

namespace Quarvin::JuceQuarvinLib
{

namespace
{
bool IsColumn2Kind(int kind)
{
    return kind == static_cast<int>(SortKind::kDesigner) || kind == static_cast<int>(SortKind::kInstrument) ||
           kind == static_cast<int>(SortKind::kPack);
}

bool IsNameOrder(int kind)
{
    return kind == static_cast<int>(SortKind::kName) || kind == static_cast<int>(SortKind::kFeatured);
}

// Has to run before the caller overwrites the primary key; the former second key is lost.
void PrimaryToSecondary(ResultRequest& request)
{
    request.mSecondSortKind = request.mSortKind;
    request.mSecondDescending = request.mDescending;
}
} // namespace

int Column2SortKind(int contentIndex)
{
    switch (contentIndex)
    {
        case 0: return static_cast<int>(SortKind::kDesigner);
        case 1: return static_cast<int>(SortKind::kPack);
        case 2: return static_cast<int>(SortKind::kInstrument);
        default: return 0;
    }
}

void ApplyColumn2Content(ResultRequest& request, int contentIndex)
{
    const int kind = Column2SortKind(contentIndex);
    if (IsColumn2Kind(request.mSortKind))
        request.mSortKind = kind;
    else if (IsColumn2Kind(request.mSecondSortKind))
        request.mSecondSortKind = kind;
}

void ApplyColumnSort(ResultRequest& request, int column, int contentIndex, bool descending)
{
    if (column == 0)
    {
        if (!IsNameOrder(request.mSortKind))
            PrimaryToSecondary(request);
        request.mSortKind = static_cast<int>(SortKind::kName);
    }
    else
    {
        // From type first and name second, a click on column 2 with index 1 gives pack first and
        // name still second.
        const int kind = column == 1 ? static_cast<int>(SortKind::kTypeSubtype) : Column2SortKind(contentIndex);
        if (IsNameOrder(request.mSortKind))
            PrimaryToSecondary(request);
        request.mSortKind = kind;
    }
    request.mDescending = descending;
}

void ApplyFeaturedOrder(ResultRequest& request)
{
    if (!IsNameOrder(request.mSortKind))
    {
        PrimaryToSecondary(request);
        request.mSortKind = static_cast<int>(SortKind::kName);
        request.mDescending = false;
    }
    // Set even when a name order already leads; both keys and their directions then stay.
    request.mFeaturedFirst = true;
}

} // namespace Quarvin::JuceQuarvinLib
