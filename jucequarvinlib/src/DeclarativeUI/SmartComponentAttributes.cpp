// The common attributes of component elements: geometry, layout and flags.
#include "DeclarativeUI/SmartComponent.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Drawables/DrawableImage.h"
#include "Drawables/DrawableXml.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// Turns the attributes of one component's XML element into settings on a SmartComponent: flex
// item, images, bounds, colours, extra drawables and behaviour. GetSmartComponentAttribute at the
// end builds the reader and runs its steps in a fixed order, since later steps use the size that
// earlier ones settled. Lookups go through Find, which sees both the element and its predefined
// style. Expressions are evaluated against the numeric constants in the shared state, which
// several steps rewrite as they go, so moving a step can change what an expression yields. Bad
// input ends in a CException, which leaves the component partly configured.
struct SmartComponentAttributeReader
{
    using Node = xml_tools::Node;

    Node* node;
    SmartComponent* component;
    // Held by reference: the constants written while reading this element are still there when the
    // next one is read.
    SShared& shared;
    // Stays null unless the element names a predefined style. It must be set before the first
    // Find, or the style's attributes go unseen.
    Node* style = nullptr;
    std::string name;

    // Gives null when there is no such attribute. Callers rely on that to tell an absent attribute
    // from one set to zero or false.
    xml_tools::Attribute* Find(std::string_view attribute) const
    {
        return UIBuilderUtils::GetAttribute(attribute, node, style);
    }
    double Evaluate(const xml_tools::Attribute* attribute) const
    {
        return UIBuilderUtils::EvaluateAttribute(attribute, shared.numericConstants);
    }
    int ReadInt(std::string_view attribute, int defaultValue) const
    {
        return GetBoundedAttribute<int32_t>(attribute, node, style, defaultValue, shared.numericConstants,
                                            std::numeric_limits<int32_t>::max());
    }
    // Reads a plain boolean without the numeric constants, unlike Flag, which passes them on and
    // also takes a fallback value.
    bool StrictFlag(const xml_tools::Attribute* attribute) const
    {
        return xml_tools::GetBoolAttribute(attribute, UIBuilderUtils::NodeName(node));
    }
    // The caller passes its own __LINE__, because one taken inside this method would be the same
    // for all errors.
    [[noreturn]] void Fail(const std::string& message, int line) const
    {
        throw CException(message, __FILE__, line);
    }

    // Publishes the parent's size and the previous sibling's edges as constants for expressions.
    // This component must not yet be in the parent's list of relative children, because the last
    // entry there is taken as the previous sibling.
    void ReadParentConstants()
    {
        auto* parent = component->getParentComponent();
        if (!parent)
            return;
        shared.numericConstants["PW"] = parent->getWidth();
        shared.numericConstants["PH"] = parent->getHeight();
        // A parent of another type has no such list, so it supplies PW and PH only.
        auto* smartParent = dynamic_cast<SmartComponent*>(parent);
        if (!smartParent || smartParent->GetRelativeChildren().empty())
            return;
        // The last record is the previous sibling: a search by its name made building quadratic.
        auto* previous = smartParent->GetRelativeChildren().back().child.get();
        if (!previous)
            Fail("Error when getting previous component of component " + name, __LINE__);
        const auto b = previous->getBounds();
        shared.numericConstants["PXB"] = b.getX();
        shared.numericConstants["PXE"] = b.getX() + b.getWidth();
        // The bounds are integers, so the half is cut down: a sibling at 10 with width 51 gives
        // PXB 10, PXE 61 and PXC 10 + 25 = 35.
        shared.numericConstants["PXC"] = b.getX() + b.getWidth() / 2;
        shared.numericConstants["PYB"] = b.getY();
        shared.numericConstants["PYE"] = b.getY() + b.getHeight();
        shared.numericConstants["PYC"] = b.getY() + b.getHeight() / 2;
    }

