/*
 * Turns a key's state into a picture and lets that picture decide where the mouse counts.
 * RecomputePosition joins the toggle state and the two left-neighbour flags into an index,
 * UpdateImage turns the index into a path with the current size folder filled in, and
 * PositionPicture takes the image from the key's own store or from the image manager. Painting and
 * hit testing share mImage, so both change together. The position paths and the flags have to be
 * set before RecomputePosition runs.
 */
#include "UISpecial/EightPositions/EightPositionsKeyboardKey.h"

#include "UISpecial/EightPositions/EightPositionsModel.h"
#include "UISpecial/EightPositions/KeyFolder.h"

#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::Special
{

using namespace DeclarativeUI;

namespace
{
std::string WithSizeFolder(std::string path)
{
    const std::string alias = KeyFolder::kSizeAlias;
    const std::string size = QuarvinImageManager::GetInstance()->GetSizeFolder();
    // The search resumes after the inserted text, so a size folder that itself held the alias
    // could not make the loop endless.
    for (std::size_t at = path.find(alias); at != std::string::npos; at = path.find(alias, at + size.size()))
        path.replace(at, alias.size(), size);
    return path;
}
}  // namespace

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, uint32_t note,
                                                     IParameterControllerGenerator* generator, uint32_t paramId)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
    // The key's value is a velocity from 1/127: a discrete parameter would
    // round soft presses to off.
    if (auto* controller = GetParameterController(kNoParam); controller && controller->GetNbDiscreteValues() > 0)
        throw CException("Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of "
                         "the keys inactive due to a velocity < 0.5",
                         "EightPositionsKeyboardKey", __LINE__);
    SetClickOnMouseDown(true);
    SetShouldSaveBounds(false);
}

EightPositionsKeyboardKey::~EightPositionsKeyboardKey() = default;

void EightPositionsKeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    // Goes straight to SmartComponent, past any button handling in between, so a press leaves the
    // toggle state alone; that state follows the parameter.
    SmartComponent::mouseDown(event);
}

void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    CLog::Log("gui_event", CLog::kNotice, "Down  on component ", getName().toStdString());
    // Without a picture there are no pixels to ask, so the whole key takes the mouse unless its
    // background is fully transparent.
    if (!mImage.isValid())
        return juce::Colour(GetBackgroundColour()).getAlpha() != 0;
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return false;
    // Undoes the stretch of PaintSmartComponent: with a picture 80 wide in a key 40 wide, x = 10
    // reads column 20.
    const double px = static_cast<double>(x) * mImage.getWidth() / w;
    const double py = static_cast<double>(y) * mImage.getHeight() / h;
    if (!(px >= 0.0 && py >= 0.0 && px < mImage.getWidth() && py < mImage.getHeight()))
        return false;
    return mImage.getPixelAt(static_cast<int>(px), static_cast<int>(py)).getAlpha() > kHitAlpha;
}

void EightPositionsKeyboardKey::paint(juce::Graphics& g)
{
    // Only the picture: none of the button's own drawing.
    SmartComponent::paint(g);
}

void EightPositionsKeyboardKey::PaintSmartComponent(juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, 0, mImage.getWidth(), mImage.getHeight());
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int position) const
{
    if (position >= 0 && static_cast<std::size_t>(position) < mPositionPaths.size())
    {
        const std::string& path = mPositionPaths[static_cast<std::size_t>(position)];
        if (path.empty())
            CLog::Log("internal", CLog::kError, "[EightPositionsKeyboard] Position path is an empty string");
        return WithSizeFolder(path);
    }
    CLog::Log("internal", CLog::kError,
              "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : ",
              mPositionPaths.size(), " , position : ", position);
    return {};
}

void EightPositionsKeyboardKey::UpdateImage()
{
    const std::string path = GetKeyPositionImagePath(mPosition);
    // An empty path leaves mImage invalid, which makes hitTest fall back to the background and
    // RecomputePosition try again on its next call.
    mImage = path.empty() ? juce::Image() : PositionPicture(path);
    repaint();
}

juce::Image EightPositionsKeyboardKey::PositionPicture(const std::string& path)
{
    // Playing flips keys between the same few pictures: each is looked up on
    // disk once, and again only after the pictures were reloaded or its name
    // now stands for another file.
    auto* manager = QuarvinImageManager::GetInstance();
    const std::string expanded = manager->ExpandAliases(path);
    const uint32_t reloads = manager->GetReloadCount();
    // The slot comes from mPosition, not from path, so the caller must pass the path of the
    // current position.
    const auto index = static_cast<std::size_t>(mPosition);
    if (index >= mPictures.size())
        mPictures.resize(index + 1);
    Picture& kept = mPictures[index];
    if (!kept.image.isValid() || kept.reloads != reloads || kept.name != expanded)
        kept = {expanded, reloads, manager->LoadImageFromFile(path)};
    return kept.image;
}

bool EightPositionsKeyboardKey::RecomputePosition()
{
    const int position = EightPositions::Position(GetToggleState(), mBlackLeftPressed, mWhiteLeftPressed);
    const bool changed = position != mPosition;
    // mPosition starts at 0, so a key at rest sees no change on its first call; the validity test
    // is what loads that first picture. The position is stored first because UpdateImage reads it.
    if (changed || !mImage.isValid())
    {
        mPosition = position;
        UpdateImage();
    }
    return changed;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
