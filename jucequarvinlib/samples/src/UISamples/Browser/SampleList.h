/*
 * Declares a row list that leaves every decision about samples to its Owner: the list reports a
 * path, and the owner acts on it. The owner and the default sample name should be set before the
 * folder is shown, because rows are built from the name at that moment and events without an owner
 * are dropped.
 */
#pragma once
// The samples of the bank the sample browser shows: the files of accepted
// extensions, optionally the default sample first, with lines between rows.

#include "UISamples/Browser/SampleBrowserList.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void OnSampleSelected(const std::string& path, bool isDefaultItem) = 0;
        virtual void OnSampleRemoved(const std::string& path) = 0;
        virtual void OnSampleDoubleClicked(const std::string& path) = 0;

    protected:
        // Protected and not virtual, so nobody can delete an owner through this interface; the
        // list only borrows it.
        ~Owner() = default;
    };

    SampleList(const std::string& name, float itemHeight, std::vector<std::string> extensions);
    // Returns a new list that the caller owns.
    static SampleList* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void PaintSmartComponent(juce::Graphics& g) override;
    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(SampleBrowserItem* item) override;
    std::string GetRemoveConfirmationText(const std::string& name) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // The pointer is not owned: it must stay valid while the list can report events, or be set
    // back to null.
    void SetOwner(Owner* owner) { mOwner = owner; }
    // Takes effect at the next reload; a row already shown keeps its name.
    void SetDefaultSampleName(const std::string& name) { mDefaultSample = name; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }

protected:
    void ReloadItems(bool isProtected, bool withDefaultItem) override;

private:
    // Row height before zoom; LayoutItems hands it over together with the global scale.
    float mItemHeight;
    Owner* mOwner = nullptr;
    std::string mDefaultSample;
    std::vector<std::string> mExtensions;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