    // Fills a local item and assigns it whole at the end, so a throw on the way leaves the
    // component's former item in place. Attributes that are absent go back to the defaults given
    // here rather than keeping earlier values.
    void ReadFlexItem()
    {
        SFlexItem item;
        item.flex = ReadInt("flex", -1);
        item.minWidth = ReadInt("min-width", 0);
        item.maxWidth = ReadInt("max-width", -1);
        item.minHeight = ReadInt("min-height", 0);
        item.maxHeight = ReadInt("max-height", -1);
        item.marginLeft = ReadInt("flex-margin-left", 0);
        item.marginRight = ReadInt("flex-margin-right", 0);
        item.marginTop = ReadInt("flex-margin-top", 0);
        item.marginBottom = ReadInt("flex-margin-bottom", 0);
        if (const auto* force = Find("force-scale-resize"))
            item.forceScaleResize =
                xml_tools::GetBoolAttributeWithConstants(force, UIBuilderUtils::NodeName(node), shared.numericConstants);
        const std::string align = UIBuilderUtils::GetAttributeString("align-self", node, style, "auto-align", shared);
        // The position in this list is the stored number, for example "center" gives 3. Reordering
        // the names would change the meaning of every stored value.
        static constexpr std::array<std::string_view, 5> kAlign = {"auto-align", "flex-start", "flex-end", "center",
                                                                   "stretch"};
        const auto it = std::find(kAlign.begin(), kAlign.end(), align);
        if (it == kAlign.end())
            Fail(align + ": '" + align + "' doesn't exist.", __LINE__);
        item.alignSelf = static_cast<int>(it - kAlign.begin());
        component->mFlexItem = item;
    }

