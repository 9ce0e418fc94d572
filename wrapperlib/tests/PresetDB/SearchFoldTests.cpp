/*
 * Runs FoldForSearch over a table of texts and compares each result with the folded form written
 * beside it. The expected form is then folded again and must come back unchanged, so every row
 * checks two things. The rows cover lower-casing beyond ASCII, dropped blanks and NUL bytes, one
 * letter becoming two, and broken UTF-8.
 */
#include "PresetDB/SearchFold.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{
struct SearchFoldFoldCase
{
    const char* mLabel;
    std::string mText;
    std::string mFolded;
};

class SearchFoldTests : public ::testing::TestWithParam<SearchFoldFoldCase>
{
};
} // namespace

TEST_P(SearchFoldTests, FoldsLikeAUserReadsIt)
{
    EXPECT_EQ(FoldForSearch(GetParam().mText), GetParam().mFolded);
    // Folding twice changes nothing: typed text and stored names meet.
    EXPECT_EQ(FoldForSearch(GetParam().mFolded), GetParam().mFolded);
}

// The first text needs its length of 7, or the string would end at the NUL. Literals are split
// after \xff and \xbd because a hex escape would swallow the B or b behind it. A broken byte folds
// to U+FFFD, three bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFoldTests,
    ::testing::Values(SearchFoldFoldCase{"AsciiAndBlanks", std::string("De ep\0X", 7), "deepx"},
                      SearchFoldFoldCase{"Latin1", "ÉCLAIR À ÇA", "éclairàça"},
                      SearchFoldFoldCase{"TimesSignStays", "×÷", "×÷"},
                      SearchFoldFoldCase{"SharpS", "Straße", "strasse"},
                      SearchFoldFoldCase{"CapitalSharpS", "STRAẞE", "strasse"},
                      SearchFoldFoldCase{"LatinExtendedA", "ŁÓDŹ ŐŰ Ÿ", "łódźőűÿ"},
                      SearchFoldFoldCase{"DottedCapitalI", "İSTANBUL", "istanbul"},
                      SearchFoldFoldCase{"Vietnamese", "ẠỆ", "ạệ"},
                      SearchFoldFoldCase{"Greek", "ΣΟΦΊΑ σοφίας", "σοφίασοφίασ"},
                      SearchFoldFoldCase{"Cyrillic", "ЖАР ЁЛКА Її", "жарёлкаїї"},
                      SearchFoldFoldCase{"FullWidth", "ＡＢ", "ａｂ"},
                      SearchFoldFoldCase{"MalformedBytes", "a\xff" "B", "a\xef\xbf\xbd" "b"},
                      SearchFoldFoldCase{"CutSequence", "x\xc3", "x\xef\xbf\xbd"}),
    [](const ::testing::TestParamInfo<SearchFoldFoldCase>& info) { return info.param.mLabel; });
