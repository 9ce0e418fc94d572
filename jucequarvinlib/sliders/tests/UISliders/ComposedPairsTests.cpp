// Every (view, feature tag) pair of the tag table built from a minimal
// element: its class, its attribute map, its first value and its deletion.
#include "UISliders/FeatureTags.h"
#include "UISliders/ImageSlider.h"
#include "UISliders/KnobVariants.h"
#include "UISliders/SliderFactory.h"
#include "UISliders/SliderFeatures.h"
#include "UISliders/SoftBar.h"
#include "UISliders/SoftKnob.h"
#include "UISliders/TextSlider.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;

// What each mixin needs in a minimal element: attributes, then children.
template <class M>
struct Needs
{
    // A mixin without a specialization below contributes nothing to the element, so a new mixin
    // needs an entry here only if it cannot be built from a bare one.
    static constexpr const char* attributes = "";
    static constexpr const char* children = "";
};
template <>
struct Needs<WithFader>
{
    static constexpr const char* attributes = " fader-size='6' fader-color='FFFFFFFF'";
    static constexpr const char* children = "";
};
template <>
struct Needs<WithSecondaryParam>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<multiple_params param='11' title='secondary'/>";
};
// Inherits both strings, so this mixin is built with the same secondary parameter 11.
template <>
struct Needs<WithNotifyOnMouseUp> : Needs<WithSecondaryParam>
{
};
template <>
struct Needs<WithModulationDisplay>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<multiple_params param='8' title='mod-amount'/>";
};
template <>
struct Needs<WithHighlightedRegion>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<multiple_params param='10' title='highlighted-region'/>";
};
template <>
struct Needs<WithSwitch>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<multiple_params param='12' title='Switch'/>";
};
template <>
struct Needs<WithParamConstrainer>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children =
        "<multiple_params param='13' title='constrain-upper'/><multiple_params param='14' title='constrain-lower'/>";
};
template <>
struct Needs<WithMouseDownParam>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<multiple_params param='15' title='mouse-down-param'/>";
};
template <>
struct Needs<WithMagnetism>
{
    static constexpr const char* attributes = "";
    static constexpr const char* children = "<zone from='0' to='1' val-from='0' val-to='1'/>";
};

// Every mixin, to check that a pair derives from its tag's mixins and no other.
template <class... Ms>
struct TypeList
{
};
using AllMixins = TypeList<WithNoFeature, WithFader, WithSecondaryParam, WithModulationDisplay, WithFeedback,
                             WithGhost, WithMagnetism, WithHideOnDefaultValue, WithVaryingColor,
                             WithMappedSensitivity, WithParamConstrainer, WithCustomResetValue, WithSwitch,
                             WithDiscretization, WithHighlightedRegion, WithNotifyOnMouseUp, WithMouseDownParam>;