    // Works in doubles from defaults to final bounds: image or current size, then offsets from the
    // previous sibling, then centring, then explicit x, y, w and h, which override the rest.
    // Rounding errors stay out of the scaling and centring because conversion to integers comes
    // last.
    void ReadGeometry()
    {
        auto& constants = shared.numericConstants;
        // A background image gives the default size; without one the
        // component keeps its current size unless told otherwise.
        double imageWidth = component->getWidth();
        double imageHeight = component->getHeight();
        if (Find("bg-image"))
        {
            // -1 stands for an unknown size. If it survives to the checks below, w and h become
            // required attributes.
            int w = -1;
            int h = -1;
            // ReadImages has already loaded this picture or thrown, so the name can be looked up
            // by its key.
            const std::string& file = component->GetImageName("bg-image");
            if (QuarvinImageManager::IsSvgFile(file))
            {
                // A vector picture's size is its drawable's bounds.
                if (const juce::Drawable* drawable = QuarvinImageManager::GetInstance()->GetDrawable(file))
                {
                    const auto bounds = drawable->getDrawableBounds();
                    // Infinite, NaN or huge bounds cannot be rounded to a usable int. They leave w
                    // and h at -1, so the size must then come from the attributes.
                    if (std::isfinite(bounds.getWidth()) && std::isfinite(bounds.getHeight()) &&
                        bounds.getWidth() < 1.0e6f && bounds.getHeight() < 1.0e6f)
                    {
                        w = juce::roundToInt(bounds.getWidth());
                        h = juce::roundToInt(bounds.getHeight());
                    }
                }
            }
            else if (!component->GetImageSize("bg-image", w, h))
                w = h = -1;
            imageWidth = w;
            imageHeight = h;
        }

        // One offset is enough to place the component relative to its sibling. The axis without an
        // offset lines up with the sibling's start, and the sibling's width and height replace the
        // image size as defaults.
        const auto* offsetX = Find("offset-x");
        const auto* offsetY = Find("offset-y");
        double x = -1;
        double y = -1;
        double width = imageWidth;
        double height = imageHeight;
        if (offsetX || offsetY)
        {
            // The offset counts from the sibling's far edge: with PXB 10 and PXE 60, an offset-x
            // of 5 gives x = 65 and a default width of 50.
            x = offsetX ? Evaluate(offsetX) + constants["PXE"] : constants["PXB"];
            y = offsetY ? Evaluate(offsetY) + constants["PYE"] : constants["PYB"];
            width = constants["PXE"] - constants["PXB"];
            height = constants["PYE"] - constants["PYB"];
        }
        const auto* xAttribute = Find("x");
        const auto* yAttribute = Find("y");
        const auto* centerX = Find("center-x");
        const auto* centerY = Find("center-y");
        // Centring on an axis applies only when neither x nor offset-x is given; the same holds
        // for y below.
        const bool centredX = centerX && !xAttribute && !offsetX;
        const bool centredY = centerY && !yAttribute && !offsetY;
        // For now x holds the centre, not the left edge. It can be shifted only once the width is
        // final, further down.
        if (centredX)
            x = Evaluate(centerX);
        if (centredY)
            y = Evaluate(centerY);
        // -1 means nothing has set a position so far, which makes the x attribute mandatory. When
        // it is present, the call returns and the value is read next.
        if (x == -1)
            ThrowRequiredAttributeMissing(xAttribute, __FILE__, __LINE__, "x", name);
        if (xAttribute)
            x = Evaluate(xAttribute);
        if (y == -1)
            ThrowRequiredAttributeMissing(yAttribute, __FILE__, __LINE__, "y", name);
        if (yAttribute)
            y = Evaluate(yAttribute);

        // FILL is the room left for the width, so x must be settled before and w evaluated after.
        // A centred component can grow only as far as the nearer edge on both sides: with PW 200
        // and centre 60 it is 2 * min(140, 60) = 120, which later puts x at 0.
        constants["FILL"] = centredX ? 2 * std::min(constants["PW"] - x, x) : constants["PW"] - x;
        const auto* wAttribute = Find("w");
        if (width == -1)
            ThrowRequiredAttributeMissing(wAttribute, __FILE__, __LINE__, "w", name);
        // A width of "scale" depends on the height, so it is only noted here and computed after h
        // is known.
        const bool scaledWidth = wAttribute && UIBuilderUtils::AttributeText(wAttribute) == "scale";
        if (wAttribute && !scaledWidth)
            width = Evaluate(wAttribute);

        // The same constant now means the room left for the height. The width expression must have
        // been evaluated before this line, and the vertical value remains in place afterwards.
        constants["FILL"] = centredY ? 2 * std::min(constants["PH"] - y, y) : constants["PH"] - y;
        const auto* hAttribute = Find("h");
        if (height == -1)
            ThrowRequiredAttributeMissing(hAttribute, __FILE__, __LINE__, "h", name);
        const bool imageKnown = imageWidth > 0 && imageHeight > 0;
        const std::string needsImage = name + ": 'scale' is available only when using an image to deduce the size.";
        if (hAttribute && UIBuilderUtils::AttributeText(hAttribute) == "scale")
        {
            if (!imageKnown)
                Fail(needsImage, __LINE__);
            if (scaledWidth)
                Fail(name + ": can't use 'scale' for both w and h.", __LINE__);
            // Keeps the picture's proportions: for a 200 by 100 image and w = 50, the height is
            // 100 * 50 / 200 = 25. This divides by the image width, hence the check that it is
            // positive.
            height = imageHeight * width / imageWidth;
        }
        else
        {
            if (hAttribute)
                height = Evaluate(hAttribute);
            if (scaledWidth && !imageKnown)
                Fail(needsImage, __LINE__);
        }
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // values. It comes before the scaled width, which is derived from this height.
        if (!(height > 0))
            Fail("Height is negative or null for component " + name + " (h=" + UIBuilderUtils::NumberText(height) + ")",
                 __LINE__);
        // The reverse case: for a 200 by 100 image and h = 50, the width is 200 * 50 / 100 = 100.
        if (scaledWidth)
            width = imageWidth * height / imageHeight;
        if (!(width > 0))
            Fail("Width is negative or null for component " + name + " (w=" + UIBuilderUtils::NumberText(width) + ")",
                 __LINE__);
        // Turns the centre into the left edge now that the width is final: centre 60 and width 40
        // give x = 40.
        if (centredX)
            x -= width * 0.5;
        if (centredY)
            y -= height * 0.5;

        // Has to be read before the call to CheckBounds below, which consults this flag.
        if (const auto* check = Find("check-bounds"))
            component->mCheckBounds = StrictFlag(check);
        if (const auto* save = Find("should-save-bounds"))
            component->SetShouldSaveBounds(StrictFlag(save));
        ReadResizeMode();
        // Runs after centring, so it tests the real edges, and before setBounds, so rejected
        // bounds are never applied.
        CheckBounds(x, y, width, height);
        // Buffering and opacity are settled before the first bounds.
        if (const auto* buffered = Find("save-buffer-to-image"))
            component->setBufferedToImage(StrictFlag(buffered));
        if (const auto* opaque = Find("is-opaque"))
            component->setOpaque(StrictFlag(opaque));

        const int ix = UIBuilderUtils::ConvertEvaluated<int32_t>(x, "x");
        const int iy = UIBuilderUtils::ConvertEvaluated<int32_t>(y, "y");
        const int iw = UIBuilderUtils::ConvertEvaluated<int32_t>(width, "w");
        const int ih = UIBuilderUtils::ConvertEvaluated<int32_t>(height, "h");
        // Stored before setBounds, because JUCE can call resized() from within it and that code
        // may already want the initial bounds.
        component->mInitialBounds = {ix, iy, iw, ih};
        component->setBounds(ix, iy, iw, ih);
    }

