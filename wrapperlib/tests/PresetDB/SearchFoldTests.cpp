#include "PresetDB/SearchFold.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{
struct FoldCase
{
    const char* mLabel;
    std::string mText;
    std::string mFolded;
};

class SearchFoldTests : public ::testing::TestWithParam<FoldCase>
{
};
} // namespace

TEST_P(SearchFoldTests, FoldsLikeAUserReadsIt)
{
    EXPECT_EQ(FoldForSearch(GetParam().mText), GetParam().mFolded);
    // Folding twice changes nothing: typed text and stored names meet.
    EXPECT_EQ(FoldForSearch(GetParam().mFolded), GetParam().mFolded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFoldTests,
    ::testing::Values(FoldCase{"AsciiAndBlanks", std::string("De ep\0X", 7), "deepx"},
                      FoldCase{"Latin1", "ÉCLAIR À ÇA", "éclairàça"},
                      FoldCase{"TimesSignStays", "×÷", "×÷"},
                      FoldCase{"SharpS", "Straße", "strasse"},
                      FoldCase{"CapitalSharpS", "STRAẞE", "strasse"},
                      FoldCase{"LatinExtendedA", "ŁÓDŹ ŐŰ Ÿ", "łódźőűÿ"},
                      FoldCase{"DottedCapitalI", "İSTANBUL", "istanbul"},
                      FoldCase{"Vietnamese", "ẠỆ", "ạệ"},
                      FoldCase{"Greek", "ΣΟΦΊΑ σοφίας", "σοφίασοφίασ"},
                      FoldCase{"Cyrillic", "ЖАР ЁЛКА Її", "жарёлкаїї"},
                      FoldCase{"FullWidth", "ＡＢ", "ａｂ"},
                      FoldCase{"MalformedBytes", "a\xff" "B", "a\xef\xbf\xbd" "b"},
                      FoldCase{"CutSequence", "x\xc3", "x\xef\xbf\xbd"}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return info.param.mLabel; });
