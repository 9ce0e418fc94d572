// The companion lookup of the playlist views.
#include "UIControls/Layout/PlaylistViewHook.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using DeclarativeUI::SmartComponent;

struct View : PlaylistViewHook
{
    explicit View(std::string name) { mCompanionName = std::move(name); }
};

TEST(PlaylistViewHook, FindsTheCompanionBelowTheRootOrNothing)
{
    SmartComponent root("root");
    auto* panel = new SmartComponent("panel");
    auto* companion = new SmartComponent("Preview");
    panel->AddRelativeChild(companion);
    root.AddRelativeChild(panel);

    View named("Preview");
    named.FindCompanion(&root);
    EXPECT_EQ(named.GetCompanion(), companion);

    View missing("Nowhere");
    missing.FindCompanion(&root);
    EXPECT_EQ(missing.GetCompanion(), nullptr);

    // Unnamed views (the default) keep no companion, even when a child has no name.
    View unnamed("");
    unnamed.FindCompanion(&root);
    EXPECT_EQ(unnamed.GetCompanion(), nullptr);
    named.FindCompanion(nullptr);
    EXPECT_EQ(named.GetCompanion(), nullptr);
}

}  // namespace