    // Leaves the mode untouched when none of the three attributes is present. The two scale flags
    // exclude each other, and either one outranks is-resizing; the result is 2 for using-scale, 3
    // for using-desktop-scale, otherwise 1 or 0 from is-resizing.
    void ReadResizeMode()
    {
        const auto* resizing = Find("is-resizing");
        const auto* scale = Find("using-scale");
        const auto* desktop = Find("using-desktop-scale");
        if (!resizing && !scale && !desktop)
            return;
        const bool useScale = scale && StrictFlag(scale);
        const bool useDesktop = desktop && StrictFlag(desktop);
        if (useScale && useDesktop)
            Fail(name + ": Can't use both 'using-scale' and 'using-desktop-scale'", __LINE__);
        if (useScale)
            component->mResizeMode = 2;
        else if (useDesktop)
            component->mResizeMode = 3;
        else
            component->mResizeMode = StrictFlag(resizing) ? 1 : 0;
    }

    // Applies only when both the shared switch and the component's own flag are on and there is a
    // parent to measure against. Touching the edge is allowed: in a parent 200 wide, x = 150 with
    // w = 50 passes and w = 51 fails.
    void CheckBounds(double x, double y, double width, double height) const
    {
        auto* parent = component->getParentComponent();
        if (!shared.checkBounds || !component->mCheckBounds || !parent)
            return;
        using UIBuilderUtils::NumberText;
        if (x < 0)
            Fail("Position X is negative for component " + name + " (x=" + NumberText(x) + ")", __LINE__);
        if (y < 0)
            Fail("Position Y is negative for component " + name + " (y=" + NumberText(y) + ")", __LINE__);
        const std::string parentName = parent->getName().toStdString();
        if (x + width > parent->getWidth())
            Fail("Horizontal Bounds Failure: " + name + " (x:" + NumberText(x) + ",w:" + NumberText(width) +
                     ",right:" + NumberText(x + width) + ")" + " Parent : " + parentName +
                     " (w:" + std::to_string(parent->getWidth()) + ")\n",
                 __LINE__);
        if (y + height > parent->getHeight())
            Fail("Vertical Bounds Failure: " + name + " (y:" + NumberText(y) + ",h:" + NumberText(height) +
                     ",bot:" + NumberText(y + height) + ")" + " Parent : " + parentName +
                     " (h:" + std::to_string(parent->getHeight()) + ")\n",
                 __LINE__);
    }

