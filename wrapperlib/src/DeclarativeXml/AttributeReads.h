#pragma once
// Which attributes the readers asked each interface element for, while a
// build watches: the builder warns of an element's attributes that nothing
// read (a misspelt or unknown name would otherwise do nothing, silently).
// Message thread only.

#include "xml_tools.h"

#include <unordered_set>

namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
{

// The attributes found by a reader (not the names merely asked for: most
// readers ask for many an element does not have).
using AttributeReads = std::unordered_set<const xml_tools::Attribute*>;

// Readers note into reads from now on; null stops. Returns the previous one.
AttributeReads* WatchAttributeReads(AttributeReads* reads);
// Notes a found attribute; null is ignored.
void NoteAttributeRead(const xml_tools::Attribute* attribute);

}  // namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
