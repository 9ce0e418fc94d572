/*
 * Builds one concrete slider class per pair of view and feature tag at compile time. The factory
 * macro walks the tag table, compares the type text and calls MakeMember, whose Create hands a
 * construction function to BuildComposedSlider. Once built, the object receives virtual calls that
 * go to the view and then to the mixins through private hook templates, which do nothing or give a
 * neutral answer when a mixin lacks the method. Answers combine differently: mouse hooks all run,
 * while the wheel, sensitivity and drag hooks stop at the first answer.
 */
#pragma once
// A slider view combined with the ordered mixins of one feature tag. Only
// the wiring lives here: each operation a feature takes part in is the
// view's part, then the mixins' hooks in base order. Included only by the
// per-view factory units (MakeComposed*.cpp), which instantiate it.

#include "UISliders/ComposedSupport.h"
#include "UISliders/SliderFeatures.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The view part of each operation, for views that differ from ISlider's.
template <class View>
struct ViewTraits
{
    // Read at compile time by HandleFeatureMouseEvent, which tests this rule first, so it wins if
    // both are set. A specialisation must come before the factory macro is expanded for that view.
    static constexpr bool kKnobRule = false;
    // Lets an unconsumed press arm keyboard entry after the mixins have run.
    static constexpr bool kTextRule = false;
};

// The order of Mixins is behaviour, not just layout: it decides painting order, tooltip order and
// whose answer wins. Tag supplies the type text for the attribute map.
template <class View, class Tag, class... Mixins>
class SliderComposer final : public View, public Mixins...
{
public:
    // Mixins are default constructed here and get their settings later through
    // SetFeatureAttributes.
    SliderComposer(const std::string& name, const ISliderAttribute& record,
                   DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : View(name, record, generator, ids)
    {
    }

    // The build sequence itself lives in BuildComposedSlider, which is not a template and is
    // shared by the composed classes. The one thing it needs from here is how to allocate the
    // object.
    static ISlider* Create(xml_tools::Node* node, const std::string& name, IMidiAssignmentManager* midiManager,
                           SShared& shared)
    {
        return BuildComposedSlider(&Construct, node, name, midiManager, shared);
    }

    ISlider* GetSlider() override { return this; }
    const ISlider* GetSlider() const override { return this; }

    bool hitTest(int x, int y) override
    {
        // Ignoring alpha makes the whole component area respond, without asking the view or the
        // fader.
        if (this->IsAlphaIgnoredInHitTest())
            return true;
        const bool hit = View::hitTest(x, y);
        // The branch must be discarded at compile time, because the conversion to WithFader does
        // not compile for a class without that base. An enabled fader can narrow the view's hit
        // area but not widen it.
        if constexpr ((std::is_same_v<Mixins, WithFader> || ...))
        {
            const WithFader& fader = *this;
            if (fader.IsHitTestEnabled())
                return hit && fader.HitTest(x, y);
        }
        return hit;
    }

    void PaintSmartComponent(juce::Graphics& g) override
    {
        // State 1 suppresses the view's own drawing. The mixins still paint, and otherwise they
        // paint on top of the view.
        if (this->mValueDisplayState != 1)
            View::PaintSmartComponent(g);
        (PaintHook<Mixins>(g), ...);
    }

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override
    {
        // One map per instantiated class, built on the first call and shared by its instances. The
        // qualified View call is needed, as an unqualified one would come back to this override.
        static const DeclarativeUI::AttributesMap* map =
            MakeComposedMap(ViewName(), View::GetAttributesMap(), Tag::kType, {&Mixins::AddAttributesToMap...});
        return *map;
    }

    void UpdateViewFromModel(uint32_t paramId) override
    {
        // The view goes first, so a mixin's OnParamChanged runs after the view has handled the
        // same change.
        View::UpdateViewFromModel(paramId);
        (ParamChangedHook<Mixins>(paramId), ...);
    }

    void SetGhostValue(uint32_t paramId, float value) override
    {
        // Goes to ISlider directly, passing over any override in the view. The extra repaint is
        // compiled in for classes with WithGhost.
        ISlider::SetGhostValue(paramId, value);
        if constexpr ((std::is_same_v<Mixins, WithGhost> || ...))
            this->repaint();
    }

    void OnParameterValueChanged(std::size_t index, uint32_t paramId) override
    {
        ISlider::OnParameterValueChanged(index, paramId);
    }

    void GetDisplayedParamInfo(std::vector<DeclarativeUI::STooltipEntry>& entries) override
    {
        View::GetDisplayedParamInfo(entries);
        (TooltipHook<Mixins>(entries), ...);
        // Must follow the hooks, since the current parameter's entry may be one that a mixin has
        // just added.
        MarkCurrentEntry(*this, entries);
    }

    bool HandleFeatureMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId) override
    {
        if constexpr (ViewTraits<View>::kKnobRule)
        {
            // When no feature claims the centre and the redirection succeeds, the hooks are
            // skipped and the event is reported as unconsumed. Otherwise the features go first,
            // and the redirection below gets its turn if they leave the event alone.
            if (!this->FeaturesInterceptCenter() && this->RedirectCenter(paramId))
                return false;
            const bool consumed = RunMouseHooks(kind, event, paramId);
            if (!consumed)
                this->RedirectCenter(paramId);
            return consumed;
        }
        else if constexpr (ViewTraits<View>::kTextRule)
        {
            const bool consumed = RunMouseHooks(kind, event, paramId);
            // Arming waits for the hooks' verdict, so a press that a feature used does not also
            // open typed entry.
            if (kind == kFeatureDown && !consumed)
                this->ArmKeyboardEntry(event);
            return consumed;
        }
        else
            return RunMouseHooks(kind, event, paramId);
    }