    // Drops empty pieces, so "1,,2" yields two parts, and keeps spaces as they are. Callers check
    // the number of parts, and may count on each part having at least one character.
    static std::vector<std::string> SplitCommas(const std::string& text)
    {
        std::vector<std::string> parts;
        std::string current;
        for (char c : text)
        {
            if (c == ',')
            {
                if (!current.empty())
                    parts.push_back(current);
                current.clear();
            }
            else
                current += c;
        }
        if (!current.empty())
            parts.push_back(current);
        return parts;
    }

    // Stores the region as fractions of the component's size, so it must run after ReadGeometry
    // has set the bounds. For a 200 by 100 component, "c,0,50,20" centres x at (200 - 50) / 2 = 75
    // and stores 0.375, 0, 0.25 and 0.2.
    void ReadExcludedRegion()
    {
        const auto* attribute = Find("excluded-region");
        if (!attribute)
            return;
        const auto parts =
            SplitCommas(ReplaceConstants(UIBuilderUtils::AttributeText(attribute), shared.stringConstants));
        if (parts.size() != 4)
            Fail("Excluded region must explicit x, y, w & h coordinates for component " + name, __LINE__);
        // Width and height are evaluated first because a "c" for x or y needs them. Constants such
        // as PW still describe the parent here, not the component.
        const double w = ExpressionEvaluator::evaluate(parts[2], shared.numericConstants);
        const double h = ExpressionEvaluator::evaluate(parts[3], shared.numericConstants);
        const double cw = component->getWidth();
        const double ch = component->getHeight();
        const double x = parts[0] == "c" ? (cw - w) * 0.5 : ExpressionEvaluator::evaluate(parts[0], shared.numericConstants);
        const double y = parts[1] == "c" ? (ch - h) * 0.5 : ExpressionEvaluator::evaluate(parts[1], shared.numericConstants);
        // With no area there is nothing to take fractions of, so the region is left as it was
        // instead of dividing by zero.
        if (cw > 0 && ch > 0)
            component->mExcludedRegion = {static_cast<float>(x / cw), static_cast<float>(y / ch),
                                          static_cast<float>(w / cw), static_cast<float>(h / ch)};
    }

    void ReadPopupPosition()
    {
        const std::string text = UIBuilderUtils::GetAttributeString("popup-position", node, style, "", shared);
        if (text.empty())
            return;
        const auto parts = SplitCommas(text);
        if (parts.size() != 2)
            Fail("Poupup position must be defined as a string \"x,y\" for component " + name, __LINE__);
        int values[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
        {
            const std::string& part = parts[static_cast<std::size_t>(i)];
            const char* begin = part.data();
            // std::from_chars accepts a minus sign but not a plus, so a leading plus is stepped
            // over: "+5,-10" gives 5 and -10.
            if (*begin == '+')
                ++begin;
            const auto result = std::from_chars(begin, part.data() + part.size(), values[i]);
            // The whole part must be consumed, so "12px" or a trailing space is refused, as is a
            // number too large for an int.
            if (result.ec != std::errc() || result.ptr != part.data() + part.size())
                Fail("x and y position for popup must be integers for component " + name, __LINE__);
        }
        component->mPopupPosition = {values[0], values[1]};
    }

    // Background images first: their size is the default size.
    void ReadImages()
    {
        // The order of the keys matters: loading bg-image also fills the hover slot, and a hover
        // attribute handled afterwards replaces it.
        for (const char* key : {"bg-image", "bg-image-hover"})
        {
            const auto* attribute = Find(key);
            if (!attribute)
                continue;
            const std::string image = ReplaceConstants(UIBuilderUtils::AttributeText(attribute), shared.stringConstants);
            if (!component->LoadImage(key, image, true))
                Fail("Can't find background image " + image + " for component " + name, __LINE__);
            if (std::string_view(key) == "bg-image")
            {
                component->AdjustSizeToImage(key);
                // The hover picture is the same one unless its own attribute follows.
                component->LoadImage("bg-image-hover", image, true);
            }
        }
    }

    SStyleContext StyleContext() const { return StyleAttributes::StyleContextOf(shared); }

    // Falls back to the current colour, so an absent attribute leaves the member unchanged.
    juce::Colour Colour(const SStyleContext& context, std::string_view attribute, juce::Colour current) const
    {
        const auto* found = Find(attribute);
        return found ? AColour::GetColourFromAttribute(found, context) : current;
    }

    bool Flag(std::string_view attribute, bool current) const
    {
        const auto* found = Find(attribute);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, UIBuilderUtils::NodeName(node),
                                                                shared.numericConstants)
                     : current;
    }

