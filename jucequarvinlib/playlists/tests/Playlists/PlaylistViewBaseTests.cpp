// The companion lookup of the playlist views once the interface is built:
// found at any depth below the root, null when absent or unnamed, and
// forgotten when a later interface no longer holds it.

#include "Playlists/PlaylistViewBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

using DeclarativeUI::SmartComponent;

class View : public PlaylistViewBase
{
public:
    explicit View(const std::string& companion) : PlaylistViewBase("view") { mMinHeightComponentName = companion; }
};

// root
// +-- "top"
// |   +-- "middle"
// |       +-- "deep"
// +-- "other"
std::unique_ptr<SmartComponent> MakeTree()
{
    auto root = std::make_unique<SmartComponent>("root");
    auto* top = new SmartComponent("top");
    auto* middle = new SmartComponent("middle");
    middle->AddRelativeChild(new SmartComponent("deep"));
    top->AddRelativeChild(middle);
    root->AddRelativeChild(top);
    root->AddRelativeChild(new SmartComponent("other"));
    return root;
}

struct LookupCase
{
    const char* companion;
    const char* expected;  // null: no companion
};

class PlaylistViewBaseLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(PlaylistViewBaseLookup, FindsTheNamedComponentBelowTheRoot)
{
    const LookupCase& c = GetParam();
    auto root = MakeTree();
    View view(c.companion);
    view.InitAfterAllGUILoaded(root.get());
    if (c.expected == nullptr)
        EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
    else
    {
        ASSERT_NE(view.GetMinHeightComponent(), nullptr);
        EXPECT_EQ(view.GetMinHeightComponent()->getName().toStdString(), c.expected);
        EXPECT_EQ(view.GetMinHeightComponent(), root->FindChild(c.expected, true));
    }
}

INSTANTIATE_TEST_SUITE_P(Companions, PlaylistViewBaseLookup,
                         ::testing::Values(LookupCase{"other", "other"}, LookupCase{"middle", "middle"},
                                           LookupCase{"deep", "deep"}, LookupCase{"missing", nullptr},
                                           LookupCase{"", nullptr}));

TEST(PlaylistViewBase, ForgetsACompanionThatALaterInterfaceLacks)
{
    auto first = MakeTree();
    View view("deep");
    view.InitAfterAllGUILoaded(first.get());
    ASSERT_NE(view.GetMinHeightComponent(), nullptr);

    SmartComponent bare("root");
    view.InitAfterAllGUILoaded(&bare);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);

    view.InitAfterAllGUILoaded(first.get());
    view.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
}

TEST(PlaylistViewBase, AnUnnamedChildDoesNotPassForAnUnnamedCompanion)
{
    SmartComponent root("root");
    root.AddRelativeChild(new SmartComponent(""));
    View view("");
    view.InitAfterAllGUILoaded(&root);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