    bool HandleFeatureMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                                 uint32_t& paramId) override
    {
        // Unlike mouse events, the first mixin to consume the wheel keeps it from the later ones,
        // through the short circuit in the fold.
        bool consumed = false;
        ((consumed = consumed || WheelHook<Mixins>(event, wheel, paramId)), ...);
        return consumed;
    }

    float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId) override
    {
        // An answer that does not compare (NaN) counts as no answer.
        float answer = kNoSensitivity;
        // NaN is unequal to everything, itself included, so the comparison alone would take it for
        // a real answer. The fold asks the next mixin while this still holds.
        const auto none = [&answer] { return answer == kNoSensitivity || std::isnan(answer); };
        ((none() ? (void)(answer = SensitivityHook<Mixins>(event, paramId)) : (void)0), ...);
        return std::isnan(answer) ? kNoSensitivity : answer;
    }

    SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta) override
    {
        SDragDelta answer;
        // A value of -1 is reserved for "no answer", so a mixin cannot return it as a result. If
        // nobody answers, the plain sum is used without clamping: 0.5 with a delta of 0.1 gives
        // 0.6.
        const auto none = [&answer] { return answer.value == -1.0f || std::isnan(answer.value); };
        ((none() ? (void)(answer = DragHook<Mixins>(paramId, value, delta)) : (void)0), ...);
        if (none())
            return {value + delta, false};
        return answer;
    }

    // There is no requires test here, so a mixin without SetAttributes fails to compile. All share
    // one parameters object, in base order.
    void SetFeatureAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                              SParameterAttribute& parameters) override
    {
        (static_cast<Mixins&>(*this).SetAttributes(node, name, shared, parameters), ...);
    }