    // The component's own drawable fills it; its colours, flags and the
    // members without a map entry follow.
    void ReadDrawing(const SStyleContext& context)
    {
        // Needs the final bounds, hence its place after ReadGeometry.
        component->ADrawable::SetSize(component->getWidth(), component->getHeight());
        GetDrawableAttribute(node, *component, context, true);
        SmartComponent& c = *component;
        c.mForegroundColour = Colour(context, "fg-color", c.mForegroundColour);
        // The setter is called only when the attribute exists, unlike the plain members around it,
        // which are simply assigned their own value again.
        if (Find("hover-color"))
            c.SetHoverColour(Colour(context, "hover-color", c.mHoverColour));
        c.mDisableColour = Colour(context, "disable-color", c.mDisableColour);
        c.mBackgroundDisableColour = Colour(context, "bg-disable-color", c.mBackgroundDisableColour);
        c.mTextDisableColour = Colour(context, "text-disable-color", c.mTextDisableColour);
        c.mOpenGLOverlayColour = Colour(context, "opengl-overlay-color", c.mOpenGLOverlayColour);
        // The text colour read by the drawable becomes the enabled one.
        c.SetTextColour(c.mTextColour);
        c.mBgGradient = Flag("bg-gradient", c.mBgGradient);
        c.mFgGradient = Flag("fg-gradient", c.mFgGradient);
        c.mBgImageCorners = Flag("bg-image-corners", c.mBgImageCorners);
        c.mEllipsize = Flag("ellipsize", c.mEllipsize);
        // The attribute says the opposite of the member, so it is negated going in and coming out.
        // "false" sets the member to true, and an absent attribute keeps the current value.
        c.mIgnoreAlphaInHitTest = !Flag("alpha-hit-test", !c.mIgnoreAlphaInHitTest);
        if (const auto* threshold = Find("alpha-hit-test-threshold"))
            c.mAlphaHitTestThreshold = static_cast<float>(Evaluate(threshold));
        if (Find("fit-height-to-text") || Find("fit-width-to-text"))
        {
            const bool height = Flag("fit-height-to-text", false);
            // Only one direction can be fitted, and height wins when both flags are true.
            c.SetFitToText(height, !height && Flag("fit-width-to-text", false));
        }
        // Can only switch the shadow on; a false value does not remove one set earlier.
        if (Flag("dropshadow", false))
            c.SetDropShadow(true);
        if (const auto* rotate = Find("rotate"))
            c.SetRotation(static_cast<float>(Evaluate(rotate)));
    }

