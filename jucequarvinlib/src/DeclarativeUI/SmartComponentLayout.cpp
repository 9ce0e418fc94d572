// Layout of a smart component: relative children, scale modes, rotation,
// screen queries, OpenGL rendering of the subtree and snapshots.
#include "DeclarativeUI/SmartComponent.h"

#include "DeclarativeUI/RootViews.h"

#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

namespace
{
// Converting an out-of-range double to int is undefined, so both ends are checked first. The
// comparisons are negated so that NaN, which fails every comparison, takes the first branch and
// gives the smallest int. Values in range lose their fraction toward zero.
int ClampToInt(double value)
{
    if (!(value > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (!(value < 2147483648.0))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// floor(v + 0.5) computed in double and truncated, as a pixel position.
int RoundHalfUp(double value)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Rounding therefore does
    // not change direction when a child crosses its parent's origin.
    return ClampToInt(std::floor(value + 0.5));
}
}  // namespace

// Finds the nearest smart ancestor, stepping over plain JUCE components in between. The component
// itself is not considered; the result is null at the top of the tree.
SmartComponent* SmartComponent::SmartParent() const
{
    for (auto* parent = getParentComponent(); parent; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

// The search starts at this component, so its own context wins over an ancestor's. The tree is
// walked on every call, so the answer follows a change of parent; null means that nothing up to
// the top owns a context.
RenderContext* SmartComponent::FindRenderContext()
{
    for (juce::Component* c = this; c; c = c->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(c))
            if (RenderContext* context = smart->GetOwnRenderContext())
                return context;
    return nullptr;
}

float SmartComponent::GetGlobalScale()
{
    const RenderContext* context = FindRenderContext();
    // The atomic is loaded once, so the value tested is the value returned.
    const float scale = context ? context->sizeFactor.load() : 1.0f;
    // Callers divide by the scale, so zero, negative and NaN values all become 1.
    return scale > 0 ? scale : 1.0f;
}

// ---- relative children

void SmartComponent::RecordBounds(SRelativeChild& record, juce::Rectangle<int> bounds, float scale) const
{
    // Held as double so that the divisions below are not integer divisions.
    const double w = getWidth();
    const double h = getHeight();
    // A parent without a size keeps its children where they are until it has one.
    if (w > 0 && h > 0)
    {
        // Fractions of the parent's size, used by kScaleResizing: x = 50 in a parent 200 wide is
        // stored as 0.25.
        record.relativeX = bounds.getX() / w;
        record.relativeY = bounds.getY() / h;
        record.relativeWidth = bounds.getWidth() / w;
        record.relativeHeight = bounds.getHeight() / h;
    }
    const double s = scale > 0 ? scale : 1.0;
    // The same bounds with the scale taken out, used by the global and desktop modes: 150 pixels
    // at scale 1.5 are stored as 100. Keeping both forms lets UpdateLayout follow whichever mode
    // the child reports at that moment.
    record.unscaledX = bounds.getX() / s;
    record.unscaledY = bounds.getY() / s;
    record.unscaledWidth = bounds.getWidth() / s;
    record.unscaledHeight = bounds.getHeight() / s;
}

// Looks the child up through the index map, then checks that the slot exists and still holds this
// child, so an outdated entry gives null and not another child's record. The pointer is valid only
// until mRelativeChildren next grows or shrinks.
SRelativeChild* SmartComponent::FindRecord(const SmartComponent* child)
{
    const auto it = mRecordIndex.find(child);
    if (it == mRecordIndex.end() || it->second >= mRelativeChildren.size() ||
        mRelativeChildren[it->second].child.get() != child)
        return nullptr;
    return &mRelativeChildren[it->second];
}

void SmartComponent::EraseRecordAt(std::size_t index)
{
    // The callers in this class have already moved or released the child, so this key is null by
    // then. That is why they erase the child's own key before calling.
    mRecordIndex.erase(mRelativeChildren[index].child.get());
    mRelativeChildren.erase(mRelativeChildren.begin() + static_cast<std::ptrdiff_t>(index));
    // Records behind the gap move down one place and need new index entries: after erasing slot 1
    // of 4, the old slots 2 and 3 become 1 and 2.
    for (std::size_t i = index; i < mRelativeChildren.size(); ++i)
        mRecordIndex[mRelativeChildren[i].child.get()] = i;
}

// Takes ownership of the child. Null is ignored, and a child that already has a record is logged
// and left alone. The child keeps its present bounds until the next UpdateLayout.
void SmartComponent::AddRelativeChild(SmartComponent* child)
{
    if (!child)
        return;
    // A second record would own the child twice (deleted twice).
    if (FindRecord(child))
    {
        CLog::Log("gui", CLog::kWarning, "Child ", child->getName().toStdString(), " already added to component ",
                  getName().toStdString());
        return;
    }
    SRelativeChild record;
    record.name = child->getName().toStdString();
    const auto bounds = child->getBounds();
    if (getWidth() > 0 && getHeight() > 0)
    {
        // Single precision, as the fractions were always kept.
        record.relativeX = static_cast<float>(bounds.getX()) / static_cast<float>(getWidth());
        record.relativeY = static_cast<float>(bounds.getY()) / static_cast<float>(getHeight());
        record.relativeWidth = static_cast<float>(bounds.getWidth()) / static_cast<float>(getWidth());
        record.relativeHeight = static_cast<float>(bounds.getHeight()) / static_cast<float>(getHeight());
    }
    // The current bounds are taken as already unscaled, unlike in RecordBounds. A child added with
    // width 100 becomes 150 wide at the next layout in global mode with scale 1.5.
    record.unscaledX = bounds.getX();
    record.unscaledY = bounds.getY();
    record.unscaledWidth = bounds.getWidth();
    record.unscaledHeight = bounds.getHeight();
    record.child.reset(child);
    // A child that already sits in this component is not added again, which keeps its place in the
    // z-order. addChildComponent does not make the child visible.
    if (child->getParentComponent() != this)
        addChildComponent(child);
    mRelativeChildren.push_back(std::move(record));
    mRecordIndex[child] = mRelativeChildren.size() - 1;
}

// Deletes the child. A component without a record here is ignored and not deleted.
void SmartComponent::RemoveRelativeChild(SmartComponent* child)
{
    SRelativeChild* record = FindRecord(child);
    if (!record)
        return;
    // The record goes first, so that nothing finds a child being destroyed.
    std::unique_ptr<SmartComponent> owned = std::move(record->child);
    // From here the pointer serves only as a key; the child itself is destroyed when the local
    // owner goes out of scope, after the record and its index entry are gone.
    mRecordIndex.erase(child);
    EraseRecordAt(static_cast<std::size_t>(record - mRelativeChildren.data()));
}

// Drops the record without deleting the child, so ownership passes to the caller. The child is not
// removed from the JUCE component tree here.
void SmartComponent::DetachRelativeChild(SmartComponent* child)
{
    SRelativeChild* record = FindRecord(child);
    if (!record)
        return;
    (void)record->child.release();
    mRecordIndex.erase(child);
    EraseRecordAt(static_cast<std::size_t>(record - mRelativeChildren.data()));
}

// Hands the first child recorded under this name to the caller, who then owns it; null if there is
// none. Names need not be unique, and the child stays a JUCE child of this component.
SmartComponent* SmartComponent::ReleaseRelativeChild(const std::string& name)
{
    for (auto it = mRelativeChildren.begin(); it != mRelativeChildren.end(); ++it)
        if (it->name == name)
        {
            SmartComponent* child = it->child.release();
            mRecordIndex.erase(child);
            EraseRecordAt(static_cast<std::size_t>(it - mRelativeChildren.begin()));
            return child;
        }
    return nullptr;
}

void SmartComponent::ClearRelativeChildren()
{
    RemoveRelativeChildrenFrom(0);
}

// Deletes the records from the given slot to the end: with five records and index 2, slots 0 and 1
// remain. An index at or past the end does nothing.
void SmartComponent::RemoveRelativeChildrenFrom(std::size_t index)
{
    while (mRelativeChildren.size() > index)
    {
        // Working from the back means no other record changes its slot, so no renumbering is
        // needed. The child is destroyed at the end of each turn, when its record is already gone.
        std::unique_ptr<SmartComponent> owned = std::move(mRelativeChildren.back().child);
        mRecordIndex.erase(owned.get());
        mRelativeChildren.pop_back();
    }
}

SmartComponent* SmartComponent::GetRelativeChild(std::size_t index) const
{
    return index < mRelativeChildren.size() ? mRelativeChildren[index].child.get() : nullptr;
}

void SmartComponent::SetRelativeChildBounds(SmartComponent* child, int x, int y, int w, int h)
{
    SetRelativeChildBounds(child, juce::Rectangle<int>(x, y, w, h));
}

// Changes only the stored record; the child moves at the next UpdateLayout. A component without a
// record here has no effect.
void SmartComponent::SetRelativeChildBounds(SmartComponent* child, juce::Rectangle<int> bounds)
{
    const float scale = GetGlobalScale();
    for (auto& record : mRelativeChildren)
        if (record.child.get() == child)
            RecordBounds(record, bounds, scale);
}

void SmartComponent::SetRelativeChildWidth(SmartComponent* child, int w)
{
    const double width = getWidth();
    const double scale = GetGlobalScale();
    for (auto& record : mRelativeChildren)
        if (record.child.get() == child)
        {
            // Without a parent width the old fraction is kept, while the unscaled width is still
            // updated. Position and height stay untouched.
            if (width > 0)
                record.relativeWidth = w / width;
            record.unscaledWidth = w / scale;
        }
}

void SmartComponent::SetRelativeChildHeight(SmartComponent* child, int h)
{
    const double height = getHeight();
    const double scale = GetGlobalScale();
    for (auto& record : mRelativeChildren)
        if (record.child.get() == child)
        {
            if (height > 0)
                record.relativeHeight = h / height;
            record.unscaledHeight = h / scale;
        }
}

// Writes the component's present bounds back into the parent's record. Needed after moving it
// directly, as the next layout would otherwise put it back to the recorded place.
void SmartComponent::UpdateScaledPosition()
{
    if (auto* parent = SmartParent())
        parent->SetRelativeChildBounds(this, getBounds());
}

// ---- layout

void SmartComponent::resized()
{
    // Children are placed first, so listeners see the finished layout.
    UpdateLayout();
    for (auto* listener : mListeners)
        listener->onSmartComponentResized(this);
}

void SmartComponent::UpdateLayout()
{
    // Moving children can lead back into this method. The flag keeps a nested call from starting a
    // second pass over the children; the steps after the loop still run.
    if (!mLayingOut)
    {
        mLayingOut = true;
        const double w = getWidth();
        const double h = getHeight();
        for (auto& record : mRelativeChildren)
        {
            SmartComponent& child = *record.child;
            double f = 0.0;
            switch (child.GetScaleMode())
            {
                case kScaleResizing:
                    // Computed from the stored fractions and not from the child's present bounds,
                    // so rounding errors do not add up over repeated resizes. A fraction of 0.125
                    // in a width of 300 is 37.5 and gives 38.
                    child.setBounds(RoundHalfUp(record.relativeX * w), RoundHalfUp(record.relativeY * h),
                                    RoundHalfUp(record.relativeWidth * w), RoundHalfUp(record.relativeHeight * h));
                    continue;
                case kScaleGlobal:
                    f = GetGlobalScale();
                    break;
                case kScaleDesktop:
                {
                    const RenderContext* context = FindRenderContext();
                    // Half the display scale: a scale of 2 gives factor 1, and without a context
                    // the factor is 0.5.
                    f = (context ? context->displayScale.load() : 1.0) * 0.5;
                    break;
                }
                default:
                    // In any other mode the child's bounds are left as they are.
                    continue;
            }
            child.setBounds(RoundHalfUp(record.unscaledX * f), RoundHalfUp(record.unscaledY * f),
                            RoundHalfUp(record.unscaledWidth * f), RoundHalfUp(record.unscaledHeight * f));
        }
        mLayingOut = false;
    }
    ResizeDrawables();
    // The rotation turns about the centre, which moves with the size, so the transform has to be
    // rebuilt on each layout.
    ApplyRotation();
    // The callbacks run on every layout pass, even if the size is the same as before.
    if (mHeightChanged)
        (*mHeightChanged)(getHeight());
    if (mWidthChanged)
        (*mWidthChanged)(getWidth());
}

void SmartComponent::ResizeDrawables()
{
    ADrawable::SetSize(getWidth(), getHeight());
    for (auto& drawable : mExtraDrawables)
        drawable->SetSize(getWidth(), getHeight());
}

void SmartComponent::OnScreenBoundsChanged()
{
    for (auto& record : mRelativeChildren)
        record.child->OnScreenBoundsChanged();
}

void SmartComponent::SetRotation(float degrees)
{
    mRotation = degrees;
    ApplyRotation();
}

void SmartComponent::SetViewTransform(const juce::AffineTransform& transform)
{
    mViewTransform = transform;
    ApplyRotation();
}

void SmartComponent::ApplyRotation()
{
    juce::AffineTransform transform;
    if (mRotation != 0.0f)
    {
        // Degrees to radians.
        const float a = mRotation * 0.017453294f;
        const float cx = static_cast<float>(getWidth()) * 0.5f;
        const float cy = static_cast<float>(getHeight()) * 0.5f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        // A rotation about (cx, cy), clockwise on screen for positive angles because y points
        // down. For 90 degrees in a 100 by 40 component it maps (x, y) to (70 - y, x - 30), so the
        // centre (50, 20) stays in place and the top left corner goes to (70, -30).
        transform = juce::AffineTransform(c, -s, cx - cx * c + cy * s, s, c, cy - (cx * s + cy * c));
    }
    // The order matters: the component is rotated about its own centre first, and the view
    // transform then acts on the result.
    transform = transform.followedBy(mViewTransform);
    // An identity is still passed on when a transform is set, as that is what clears it; otherwise
    // the call is spared.
    if (!transform.isIdentity() || isTransformed())
        setTransform(transform);
}

// Returns the smallest whole-pixel rectangle around the four transformed corners. The near edges
// round down and the far ones up: (1, 1, 3, 3) scaled by 1.5 spans 1.5 to 6 and gives (1, 1, 5,
// 5).
juce::Rectangle<int> SmartComponent::TransformRectangle(juce::Rectangle<int> rect, const juce::AffineTransform& transform)
{
    float xs[4] = {static_cast<float>(rect.getX()), static_cast<float>(rect.getRight()),
                   static_cast<float>(rect.getX()), static_cast<float>(rect.getRight())};
    float ys[4] = {static_cast<float>(rect.getY()), static_cast<float>(rect.getY()),
                   static_cast<float>(rect.getBottom()), static_cast<float>(rect.getBottom())};
    for (int i = 0; i < 4; ++i)
        transform.transformPoint(xs[i], ys[i]);
    const float minX = std::min({xs[0], xs[1], xs[2], xs[3]});
    const float maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
    const float minY = std::min({ys[0], ys[1], ys[2], ys[3]});
    const float maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    const int left = ClampToInt(std::floor(minX));
    const int top = ClampToInt(std::floor(minY));
    const int right = ClampToInt(std::ceil(maxX));
    const int bottom = ClampToInt(std::ceil(maxY));
    // Differences of clamped ends can pass the int range: saturate them too.
    return {left, top, ClampToInt(static_cast<double>(right) - left), ClampToInt(static_cast<double>(bottom) - top)};
}

juce::Rectangle<int> SmartComponent::GetScaledBounds()
{
    const float scale = GetGlobalScale();
    // Scales about the parent's origin, so the position grows along with the size.
    return TransformRectangle(getBounds(), juce::AffineTransform::scale(scale));
}

juce::Point<float> SmartComponent::ScreenPosition() const
{
    juce::Point<float> position;
    for (const juce::Component* c = this; c; c = c->getParentComponent())
    {
        // JUCE applies a component's transform after its position, in the parent's space, so the
        // two steps must stay in this order at each level.
        position += c->getPosition().toFloat();
        position = position.transformedBy(c->getTransform());
    }
    return position;
}

const juce::Displays::Display* SmartComponent::FindDisplay() const
{
    // Desktop queries need a running message manager. This asks for it without creating one, so
    // callers get null when there is none.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return nullptr;
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint(ScreenPosition().roundToInt(), false);
}

int SmartComponent::GetAvailableScreenHeight()
{
    const auto* display = FindDisplay();
    if (!display)
        return std::numeric_limits<int>::max();
    return display->userArea.getHeight() - getY();
}

// ---- OpenGL

bool SmartComponent::RefreshInsideSnapshot()
{
    const SmartComponent* parent = SmartParent();
    // Looks one level up and relies on the parent's stored flag for everything above, so a parent
    // has to be refreshed before its children.
    mInsideSnapshot = parent && (parent->mSnapshotActive || parent->mInsideSnapshot);
    return mInsideSnapshot;
}

void SmartComponent::UpdateRootViewFromParent()
{
    if (SmartParent())
        RegisterOpenGLUseInRoot();
}

void SmartComponent::RegisterOpenGLUseInRoot()
{
    if (RenderContext* context = FindRenderContext(); context && IsOpenGLRendered())
        context->RegisterOpenGLUse();
}

// The component's own OpenGL use counts even while it is hidden, but a hidden relative child rules
// out its whole subtree.
bool SmartComponent::IsOpenGLRenderingNeeded() const
{
    if (IsOpenGLRendered())
        return true;
    for (const auto& record : mRelativeChildren)
        if (record.child->isVisible() && record.child->IsOpenGLRenderingNeeded())
            return true;
    return false;
}

void SmartComponent::NewOpenGLContextCreated()
{
    // Walks the JUCE children and not the records, so smart children added without a record are
    // told too. The subtree below a plain JUCE component is not reached.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* smart = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            smart->NewOpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* smart = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            smart->OpenGLContextClosing();
}

void SmartComponent::RenderOpenGLTree(juce::Point<int> offset)
{
    using namespace juce::gl;
    // The flag must be current before it is tested: a component shown through a snapshot, its own
    // or an ancestor's, draws no live OpenGL.
    RefreshInsideSnapshot();
    RenderContext* context = FindRenderContext();
    if (mSnapshotActive || mInsideSnapshot || !context)
        return;
    if (IsOpenGLRendered())
        RenderOpenGLWithinParentContext();
    const SmartComponent* root = context->GetRoot();
    // Without a current context the walk and the clip stack still run; only the direct GL calls
    // are left out.
    const bool hasGL = context->GetContext() != nullptr && juce::OpenGLContext::getCurrentContext() != nullptr;
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i));
        if (!child || !child->isVisible())
            continue;
        // The child's top left corner in root coordinates, with y pointing down.
        const juce::Point<int> p = offset + child->getPosition();
        if (!root)
        {
            child->RenderOpenGLTree(p);
            continue;
        }
        const int rootHeight = root->getHeight();
        // OpenGL counts y from the bottom: in a root 600 high, a child 50 high at y = 100 has its
        // lower edge at 450.
        const int bottom = rootHeight - p.y - child->getHeight();
        const float a = child->mRotation;
        if (a != 0.0f)
        {
            const double hw = child->getWidth() * 0.5;
            const double hh = child->getHeight() * 0.5;
            // Negated because a clockwise turn on screen is a negative angle when y points up.
            const double radians = -static_cast<double>(a) * juce::MathConstants<double>::pi / 180.0;
            const double s = std::sin(radians);
            const double c = std::cos(radians);
            // How far one corner moves in x and y under the rotation, used as a margin around the
            // clip region. A 100 by 40 child at 90 degrees gives 30 and 70, so its region becomes
            // 160 by 180.
            const int mx = static_cast<int>(std::abs(c * hw - (s * hh + hw)) + 0.5);
            const int my = static_cast<int>(std::abs(s * hw - hh + c * hh) + 0.5);
            if (hasGL)
            {
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                // Moves the centre to the origin, rotates, and moves back, so the child turns
                // about its middle.
                glTranslatef(static_cast<float>(hw), static_cast<float>(hh), 0.0f);
                glRotatef(-a, 0.0f, 0.0f, 1.0f);
                glTranslatef(static_cast<float>(-hw), static_cast<float>(-hh), 0.0f);
            }
            context->PushClipRegion({p.x - mx, bottom - my, std::max(0, child->getWidth() + 2 * mx),
                                     std::max(0, child->getHeight() + 2 * my)});
            // The widened region starts mx and my outside the child's corner; this shifts the
            // drawing back by the same amount.
            if (hasGL)
                glTranslatef(static_cast<float>(mx), static_cast<float>(my), 0.0f);
        }
        else
        {
            context->PushClipRegion({p.x, bottom, child->getWidth(), child->getHeight()});
        }
        const auto top = context->GetTopClip();
        // A child clipped away completely is skipped with its whole subtree.
        if (context->GetClipDepth() == 0 || (top.getWidth() > 0 && top.getHeight() > 0))
        {
            if (child->IsOpenGLRendered() && hasGL)
            {
                glEnable(GL_LINE_SMOOTH);
                glMatrixMode(GL_PROJECTION);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glLoadIdentity();
            }
            child->RenderOpenGLTree(p);
        }
        // Balances the push made for this child in either branch, whether or not it was drawn.
        context->PopClipRegion();
        if (a != 0.0f && hasGL)
        {
            // Drawing the child may have left the projection matrix selected, so the modelview
            // stack is chosen again before popping what was pushed on it.
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    }
    // Drawn after the children so that it tints them as well; an alpha of zero means no overlay.
    if (mOpenGLOverlayColour.getAlpha() != 0 && hasGL)
    {
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, getWidth(), 0.0, getHeight(), -1.0, 1.0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(mOpenGLOverlayColour.getFloatRed(), mOpenGLOverlayColour.getFloatGreen(),
                  mOpenGLOverlayColour.getFloatBlue(), mOpenGLOverlayColour.getFloatAlpha());
        glRectf(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
        glPopMatrix();
    }
}

// ---- snapshots

void SmartComponent::SetSnapshotMode(bool on)
{
    mSnapshotActive = on;
    // Only marks the snapshot; the next Refresh creates it. Switching off marks it too, so
    // switching on again takes a new picture.
    mSnapshotStale = true;
}

void SmartComponent::Refresh()
{
    if (mSnapshotActive && mSnapshotStale)
    {
        // Switched off while the picture is taken, as RenderOpenGLTree would otherwise return at
        // once and the OpenGL content would be absent.
        mSnapshotActive = false;
        mSnapshot = CreateSnapshot();
        mSnapshotActive = true;
        mSnapshotStale = false;
        return;
    }
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)); child && child->isVisible())
            child->Refresh();
}