private:
    // A static function, so that its address can be passed as a plain constructor callback. The
    // caller takes ownership of the raw pointer.
    static ISlider* Construct(const std::string& name, const ISliderAttribute& record,
                              DeclarativeUI::IParameterControllerGenerator* generator,
                              const std::vector<uint32_t>& ids)
    {
        return new SliderComposer(name, record, generator, ids);
    }

    static const char* ViewName() { return View::kXmlName; }

    // All hooks run even after one has consumed the event, so a later mixin still sees, for
    // instance, the release that matches a press. The shared paramId lets one hook affect what the
    // next is given.
    bool RunMouseHooks(int kind, const juce::MouseEvent& event, uint32_t& paramId)
    {
        bool consumed = false;
        (MouseHook<Mixins>(kind, event, paramId, consumed), ...);
        return consumed;
    }

    // The cast to M selects that mixin's own method, as the same name may exist in several bases.
    // The same pattern serves the hooks below.
    template <class M>
    void PaintHook(juce::Graphics& g)
    {
        if constexpr (requires(M& m) { m.Paint(g); })
            static_cast<M&>(*this).Paint(g);
    }
    template <class M>
    void ParamChangedHook(uint32_t id)
    {
        if constexpr (requires(M& m) { m.OnParamChanged(id); })
            static_cast<M&>(*this).OnParamChanged(id);
    }
    template <class M>
    void TooltipHook(std::vector<DeclarativeUI::STooltipEntry>& entries)
    {
        if constexpr (requires(M& m) { m.FillTooltipEntries(entries); })
            static_cast<M&>(*this).FillTooltipEntries(entries);
    }
    template <class M>
    void MouseHook(int kind, const juce::MouseEvent& event, uint32_t& id, bool& consumed)
    {
        if constexpr (requires(M& m) { m.HandleMouseEvent(kind, event, id); })
        {
            using R = decltype(static_cast<M&>(*this).HandleMouseEvent(kind, event, id));
            // The call stands left of the || on purpose: swapped, it would be skipped once
            // consumed is true. A hook that does not return bool can observe an event but not
            // consume it.
            if constexpr (std::is_same_v<R, bool>)
                consumed = static_cast<M&>(*this).HandleMouseEvent(kind, event, id) || consumed;
            else
                static_cast<M&>(*this).HandleMouseEvent(kind, event, id);
        }
    }
    template <class M>
    bool WheelHook(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, uint32_t& id)
    {
        if constexpr (requires(M& m) { m.HandleMouseWheel(event, wheel, id); })
            return static_cast<M&>(*this).HandleMouseWheel(event, wheel, id);
        else
            return false;
    }
    template <class M>
    float SensitivityHook(const juce::MouseEvent& event, uint32_t id)
    {
        if constexpr (requires(M& m) { m.GetDragSensitivity(event, id); })
            return static_cast<M&>(*this).GetDragSensitivity(event, id);
        else
            return kNoSensitivity;
    }
    template <class M>
    SDragDelta DragHook(uint32_t id, float value, float delta)
    {
        if constexpr (requires(M& m) { m.ApplyDragDelta(id, value, delta); })
            return static_cast<M&>(*this).ApplyDragDelta(id, value, delta);
        else
            return {};
    }
};

// The member of a (view, tag) pair. A mixin added to the tag table without
// its class declared built stops the build here instead of making an unknown
// slider at run time.
template <class View, class Tag, class... Mixins>
ISlider* MakeMember(xml_tools::Node* node, const std::string& name, IMidiAssignmentManager* midiManager,
                    SShared& shared)
{
    static_assert((kFeatureBuilt<Mixins> && ...), "every mixin of a feature tag must be built");
    return SliderComposer<View, Tag, Mixins...>::Create(node, name, midiManager, shared);
}

// The body of one view's factory unit: the tag walk of the table.
#define SOLVANE_DEFINE_COMPOSED_FACTORY(View)                                                                   \
    ISlider* MakeComposed##View(std::string_view type, xml_tools::Node* node, const std::string& name,          \
                                IMidiAssignmentManager* midiManager, SShared& shared)                           \
    {                                                                                                           \
        SOLVANE_SLIDER_FEATURE_TAGS(SOLVANE_COMPOSED_TAG_CASE)                                                  \
        return nullptr;                                                                                         \
    }
// The table passes no view to this macro, so the including unit must define SOLVANE_COMPOSED_VIEW
// before expanding the factory. A type that matches no tag falls through to the factory's nullptr.
#define SOLVANE_COMPOSED_TAG_CASE(Tag, Type, ...)                                                               \
    if (type.size() == Tag::kType.size() && type == Tag::kType)                                                 \
        return MakeMember<SOLVANE_COMPOSED_VIEW, Tag, __VA_ARGS__>(node, name, midiManager, shared);

}  // namespace Quarvin::JuceQuarvinLib::Sliders
