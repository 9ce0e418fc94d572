/*
 * Connects action names used in the UI description to the static Create functions that build the
 * matching listeners. It only fills UIBuilder's table and creates no action itself, so it has to
 * run before UIBuilder is asked for one of these names.
 */
#include "UIActions/Animation/RegisterAnimationActions.h"

#include "UIActions/Animation/Animation.h"
#include "UIActions/Animation/ComponentFlasher.h"
#include "UIActions/Animation/FunctionGenerator.h"
#include "UIActions/Animation/KnobMover.h"
#include "UIActions/Animation/MultipleStepComponentAnimator.h"
#include "UIActions/Layout/AnimatedLayout.h"
#include "UIActions/Layout/ComponentAnimator.h"
#include "UIActions/Layout/Layout.h"
#include "UIActions/Selection/ClickAndDragSelector.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterAnimationActions()
{
    using DeclarativeUI::UIBuilder;
    UIBuilder::RegisterActionCreator("layout", Layout::Create);
    UIBuilder::RegisterActionCreator("component-animator", ComponentAnimator::Create);
    UIBuilder::RegisterActionCreator("animated-layout", AnimatedLayout::Create);
    UIBuilder::RegisterActionCreator("ms-component-animator", MultipleStepComponentAnimator::Create);
    UIBuilder::RegisterActionCreator("component-flasher", ComponentFlasher::Create);
    UIBuilder::RegisterActionCreator("knob-mover", KnobMover::Create);
    UIBuilder::RegisterActionCreator("animation", Animation::Create);
    UIBuilder::RegisterActionCreator("function-generator", FunctionGenerator::Create);
    // This key is spelt with underscores, unlike the hyphenated names above. The strings are what
    // descriptions refer to, so changing one breaks the descriptions that use it.
    UIBuilder::RegisterActionCreator("click_and_drag_selector", ClickAndDragSelector::Create);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