juce::Image SmartComponent::CreateSnapshot()
{
    const auto* display = FindDisplay();
    if (!display)
        return {};
    // The image is in physical pixels: 100 by 50 at display scale 2 gives 200 by 100. OpenGL
    // content is then drawn over the normally painted component.
    juce::Image image = createComponentSnapshot(getLocalBounds(), true, static_cast<float>(display->scale));
    juce::Graphics g(image);
    RenderOpenGLIntoSnapshot(g, getLocalBounds());
    return image;
}

void SmartComponent::CreateSnapshotOfArea(juce::Image& target, juce::Rectangle<int> area)
{
    const auto* display = FindDisplay();
    if (!display)
        return;
    const double scale = display->scale;
    // Edges round outward so that partly covered pixels are included: x = 3 and width 5 at scale
    // 1.5 run from 4 to 12.
    const int x0 = ClampToInt(std::floor(area.getX() * scale));
    const int y0 = ClampToInt(std::floor(area.getY() * scale));
    const int x1 = ClampToInt(std::ceil(area.getRight() * scale));
    const int y1 = ClampToInt(std::ceil(area.getBottom() * scale));
    // The clipped image shares its pixels with the target, so drawing into the part changes the
    // target itself. An area wholly outside the target gives an invalid part.
    juce::Image part = target.isValid() ? target.getClippedImage({x0, y0, x1 - x0, y1 - y0}) : juce::Image();
    if (!part.isValid())
    {
        CLog::Log("gui", CLog::kError, "Could not create snapshot for component ", getName().toStdString());
        return;
    }
    // Old pixels are cleared first because the snapshot is blended and would let them show
    // through.
    part.clear(part.getBounds(), juce::Colours::transparentBlack);
    juce::Graphics g(part);
    if (!g.isClipEmpty())
        g.drawImageAt(createComponentSnapshot(area, true, static_cast<float>(scale)), 0, 0);
    RenderOpenGLIntoSnapshot(g, area);
}

