#pragma once
// How the result list's header changes the query's two sort keys: the second
// column's content (designer, bank or instrument) and a click on a column.

#include "PresetDB/PresetQuery.h"

namespace Quarvin::JuceQuarvinLib
{

// The sort kind of the second column's content: 0 designer, 1 bank,
// 2 instrument; none (0) for any other index.
int Column2SortKind(int contentIndex);

// A new content for the second column: whichever sort key sorts by that
// column (the primary first) follows it; directions stay.
void ApplyColumn2Content(ResultRequest& request, int contentIndex);

// A click on column 0 (name), 1 (type) or 2 (its content). A name or
// featured order moves to the second key when another column takes over,
// and the name column keeps any other order as its second key.
void ApplyColumnSort(ResultRequest& request, int column, int contentIndex, bool descending);

// The featured order: by name first, the earlier order second.
void ApplyFeaturedOrder(ResultRequest& request);

} // namespace Quarvin::JuceQuarvinLib