    // Builds the extra drawables listed under the graphics child, in document order. It changes
    // shared constants, so when that child exists, the steps after this one see the component's
    // own size under PW and PH.
    void ReadGraphics(const SStyleContext& context)
    {
        Node* graphics = node->first_node("graphics");
        if (!graphics)
            return;
        const int w = component->getWidth();
        const int h = component->getHeight();
        // The drawables are placed in the component, with no previous sibling.
        shared.numericConstants["PW"] = w;
        shared.numericConstants["PH"] = h;
        for (const char* sibling : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
            shared.numericConstants.erase(sibling);
        for (Node* child = graphics->first_node(); child; child = child->next_sibling())
        {
            const auto* titleAttribute = child->first_attribute("title");
            const std::string kind = UIBuilderUtils::NodeName(child);
            // The title is checked before the element's kind, so an unknown element without a
            // title is reported for the missing title.
            if (!titleAttribute)
                ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title", kind);
            const std::string title =
                ReplaceConstants(UIBuilderUtils::AttributeText(titleAttribute), shared.stringConstants);
            if (kind == "drawable")
            {
                // The unique_ptr keeps ownership while the attributes are read, so a throw there
                // frees the drawable. Only a fully read one is released to the component. The
                // other two kinds follow the same pattern.
                auto drawable = std::make_unique<ADrawable>(title);
                // Gives the drawable the component's full size before its own attributes are read.
                drawable->SetSize(w, h);
                GetDrawableAttribute(child, *drawable, context, false);
                component->AddDrawable(drawable.release());
            }
            else if (kind == "line")
            {
                auto line = std::make_unique<DrawableLine>(title);
                line->SetSize(w, h);
                GetDrawableLineAttribute(child, *line, context);
                component->AddDrawable(line.release());
            }
            else if (kind == "drawable-image")
            {
                auto image = std::make_unique<DrawableImage>(title);
                image->SetSize(w, h);
                GetDrawableImageAttribute(child, *image, context);
                component->AddDrawable(image.release());
            }
            else
                Fail("Unknown drawable type : " + kind + " for drawable " + title, __LINE__);
        }
    }

    // Comes after the drawing steps and applies text, mouse, enabled and visibility settings. The
    // tooltip offsets go back to 1 when their attributes are absent.
    void ReadBehaviour()
    {
        if (const auto* tooltip = Find("tooltip"))
            component->mTooltip = ReplaceConstants(UIBuilderUtils::AttributeText(tooltip), shared.stringConstants);
        component->mTooltipOffsetX = ReadInt("tooltip-offset-x", 1);
        component->mTooltipOffsetXLeft = ReadInt("tooltip-offset-x-left", 1);
        component->mTooltipOffsetY = ReadInt("tooltip-offset-y", 1);
        if (const auto* url = Find("url"))
            component->SetURL(ReplaceConstants(UIBuilderUtils::AttributeText(url), shared.stringConstants));
        if (const auto* text = Find("text"))
            component->ADrawable::SetText(
                std::string_view(ReplaceConstants(UIBuilderUtils::AttributeText(text), shared.stringConstants)));
        // A component that takes no clicks passes them to its children only when asked.
        if (Find("intercept-mouse") && !Flag("intercept-mouse", true))
            component->setInterceptsMouseClicks(false, Flag("allow-click-on-children", false));
        // An explicit false enables the component, while an absent attribute leaves its state
        // alone.
        if (const auto* disable = Find("disable"))
            component->setEnabled(!StrictFlag(disable));
        // An expression: positive closes, as a close at run time does.
        if (const auto* hide = Find("hide"); hide && static_cast<float>(Evaluate(hide)) > 0.0f)
            component->CloseComponent({});
        // Only read inside a host: the standalone build ignores the values.
        if (shared.hosted)
        {
            if (const auto* hide = Find("hide-if-hosted"); hide && StrictFlag(hide))
                component->CloseComponent({});
            // Read after "disable", so inside a host it has the last word. It can only disable; a
            // false value changes nothing.
            if (const auto* disable = Find("disable-if-hosted"); disable && StrictFlag(disable))
                component->setEnabled(false);
        }
    }
};

// Reads all common attributes of one element into the component, which should already have its
// name and parent: the name goes into error messages, and without a parent neither the constants
// nor the bounds check are available.
void SmartComponent::GetSmartComponentAttribute(xml_tools::Node* node, SmartComponent* component, SShared& shared)
{
    SmartComponentAttributeReader reader{node, component, shared, nullptr, {}};
    reader.name = component->getName().toStdString();
    if (node->first_attribute("predefined-style"))
        reader.style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    reader.ReadParentConstants();
    reader.ReadFlexItem();
    // Must come before ReadGeometry, which takes its default size from the loaded background
    // image.
    reader.ReadImages();
    reader.ReadGeometry();
    reader.ReadExcludedRegion();
    const SStyleContext context = reader.StyleContext();
    reader.ReadDrawing(context);
    reader.ReadGraphics(context);
    reader.ReadBehaviour();
    reader.ReadPopupPosition();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