void SmartComponent::RenderOpenGLIntoSnapshot(juce::Graphics& g, juce::Rectangle<int> area)
{
    using namespace juce::gl;
    RenderContext* context = FindRenderContext();
    if (!context || !context->GetContext() || !context->UsesOpenGL() || !IsOpenGLRenderingNeeded())
        return;
    // Reading pixels needs a context that is current on this thread; without one the snapshot
    // keeps only its normal painting.
    if (!juce::OpenGLContext::getCurrentContext())
        return;
    const SmartComponent* root = context->GetRoot();
    const int rootHeight = root ? root->getHeight() : getHeight();
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    context->PushClipRegion(area);
    // The offset puts the component at the bottom of the root, where reading starts at row 0. With
    // a root 600 high and a component 200 high it is 400, so a child at y = 0 and 50 high gets its
    // lower edge at 150, the top of those 200 rows.
    if (isVisible())
        RenderOpenGLTree({0, std::max(0, rootHeight - getHeight())});
    context->PopClipRegion();
    juce::Image frame = context->GetCachedFrame();
    if (!frame.isValid())
        return;
    frame.clear(frame.getBounds());
    // Limits the read to the rows the frame can hold.
    const int rows = std::min(rootHeight, frame.getHeight());
    {
        // The block ends the pixel access before the frame is drawn from. glReadPixels writes four
        // bytes per pixel without gaps between rows, so the frame must have that layout.
        juce::Image::BitmapData pixels(frame, juce::Image::BitmapData::writeOnly);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.getWidth(), rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data);
    }
    if (g.isClipEmpty())
        return;
    const auto clip = g.getClipBounds().getIntersection(frame.getBounds());
    const juce::Image part = frame.getClippedImage(clip);
    // OpenGL delivers the bottom row first, so the part is flipped: with the clip at y = 0 and 200
    // rows, row 0 lands at the lower edge and the last row at the top.
    g.drawImageTransformed(part, juce::AffineTransform(1.0f, 0.0f, static_cast<float>(clip.getX()), 0.0f, -1.0f,
                                                       static_cast<float>(clip.getY() + part.getHeight())));
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
