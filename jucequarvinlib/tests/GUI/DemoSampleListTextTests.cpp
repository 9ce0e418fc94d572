// The part page's sample browser: the text of its bank and sample rows keeps
// its height when the editor's window changes size while a short bank is
// shown (the lists are as tall as their rows).

#include "DemoEditorSupport.h"

#include "Samples/ControllerSamples.h"
#include "UISamples/Browser/SampleBrowserList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoSampleListTextTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

class DemoSampleListText : public DemoMainEditorFixture
{
protected:
    J::Samples::SampleBrowserList& List(const char* name)
    {
        auto* list = dynamic_cast<J::Samples::SampleBrowserList*>(editor->GetSlotBuilder(1)->FindWidget(name));
        if (list == nullptr)
            throw std::runtime_error(std::string("no list ") + name);
        return *list;
    }
    std::vector<float> TextHeights()
    {
        std::vector<float> heights;
        for (const char* name : {"Layer Browser_FactoryBankList", "Layer Browser_SampleList"})
            for (std::size_t i = 0; i < List(name).GetItemCount(); ++i)
                heights.push_back(List(name).GetItem(i)->GetCurrentFont().getHeight());
        return heights;
    }
};

TEST_F(DemoSampleListText, TheRowsKeepTheirTextHeightWhenTheWindowChangesSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    if (FindSlotSamplesManager(*c, 1) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    for (const char* page : {"Slot 1 View", "Slot 2 View"})
        if (auto* view = editor->GetRootView()->FindChild(page, true))
            view->setVisible(std::string(page) == "Slot 1 View");
    JucedUIBuilder* part = editor->GetSlotBuilder(1);
    for (const char* name : {"Wave Button", "Sample Browse Button"})
    {
        SmartComponent* button = part->FindWidget(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_NO_FATAL_FAILURE(Click(*button));
    }
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    J::Samples::SampleBrowserList& banks = List("Layer Browser_FactoryBankList");
    ASSERT_GE(banks.GetItemCount(), 2u) << "Basic and Plucked";
    // Plucked: two samples under "No Sample", a list shorter than its view.
    ASSERT_NO_FATAL_FAILURE(Click(*banks.GetItem(1)));
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    const std::vector<float> opened = TextHeights();
    ASSERT_EQ(opened.size(), banks.GetItemCount() + List("Layer Browser_SampleList").GetItemCount());
    for (const float height : opened)
        ASSERT_GT(height, 10.0f);

    // A host's window larger than the interface, then back: the host's view
    // lays the interface out over it.
    const juce::Rectangle<int> bounds = root->getBounds();
    for (const auto& size : {bounds.withSize(bounds.getWidth() * 3 / 2, bounds.getHeight() * 3 / 2), bounds})
    {
        SCOPED_TRACE(size.toString().toStdString());
        root->setBounds(size);
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        const std::vector<float> now = TextHeights();
        ASSERT_EQ(now.size(), opened.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_FLOAT_EQ(now[i], opened[i]) << "row " << i;
    }
}

} // namespace DemoSampleListTextTestsLocal
