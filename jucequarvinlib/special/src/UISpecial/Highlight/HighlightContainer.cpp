#include "UISpecial/Highlight/HighlightContainer.h"

#include "UISpecial/Highlight/HighlightOverlay.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
namespace Utils = UIBuilderUtils;
constexpr const char* kContainerSource = "jucequarvinlib/src/widgets/HighlightContainer";
constexpr uint32_t kTipBackground = 0x90000000u;

std::string WithoutBg(std::string name)
{
    for (std::size_t at = name.find(" bg"); at != std::string::npos; at = name.find(" bg"))
        name.erase(at, 3);
    return name;
}

HighlightOverlay& FindOverlay(SShared& shared)
{
    auto found = shared.namedComponents.find(HighlightOverlay::kName);
    if (found == shared.namedComponents.end() || found->second == nullptr)
        found = shared.namedComponents.find(HighlightOverlay::kOtherName);
    if (found == shared.namedComponents.end() || found->second == nullptr)
        throw CException(std::string("highlightcontainer: can't find component \"") + HighlightOverlay::kName + "\"",
                         kContainerSource, __LINE__);
    auto* overlay = dynamic_cast<HighlightOverlay*>(found->second);
    if (overlay == nullptr)
        throw CException(std::string("highlightcontainer: component \"") + HighlightOverlay::kName +
                             "\" doesn't have the right type.",
                         kContainerSource, __LINE__);
    return *overlay;
}
}  // namespace

const std::vector<std::string>& HighlightContainer::RoleNames()
{
    static const std::vector<std::string> names = {"highlight-on", "highlight-edit", "highlight-hover",
                                                   "highlighted-region"};
    return names;
}

HighlightContainer::HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                                       Attributes attributes, HighlightOverlay& overlay)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, titles),
      mAttributes(std::move(attributes)),
      mOverlay(&overlay),
      mOverlayAlive(&overlay)
{
    for (std::size_t role = 0; role < kRoleCount; ++role)
        CheckRequiredParameter(name, role);
    overlay.AddContainer(*this, [this] { return GetRegion().IsSet(); });
}

HighlightContainer::~HighlightContainer()
{
    // The overlay may go first when the interface is torn down.
    if (mOverlayAlive != nullptr)
        mOverlay->RemoveContainer(*this);
}

HighlightContainer* HighlightContainer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    Attributes a;
    a.comp = Utils::GetAttributeString("comp", node, style, WithoutBg(name), shared);
    a.label = Utils::GetAttributeString("label", node, style, a.comp + " Text", shared);
    if (const auto* colour = Utils::GetAttribute("highlight-color", node, style))
        a.colour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared));
    const std::string method = Utils::GetAttributeString("highlight-method", node, style, "", shared);
    if (method == "border")
        a.method = Method::kBorder;
    else if (method == "none")
        a.method = Method::kNone;
    else if (!method.empty() && method != "knob")
        throw CException(name + ": highlight-method unknown: " + method, kContainerSource, __LINE__);
    const std::string labelMethod = Utils::GetAttributeString("label-highlight-method", node, style, "", shared);
    if (labelMethod == "toggle")
        a.labelMethod = LabelMethod::kToggle;
    else if (labelMethod == "open-close")
        a.labelMethod = LabelMethod::kOpenClose;
    else if (!labelMethod.empty() && labelMethod != "text-colour")
        throw CException(name + ": highlight-method unknown: " + labelMethod, kContainerSource, __LINE__);
    if (const auto* hoverOnly = Utils::GetAttribute("hover-only", node, style))
        a.hoverOnly = xml_tools::GetBoolAttributeWithConstants(hoverOnly, Utils::NodeName(node), shared.numericConstants);

    HighlightOverlay& overlay = FindOverlay(shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    auto container = std::make_unique<HighlightContainer>(name, shared.generator, ids, record.paramNames,
                                                          std::move(a), overlay);
    container->ReadAttributes(node, name, shared, record, false);
    return container.release();
}

