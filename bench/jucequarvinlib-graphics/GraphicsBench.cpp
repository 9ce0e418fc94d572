/*
 * Times two jobs of the graphics library: loading pictures and fonts from scratch, and painting
 * one busy 400 by 300 frame into an image in memory. Both benchmarks first point the shared
 * resource object at the bench's folders, then work through the image and font singletons. The
 * loading benchmark destroys those singletons before each round, while the painting one builds its
 * drawables once and only repeats the drawing. The main function keeps JUCE initialised around
 * both and destroys what they leave behind.
 */
#include "Drawables/ADrawable.h"
#include "Drawables/DrawableImage.h"
#include "Drawables/DrawableXml.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "Resources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;

namespace
{

void UseResources()
{
    auto* resources = Resources::GetInstance();
    resources->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
    resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
}

// What the interface loads at start-up: every demo picture and font.
void LoadDemoImagesAndFonts(benchmark::State& state)
{
    UseResources();
    const char* fonts[] = {FontNames::kGlyphFont, FontNames::kIconFont, FontNames::kTextFont,
                           FontNames::kTextSemiBoldFont};
    for (auto _ : state)
    {
        state.PauseTiming();
        // The singletons go first because JUCE's cache only drops images that nothing else
        // references. The next GetInstance calls then start anew, so each round measures a cold
        // load.
        QuarvinImageManager::DestroyInstance();
        AFont::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        QuarvinImageManager* images = QuarvinImageManager::GetInstance();
        // The manager is new in each round, so the skin is set again before the __SKIN__ path
        // below is looked up.
        images->SetSkin("dark");
        std::string located;
        images->FindImageFile("images/knob.png", located, true, false);
        // Frames in a strip are counted from 1 here, not 0.
        for (uint32_t frame = 1; frame <= 8; ++frame)
            benchmark::DoNotOptimize(images->GetImageFromStrip(located, frame).isValid());
        for (const char* name : {"images/button_off.png", "images/button_on.png", "images/__SKIN__/panel.png"})
        {
            images->FindImageFile(name, located, false, false);
            images->ReloadImage(located);
        }
        benchmark::DoNotOptimize(images->GetDrawable("images/logo.svg"));
        for (const char* font : fonts)
            benchmark::DoNotOptimize(AFont::GetInstance()->GetFont(font).getHeight());
    }
}

// A component's worth of drawables: backgrounds with gradients and corners,
// borders with inner shadows, texts, pictures and lines.
class DrawableHeavyComponent
{
public:
    DrawableHeavyComponent(int width, int height)
    {
        SStyleContext context;
        for (int i = 0; i < 32; ++i)
        {
            // Eight columns by four rows: i = 13 lands in column 5, row 1, at x 250, y 75. The
            // last cell ends at 396 by 295, inside the 400 by 300 frame.
            const int x = (i % 8) * 50, y = (i / 8) * 75;
            std::string xml = "<d x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                              "\" w=\"46\" h=\"70\" bg-color=\"FF203040\" rounded-corners-size=\"6\" "
                              "border-color=\"FF8090A0\" border-thickness=\"2\" inner-shadow-radius=\"2\" "
                              "grad-outline-color=\"FFFFFFFF\" text=\"Knob " +
                              std::to_string(i) + "\" text-color=\"FFFFFFFF\" font=\"Inter-Regular.otf\" fontsize=\"11\"/>";
            // Every fourth drawable is a picture, 8 of the 32. The pointer has the base type
            // either way, hence the cast back below.
            auto drawable = i % 4 == 3 ? std::make_unique<DrawableImage>("image") : std::make_unique<ADrawable>("d");
            drawable->SetSize(width, height);
            Read(xml, [&](const rapidxml::xml_node<char>* node) {
                if (auto* image = dynamic_cast<DrawableImage*>(drawable.get()))
                {
                    GetDrawableImageAttribute(node, *image, context);
                    image->SetImage("images/knob4.png", false);
                }
                else
                {
                    GetDrawableAttribute(node, *drawable, context, false);
                }
            });
            mDrawables.push_back(std::move(drawable));
        }
        for (int i = 0; i < 8; ++i)
        {
            auto line = std::make_unique<DrawableLine>("line");
            line->SetSize(width, height);
            // The last line, i = 7, gets 259 and 269, still under the frame's height of 300.
            line->SetRelPoints(0, width, i * 37, i * 37 + 10);
            line->mColour = juce::Colours::white;
            mDrawables.push_back(std::move(line));
        }
    }

    void Paint(juce::Graphics& g)
    {
        for (auto& drawable : mDrawables)
            drawable->Draw(g);
    }

private:
    // The parser writes into the text and its nodes point there, so the string is taken by value.
    // The node is valid only while fn runs; fn must not keep it.
    template <typename Fn>
    static void Read(std::string xml, Fn fn)
    {
        rapidxml::xml_document<char> document;
        xml.push_back('\0');
        document.parse<0>(xml.data());
        fn(document.first_node());
    }

    // Drawn in the order of insertion, so the lines come last, over the grid.
    std::vector<std::unique_ptr<IDrawable>> mDrawables;
};

void PaintDrawableHeavyFrame(benchmark::State& state)
{
    UseResources();
    DrawableHeavyComponent component(400, 300);
    juce::Image frame(juce::Image::ARGB, 400, 300, true);
    for (auto _ : state)
    {
        // The black fill is part of the measured time and covers the previous frame, so each pass
        // starts from the same pixels.
        juce::Graphics g(frame);
        g.fillAll(juce::Colours::black);
        component.Paint(g);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(LoadDemoImagesAndFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintDrawableHeavyFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the singletons below must go while JUCE is
    // still up.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuarvinImageManager::DestroyInstance();
    AFont::DestroyInstance();
    AColour::DestroyInstance();
    return 0;
}
