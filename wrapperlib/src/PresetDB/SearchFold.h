#pragma once
// The form in which the preset search compares texts: blanks dropped and
// letters case-folded beyond ASCII, so that "É" finds "é" and "STRASSE"
// finds "Straße". Typed text and stored names go through the same fold.

#include <string>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{

// Drops blanks and NULs and folds the letters of Latin (ASCII, Latin-1,
// Extended-A, Extended Additional), Greek, Cyrillic and full-width Latin;
// "ß" and "ẞ" become "ss". Malformed UTF-8 becomes U+FFFD.
std::string FoldForSearch(std::string_view text);
// The same into out (cleared first), reusing its storage.
void FoldForSearch(std::string_view text, std::string& out);

} // namespace Quarvin::JuceQuarvinLib
