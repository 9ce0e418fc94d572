#pragma once
// Guided tours as read from the tutorial XML files: one tutorial per file,
// each a list of steps (what a step sets up before it shows, and what it
// shows). Plain values, copied freely; the tutorial action plays them.

#include "DeclarativeXml/SShared.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Tutorials
{

// What lets the user go on to the next step.
enum TutoNextCondition : int32_t
{
    kNextButton = 0,
    kNoCondition = 1,
};

// The styles of a step's text and picture blocks; the number is also the
// block's kind in the text display.
enum TutoTextStyleIndex : int32_t
{
    kStyleTitle = 0,
    kStyleHeader = 1,
    kStyleBody = 2,
    kStyleHeader2 = 3,
    kStyleBody2 = 4,
    kStyleHeader3 = 5,
    kStyleBody3 = 6,
    kStyleTips = 7,
    kStyleImage = 8,
    kStyleMainTitle = 9,
};
constexpr int32_t kTextStyleCount = 10;

// "title" ... "maintitle"; empty outside 0..9.
std::string TextStyleName(int32_t style);
// The style of an exact name, or nothing.
std::optional<int32_t> TextStyleFromName(const std::string& name);

struct Substep
{
    int32_t mStyle = kStyleBody;
    std::string mText;
    bool operator==(const Substep& other) const { return mStyle == other.mStyle && mText == other.mText; }
};

struct ParamSet
{
    int32_t mParamId = 0;
    float mValue = 0.0f;
    bool mIsMapped = false;
};

struct SignalSend
{
    std::string mDest;
    std::string mSlot;
    std::string mValue;
};

struct Zone
{
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool operator==(const Zone& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
    }
};

struct StepContent
{
    std::string mTitle;
    std::string mReserved1;
    std::string mReserved2;
    std::vector<Substep> mSubsteps;
    int32_t mCondition = kNoCondition;
    std::string mComponents;
    std::vector<Zone> mZones;
};

struct Step
{
    std::string mPreset;
    std::vector<ParamSet> mParamSets;
    std::vector<SignalSend> mSignals;
    StepContent mContent;
};

struct Tutorial
{
    std::string mName;
    std::string mCategory;
    std::string mPath;
    std::string mLaunchPreset;
    std::vector<Step> mSteps;
    Step mCloseStep;
};

// (name, path) of a tutorial file.
using TutorialFile = std::pair<std::string, std::string>;

// Appends every "*.xml" entry directly inside the folder (exact case) not
// listed yet; nothing for an empty text, a missing folder or a file.
void ListTutorialFiles(const std::string& folder, std::vector<TutorialFile>& files);

// Reads the files (sorted in place by name, then path) and appends the
// tutorials without errors; every parameter a "set" element binds is
// appended to paramIds, also from dropped tutorials. presetsFolder is put
// directly before a step's "preset" text when looking for the file. Errors
// are logged. A file with a fault (a missing required attribute, a number out
// of range) is left out too; the messages of those, naming file and line, are
// returned.
std::vector<std::string> ReadTutorials(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                                       bool& hasCategories, std::vector<uint32_t>& paramIds, SShared& shared,
                                       const std::string& presetsFolder);

// The text shown for a tutorial name: the second "_"-separated part when the
// first is a number (03_Filters gives Filters), else the first; the name
// itself when there is nothing to show.
std::string DisplayName(const std::string& name);

// The category of the host-specific routing help: one tutorial per host,
// named after the host.
inline constexpr const char* kRoutingHelpCategory = "Routing Help";

// Categories in order of first appearance, each with its tutorials' names.
std::vector<std::pair<std::string, std::vector<std::string>>> ByCategory(const std::vector<Tutorial>& tutorials);

// The runs of characters other than the separator (no empty parts).
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator);

// The host name a routing-help text reduces to.
std::string ReduceHostName(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
