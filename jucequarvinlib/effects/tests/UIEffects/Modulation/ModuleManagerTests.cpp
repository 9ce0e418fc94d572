// Module panels placed by position parameters: a module stands at one
// position only, empty positions show nothing, bad indices change nothing,
// and "ModuleChanged" reports every show and hide.
#include "UIEffects/Modulation/ModuleManager.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::ModuleManager;

// The first id stands for position 0 and the second for position 1, in the order of the
// multiple_params elements.
constexpr uint32_t kFirst = 1, kSecond = 2;

// Builds a manager with two positions and a row of labels as its modules, and records each
// "ModuleChanged" as a pair of module index and shown flag.
class ModuleManagerWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // Three values for three modules, so an index and a module number agree. Index 0 serves as
        // the empty choice in these tests.
        for (uint32_t id : {kFirst, kSecond})
            builder.generator.params[id].discreteCount = 3;
    }
    void TearDown() override { std::remove(path.c_str()); }
    // The attributes text must itself end the start tag, which is why callers pass at least ">".
    ModuleManager* Build(const std::string& attributes, int modules = 3)
    {
        path = ::testing::TempDir() + "/modules-" + std::to_string(::getpid()) + "_gui.xml";
        std::string children;
        for (int k = 0; k < modules; ++k)
            children += "<label title=\"Module " + std::to_string(k) + "\" x=\"0\" y=\"4\" w=\"90\" h=\"20\"/>";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"200\" h=\"40\"><modulemanager title=\"Modules\" x=\"0\" y=\"0\" w=\"200\" h=\"30\" "
                            << attributes << "<multiple_params param=\"1\"/><multiple_params param=\"2\"/>" << children
                            << "</modulemanager></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* manager = dynamic_cast<ModuleManager*>(builder.FindWidget("Modules"));
        if (manager)
        {
            // Connected only after the build, so modules placed while building are not in the list
            // of changes.
            SSignalSlotEntry entry;
            if (manager->GetSignal("ModuleChanged", entry))
                boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
                    [this](int k, int shown) { changes.emplace_back(k, shown); });
        }
        return manager;
    }
    void Set(ModuleManager& manager, uint32_t id, int index)
    {
        // With three values, the indices 0, 1 and 2 become 0.0, 0.5 and 1.0. The list is cleared
        // before the update, so it holds the effects of this one change.
        builder.generator.params[id].value = float(index) / 2.0f;
        changes.clear();
        manager.UpdateViewFromModel(id);
    }
    bool Shown(int k) { return builder.FindWidget("Module " + std::to_string(k))->isVisible(); }

    SmartComponent root{"View Component"};
    EffectsTests::IndexedBuilder builder{&root};
    std::string path;
    std::vector<std::pair<int, int>> changes;
};

TEST_F(ModuleManagerWidget, AModuleTakenByAnotherPositionLeavesTheFirst)
{
    // Set before Build, so the module is placed by the build itself and not by a later update.
    builder.generator.params[kFirst].value = 1.0f;  // module 2 at position 0
    auto* manager = Build(">");
    ASSERT_NE(manager, nullptr) << builder.GetLastError();
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(1)) << "no position names it";
    EXPECT_EQ(builder.FindWidget("Module 2")->getX(), 0);

    Set(*manager, kSecond, 2);
    // The manager writes the other position's parameter back to the empty index, which keeps one
    // module from being named twice.
    EXPECT_FLOAT_EQ(builder.generator.params[kFirst].value, 0.0f) << "position 0 emptied";
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(builder.FindWidget("Module 2")->getX(), 100) << "the second half";
    // A move is reported as a single show: module 2 was visible before and after, so there is no
    // hide for the position it left.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}}));

    Set(*manager, kSecond, 1);
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(1));
    // The module leaving is reported before the one arriving.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 0}, {1, 1}}));
    Set(*manager, kSecond, 0);
    EXPECT_FALSE(Shown(1));
    // Index 0 hides module 1 and shows nothing instead, so no show follows.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(ModuleManagerWidget, AnIndexPastTheModulesChangesNothingUnlessItIsTheEmptyOne)
{
    // Four values for three modules make an index without a module possible: 1/3 stands for index
    // 1 and 1.0 for index 3, while the modules end at 2.
    builder.generator.params[kFirst].discreteCount = 4;
    builder.generator.params[kFirst].value = 1.0f / 3.0f;
    auto* manager = Build(">");
    ASSERT_NE(manager, nullptr) << builder.GetLastError();
    ASSERT_TRUE(Shown(1));
    // Written by hand because Set divides by two, which fits only a parameter with three values.
    builder.generator.params[kFirst].value = 1.0f;  // index 3 of three modules
    changes.clear();
    manager->UpdateViewFromModel(kFirst);
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(changes.empty());
}

TEST_F(ModuleManagerWidget, RefusesFewerThanTwoPositionsOrModules)
{
    // Both positions are bound here, so the single module is what gets the element refused.
    EXPECT_EQ(Build(">", 1), nullptr);
    EXPECT_NE(builder.GetLastError().find("needs at least two modules"), std::string::npos) << builder.GetLastError();
}

}  // namespace