// Declared without a body: a mixin that is put in a type list but has no line below fails at link
// time instead of getting a wrong name.
template <class M>
std::string MixinName();
// The name is the class name itself turned into text, which is why the strings in kBaseOrder must
// be spelled exactly like the classes.
#define SOLVANE_MIXIN_NAME(M) \
    template <>               \
    std::string MixinName<M>() { return #M; }
SOLVANE_MIXIN_NAME(WithNoFeature)
SOLVANE_MIXIN_NAME(WithFader)
SOLVANE_MIXIN_NAME(WithSecondaryParam)
SOLVANE_MIXIN_NAME(WithModulationDisplay)
SOLVANE_MIXIN_NAME(WithFeedback)
SOLVANE_MIXIN_NAME(WithGhost)
SOLVANE_MIXIN_NAME(WithMagnetism)
SOLVANE_MIXIN_NAME(WithHideOnDefaultValue)
SOLVANE_MIXIN_NAME(WithVaryingColor)
SOLVANE_MIXIN_NAME(WithMappedSensitivity)
SOLVANE_MIXIN_NAME(WithParamConstrainer)
SOLVANE_MIXIN_NAME(WithCustomResetValue)
SOLVANE_MIXIN_NAME(WithSwitch)
SOLVANE_MIXIN_NAME(WithDiscretization)
SOLVANE_MIXIN_NAME(WithHighlightedRegion)
SOLVANE_MIXIN_NAME(WithNotifyOnMouseUp)
SOLVANE_MIXIN_NAME(WithMouseDownParam)
#undef SOLVANE_MIXIN_NAME

// The mixins a slider derives from, by name.
template <class... Ms>
std::vector<std::string> BasesAmong(ISlider& slider, TypeList<Ms...>)
{
    // The comma fold tries the types from left to right, and the pointer form of dynamic_cast
    // gives null for a mixin the slider lacks. The names therefore come in the order of the type
    // list, not in the slider's base order.
    std::vector<std::string> names;
    ((dynamic_cast<Ms*>(&slider) ? names.push_back(MixinName<Ms>()) : void()), ...);
    return names;
}

std::vector<std::string> BasesOf(ISlider& slider)
{
    return BasesAmong(slider, AllMixins{});
}

struct TagRow
{
    std::string type;
    std::string attributes;
    std::string children;
    std::vector<std::string> mixins;  // WithModulationDisplay brings WithFeedback with it
    // Deletes the slider through its first mixin's feature base.
    void (*deleteThroughMixin)(ISlider*);
};

template <class First, class... Rest>
void DeleteThroughFirst(ISlider* slider)
{
    // ISlider and the mixin are sibling bases, so only dynamic_cast can cross from one to the
    // other. The delete then runs on a SliderFeature pointer, which the language allows only when
    // that base has a virtual destructor.
    SliderFeature* feature = static_cast<First*>(dynamic_cast<First*>(slider));
    delete feature;
}

template <class... Mixins>
TagRow MakeRow(std::string_view type)
{
    TagRow row;
    row.type = std::string(type);
    // Each literal is wrapped in a std::string because two character pointers cannot be added.
    // With WithMagnetism and WithFader this gives the empty string followed by the fader's
    // attributes.
    row.attributes = (std::string(Needs<Mixins>::attributes) + ... + "");
    row.children = (std::string(Needs<Mixins>::children) + ... + "");
    (row.mixins.push_back(MixinName<Mixins>()), ...);
    // dynamic_cast also finds the feedback base inside a modulation slider, so the expected list
    // has to name it. It is appended last, which is one reason the list is sorted before it is
    // compared.
    if ((std::is_same_v<Mixins, WithModulationDisplay> || ...))
        row.mixins.push_back(MixinName<WithFeedback>());
    row.deleteThroughMixin = &DeleteThroughFirst<Mixins...>;
    return row;
}

const std::vector<TagRow>& TagRows()
{
#define SOLVANE_TAG_ROW(Tag, Type, ...) MakeRow<__VA_ARGS__>(Type),
    // The table macro calls the row macro once per tag, and the variadic part carries the mixin
    // list with its commas. As a local static, the list is built on the first call, so it does not
    // depend on the order in which globals are initialised.
    static const std::vector<TagRow> rows = {SOLVANE_SLIDER_FEATURE_TAGS(SOLVANE_TAG_ROW)};
#undef SOLVANE_TAG_ROW
    return rows;
}

// The attributes each tag adds after "type", as the tag table gives them
// (an independent count: a wrong mixin list or a lost attribute shows).
const std::map<std::string, std::size_t> kAddedAttributes = {
    {"", 0},
    {"fader", 15},
    {"double", 3},
    {"modulation", 21},
    {"feedback", 9},
    {"faderfeedback", 24},
    {"ghost", 1},
    {"ghostfader", 17},
    {"magnetic", 0},
    {"doublemagnetic", 3},
    {"magneticfader", 15},
    {"magneticmodulation", 21},
    {"hiddenandvarying", 4},
    {"mapped_sensitivity", 1},
    {"doubleandmod", 24},
    {"modfader", 36},
    {"doublemodfader", 39},
    {"constrained", 2},
    {"customreset", 1},
    {"switch", 6},
    {"discretized", 1},
    {"discretizedmappedsensitivity", 2},
    {"highlight", 2},
    {"modulationhighlight", 23},
    {"modulationhighlightdiscretized", 24},
    {"magneticmodulationhighlightdiscretized", 24},
    {"magneticmodulationhighlight", 23},
    {"mouseupnotifier", 0},
    {"magneticswitch", 6},
    {"magneticfaderswitch", 21},
    {"modulationdiscretized", 22},
    {"mousedownparam", 0},
};

struct ViewRow
{
    std::string element;
    std::string attributes;  // what the view itself requires
    // Whether the slider is of the view's class, and the size of the view's own map.
    bool (*isView)(ISlider&);
    std::size_t (*viewMapSize)(ISlider&);
};

template <class View>
ViewRow MakeView(std::string element, std::string attributes)
{
    // The qualified call View::GetAttributesMap skips virtual dispatch and so returns the view's
    // own map, while a plain call would reach the map of the composed class. The lambdas capture
    // nothing, which lets them convert to the plain function pointers of the row.
    return {std::move(element), std::move(attributes), [](ISlider& s) { return dynamic_cast<View*>(&s) != nullptr; },
            [](ISlider& s) { return dynamic_cast<View&>(s).View::GetAttributesMap().GetEntries().size(); }};
}

const std::vector<ViewRow>& ViewRows()
{
    // Every non-empty attribute string starts with a blank, because Build appends it directly
    // after param='7'.
    static const std::vector<ViewRow> rows = {
        MakeView<ISlider>("slider", ""),
        MakeView<SoftBar>("softbar", ""),
        MakeView<SoftKnob>("softknob", ""),
        MakeView<SoftImageKnob>("softimageknob", " center-image='images/synth/dial1.png'"),
        MakeView<SlidingKnob>("slidingknob", ""),
        MakeView<ImageSlider>("imageslider", " image='images/synth/dial.png' image-nb='64'"),
        MakeView<TextSlider>("textslider", ""),
        MakeView<ImageTextSlider>("imagetextslider", " image='images/synth/dial.png'"),
    };
    return rows;
}

// Positions in ViewRows and TagRows. The fixture looks them up without a bounds check, so they
// must come from loops over those tables, as in EveryPair.
struct Pair
{
    std::size_t view;
    std::size_t tag;
};

class ComposedPair : public ::testing::TestWithParam<Pair>
{
protected:
    ComposedPair()
    {
        JuceTestSupport::UseRepoResources();
        shared.generator = &generator;
        // Each name gets the same answer, so the elements in these tests refer to their parameters
        // by number.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        // The value differs from the default, so a slider that started from its default would fail
        // the check of the first value.
        generator.params[7].value = 0.3f;
        generator.params[7].defaultValue = 0.25f;
        // Parameter 10 is the one the highlighted-region child refers to; it holds a block of data
        // instead of a single number.
        generator.params[10].isData = true;
        generator.params[10].data.assign(8, 0);
    }
    const ViewRow& View() const { return ViewRows()[GetParam().view]; }
    const TagRow& Tag() const { return TagRows()[GetParam().tag]; }

    // The caller owns the returned slider. It is a raw pointer so that the deletion test can
    // choose the base it deletes through.
    ISlider* Build()
    {
        const std::string text = "<" + View().element + " x='0' y='0' w='60' h='60' param='7'" + View().attributes +
                                 " type='" + Tag().type + "'" + Tag().attributes + ">" + Tag().children + "</" +
                                 View().element + ">";
        // Each fragment is kept until the fixture goes away, so the nodes of a first slider stay
        // valid when a test builds a second one.
        xml.push_back(std::make_unique<XmlFragment>(text));
        return CreateSlider(xml.back()->Root(), "s", nullptr, shared);
    }

    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::vector<std::unique_ptr<XmlFragment>> xml;
};

TEST_P(ComposedPair, BuildsTheClassOfTheViewAndTheTagsMixins)
{
    std::unique_ptr<ISlider> slider(Build());
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(View().isView(*slider));
    // A copy, because sorting in place would reorder the shared static row, which is const for
    // that reason.
    auto expected = Tag().mixins;
    std::sort(expected.begin(), expected.end());
    auto bases = BasesOf(*slider);
    std::sort(bases.begin(), bases.end());
    // Equality works in both directions: a mixin that is missing fails, and so does one that the
    // tag should not bring.
    EXPECT_EQ(bases, expected);
    // The first value shown is the parameter's.
    EXPECT_FLOAT_EQ(slider->GetDisplayedValue(), 0.3f);
}

// The mixins of each "type" in base order, written out from the tag table
// on its own (the table above is generated from the same macro as the code).
// Hooks run in base order, so a swapped pair changes who answers first.
const std::map<std::string, std::vector<std::string>> kBaseOrder = {
    {"", {"WithNoFeature"}},
    {"fader", {"WithFader"}},
    {"double", {"WithSecondaryParam"}},
    {"modulation", {"WithModulationDisplay"}},
    {"feedback", {"WithFeedback"}},
    {"faderfeedback", {"WithFeedback", "WithFader"}},
    {"ghost", {"WithGhost"}},
    {"ghostfader", {"WithGhost", "WithFader", "WithDiscretization"}},
    {"magnetic", {"WithMagnetism"}},
    {"doublemagnetic", {"WithSecondaryParam", "WithMagnetism"}},
    {"magneticfader", {"WithMagnetism", "WithFader"}},
    {"magneticmodulation", {"WithMagnetism", "WithModulationDisplay"}},
    {"hiddenandvarying", {"WithHideOnDefaultValue", "WithVaryingColor"}},
    {"mapped_sensitivity", {"WithMappedSensitivity"}},
    {"doubleandmod", {"WithModulationDisplay", "WithSecondaryParam"}},
    {"modfader", {"WithModulationDisplay", "WithFader"}},
    {"doublemodfader", {"WithModulationDisplay", "WithFader", "WithSecondaryParam"}},
    {"constrained", {"WithParamConstrainer"}},
    {"customreset", {"WithCustomResetValue"}},
    {"switch", {"WithSwitch"}},
    {"discretized", {"WithDiscretization"}},
    {"discretizedmappedsensitivity", {"WithDiscretization", "WithMappedSensitivity"}},
    {"highlight", {"WithHighlightedRegion"}},
    {"modulationhighlight", {"WithModulationDisplay", "WithHighlightedRegion"}},
    {"modulationhighlightdiscretized", {"WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization"}},
    {"magneticmodulationhighlightdiscretized",
     {"WithMagnetism", "WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization"}},
    {"magneticmodulationhighlight", {"WithMagnetism", "WithModulationDisplay", "WithHighlightedRegion"}},
    {"mouseupnotifier", {"WithNotifyOnMouseUp"}},
    {"magneticswitch", {"WithMagnetism", "WithSwitch"}},
    {"magneticfaderswitch", {"WithMagnetism", "WithFader", "WithSwitch"}},
    {"modulationdiscretized", {"WithModulationDisplay", "WithDiscretization"}},
    {"mousedownparam", {"WithMouseDownParam"}},
};

// Where each mixin part of the slider lies: bases are laid out in base order.
template <class... Ms>
std::map<std::string, const char*> AddressesAmong(ISlider& slider, TypeList<Ms...>)
{
    // dynamic_cast returns a pointer adjusted to the mixin's own part of the object, so the
    // addresses differ within one slider. Turning them into character pointers makes parts of
    // different types comparable.
    std::map<std::string, const char*> at;
    ((dynamic_cast<Ms*>(&slider) ? void(at[MixinName<Ms>()] = reinterpret_cast<const char*>(dynamic_cast<Ms*>(&slider)))
                                 : void()),
     ...);
    return at;
}

TEST_P(ComposedPair, MixinsFollowTheTagTablesBaseOrder)
{
    std::unique_ptr<ISlider> slider(Build());
    ASSERT_NE(slider, nullptr);
    // Checked first, since at() on the next line would throw for a tag that was added to the macro
    // but not to kBaseOrder.
    ASSERT_EQ(kBaseOrder.count(Tag().type), 1u) << Tag().type;
    const auto& order = kBaseOrder.at(Tag().type);
    const auto at = AddressesAmong(*slider, AllMixins{});
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        ASSERT_EQ(at.count(order[i]), 1u) << order[i];
        // Neighbours are compared, which is enough for a whole chain: for "magneticfaderswitch",
        // magnetism must lie before the fader and the fader before the switch. A tag with one
        // mixin is only checked for its presence.
        if (i > 0)
            EXPECT_LT(at.at(order[i - 1]), at.at(order[i])) << order[i - 1] << " before " << order[i];
    }
}

