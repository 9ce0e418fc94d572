#pragma once

#include "xml_tools.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// What colour, font and drawable readers need of the UI builder's build
// context. The builder's own context derives from it, so readers take either.
struct SStyleContext
{
    virtual ~SStyleContext() = default;

    // "color" constants of the GUI file, by name.
    std::map<std::string, juce::Colour> mColourConstants;
    // Text constants applied to attribute texts (ReplaceConstants).
    std::map<std::string, std::string> mTextConstants;
    // Numeric constants of the expressions.
    std::map<std::string, double> mNumericConstants;
    // When set, read instead of mNumericConstants: the build context's own
    // table, which changes with each widget's parent and is not copied for it.
    const std::map<std::string, double>* mSharedNumericConstants = nullptr;
    const std::map<std::string, double>& NumericConstants() const
    {
        return mSharedNumericConstants != nullptr ? *mSharedNumericConstants : mNumericConstants;
    }
    // Predefined styles by name (elements of the GUI file, not owned).
    std::map<std::string, const xml_tools::Node*> mPredefinedStyles;
    // Skin that readers re-colour from.
    std::string mSkin;
    // When set, the reader records colour attributes in use here.
    std::set<std::string>* mColourAttributesInUse = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