void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mComp = FindChild(mAttributes.comp, true);
    if (mComp == nullptr)
        throw CException("HighlightContainer: can't find component '" + mAttributes.comp + "'", kContainerSource,
                         __LINE__);
    // No widget of this interface draws a region of its own yet.
    if (mAttributes.method == Method::kKnob)
        throw CException("HighlightContainer: comp '" + mAttributes.comp + "' is not highlightable.",
                         kContainerSource, __LINE__);
    if (mAttributes.method == Method::kBorder)
    {
        if (mComp->mBorder)
        {
            mCompNormalBorder = mComp->mBorderColour;
        }
        else
        {
            mComp->mBorder = true;
            if (mComp->mBorderThickness == 0.0f)
                mComp->mBorderThickness = 2.0f;
            mComp->mBorderColour = juce::Colour(0x00FFFFFFu);
            mCompNormalBorder = mComp->mBorderColour;
        }
    }
}

void HighlightContainer::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    mLabel = (!mAttributes.label.empty() && root != nullptr) ? root->FindChild(mAttributes.label, true) : nullptr;
    if (mLabel != nullptr)
        mLabelNormalText = juce::Colour(mLabel->GetTextColour());
    UpdateBackground();
    UpdateHighlightState();
}

float HighlightContainer::RoleValue(Role role)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdByName(role));
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

HighlightModel::Region HighlightContainer::GetRegion()
{
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdByName(kRegion));
    return controller != nullptr ? HighlightModel::DecodeRegion(controller->GetValueData()) : HighlightModel::Region{};
}

HighlightModel::Switches HighlightContainer::GetSwitches()
{
    return {RoleValue(kOn), RoleValue(kEdit), RoleValue(kHover)};
}

bool HighlightContainer::IsShown()
{
    return HighlightModel::IsShown(GetSwitches(), GetRegion(), mAttributes.hoverOnly);
}

void HighlightContainer::UpdateBackground()
{
    const bool darkens = HighlightModel::DarkensBackground(GetSwitches(), GetRegion());
    mBackgroundColour = juce::Colour(darkens ? kTipBackground : 0x00000000u);
    mRoundedCorners = darkens ? kNoSide : kAllSides;
    repaint();
}

void HighlightContainer::UpdateHighlightState()
{
    const bool shown = IsShown();
    if (mAttributes.method == Method::kBorder && mComp != nullptr)
    {
        mComp->mBorderColour = shown ? mAttributes.colour : mCompNormalBorder;
        mComp->repaint();
    }
    if (mLabel == nullptr)
        return;
    switch (mAttributes.labelMethod)
    {
        case LabelMethod::kOpenClose: mLabel->OpenOrClose(shown ? 1 : 0); break;
        case LabelMethod::kTextColour:
            mLabel->SetTextColour(shown ? mAttributes.colour.interpolatedWith(mLabelNormalText, 0.2f)
                                        : mLabelNormalText);
            break;
        case LabelMethod::kToggle: break;
    }
    mLabel->repaint();
}

void HighlightContainer::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    const bool switches = paramId == GetParamIdByName(kOn) || paramId == GetParamIdByName(kHover) ||
                          paramId == GetParamIdByName(kEdit);
    if (!switches && paramId != GetParamIdByName(kRegion))
        return;
    UpdateBackground();
    if (paramId != GetParamIdByName(kEdit) || mAttributes.hoverOnly)
        UpdateHighlightState();
    const bool has = HighlightModel::HasHighlight(GetSwitches(), GetRegion());
    if (has != mReported)
    {
        mReported = has;
        if (mHasHighlight)
            (*mHasHighlight)(has ? 1 : 0);
    }
}

void HighlightContainer::RemoveHighlight()
{
    const auto bytes = HighlightModel::EncodeRegion({});
    SetValueData(GetParamIdByName(kRegion), bytes.data(), bytes.size(), true);
    repaint();
}

bool HighlightContainer::RegisterSignalImpl(const std::string& name)
{
    // Only its own signal: the base component's are not offered.
    if (name != "HasHighlight")
        return false;
    if (!mHasHighlight)
    {
        mHasHighlight = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, DeclarativeUI::e_void_int, mHasHighlight.get());
    }
    return true;
}

bool HighlightContainer::RegisterSlotImpl(const std::string& name)
{
    if (name != "RemoveHighlight")
        return false;
    RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { RemoveHighlight(); });
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