TEST_P(ComposedPair, MapIsTheViewsWithTheTypeAndTheMixinsAttributes)
{
    std::unique_ptr<ISlider> slider(Build());
    const auto& map = slider->GetAttributesMap();
    EXPECT_EQ(map.GetName(), View().element);
    // The 1 stands for the "type" entry itself. A fader tag adds 15 more, so its map must hold 16
    // entries beyond those of the view.
    EXPECT_EQ(map.GetEntries().size(), View().viewMapSize(*slider) + 1 + kAddedAttributes.at(Tag().type));
    const auto& type = map.At("type");
    EXPECT_EQ(type.getter(*slider).To<std::string>(), Tag().type);
    // Writing must have no effect, because the type is fixed by the class that was built and
    // cannot change on a living object.
    type.setter(*slider, DeclarativeUI::AttributeValue(std::string("ghost")));
    EXPECT_EQ(type.getter(*slider).To<std::string>(), Tag().type);
    // Built once per class: a second object of the pair shares it.
    std::unique_ptr<ISlider> second(Build());
    // Addresses are compared, not contents: two equal maps built separately would fail here.
    EXPECT_EQ(&second->GetAttributesMap(), &map);
}

TEST_P(ComposedPair, DeletesThroughEitherBase)
{
    // Two sliders are needed because each can be deleted only once: the first goes through its
    // feature base, the second through its component base.
    ISlider* first = Build();
    Tag().deleteThroughMixin(first);
    ISlider* second = Build();
    delete static_cast<DeclarativeUI::SmartComponent*>(second);
    // There is no value to compare; reaching this line after both deletions is the result.
    SUCCEED();
}

std::vector<Pair> EveryPair()
{
    std::vector<Pair> pairs;
    for (std::size_t view = 0; view < ViewRows().size(); ++view)
        for (std::size_t tag = 0; tag < TagRows().size(); ++tag)
            pairs.push_back({view, tag});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Table, ComposedPair, ::testing::ValuesIn(EveryPair()), [](const auto& info) {
    // GoogleTest allows only letters, digits and underscores in these names, and the empty type
    // would leave a bare trailing underscore. The plain softbar is therefore listed as
    // softbar_none.
    const std::string& type = TagRows()[info.param.tag].type;
    return ViewRows()[info.param.view].element + "_" + (type.empty() ? std::string("none") : type);
});

TEST(ComposedPairs, TheTableHas256PairsAndEveryTagACount)
{
    // Eight views times 32 tags. Adding a view or a tag changes this number, and a new tag also
    // needs entries in kAddedAttributes and kBaseOrder.
    EXPECT_EQ(EveryPair().size(), 256u);
    for (const auto& row : TagRows())
        EXPECT_EQ(kAddedAttributes.count(row.type), 1u) << row.type;
}

}  // namespace
