// Draws through a real OpenGL context (Mesa's llvmpipe under Xvfb) and reads
// the pixels back inside the render callback.
#include "DeclarativeUI/RootViews.h"
#include "OpenGL/OpenGLGraphicalUtility.h"
#include "OpenGL/ShaderSources.h"
#include "Widgets/OpenGLRendered.h"

#include "OpenGL/GLTestHost.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>


using namespace Quarvin::JuceQuarvinLib;
using namespace juce::gl;
namespace GL = Quarvin::JuceQuarvinLib::OpenGLGraphicalUtility;

namespace
{

// Size of the window and of the component roots below. Pixel positions in the tests are chosen to
// fall inside it.
constexpr int kWidth = 64;
constexpr int kHeight = 32;


// Reads one pixel, with y counted from the bottom. It needs a current context, so it is called
// only inside a job given to Run. The bytes arrive as RGBA and are repacked as ARGB, to compare
// with literals such as 0xFFFF0000 for opaque red.
juce::uint32 ReadPixel(int x, int y)
{
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]).getARGB();
}

// One window and context serve the whole suite, created before its first test and deleted after
// its last. GL state therefore outlives a test: the host resets viewport, scissor, matrices and
// buffers before each job, but things like blending or the current colour are up to the job.
class OpenGLRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sHost = new JuceTestSupport::GLTestHost(kWidth, kHeight, true); }
    static void TearDownTestSuite()
    {
        delete sHost;
        sHost = nullptr;
    }
    static JuceTestSupport::GLTestHost* sHost;
};
JuceTestSupport::GLTestHost* OpenGLRendering::sHost = nullptr;

TEST_F(OpenGLRendering, StencilPathFillLandsInsideThePolygon)
{
    juce::uint32 inside = 0, outside = 0, notch = 0;
    ASSERT_TRUE(sHost->Run([&] {
        // A concave "U": its notch must stay empty (even-odd through the stencil).
        const GL::VertexList polygon{4, 4, 60, 4, 60, 28, 44, 28, 44, 12, 20, 12, 20, 28, 4, 28};
        // The area covers the whole window, so it is the stencil and not the area that keeps the
        // notch black. The notch spans x 20 to 44 above y 12, which holds (32, 20); (2, 2) is
        // outside the corner at (4, 4).
        GL::FillPath(polygon, {0, 0, float(kWidth), float(kHeight)}, juce::Colour(0xFFFF0000u));
        inside = ReadPixel(10, 8);
        notch = ReadPixel(32, 20);
        outside = ReadPixel(2, 2);
    }));
    EXPECT_EQ(inside, 0xFFFF0000u);
    EXPECT_EQ(notch, 0xFF000000u);
    EXPECT_EQ(outside, 0xFF000000u);
}

TEST_F(OpenGLRendering, JucePathStrokeAndEllipseLandWhereExpected)
{
    juce::uint32 star = 0, starHole = 0, stroke = 0, besideStroke = 0, disc = 0;
    ASSERT_TRUE(sHost->Run([&] {
        juce::Path path;
        path.addStar({16, 16}, 5, 6, 14);
        std::vector<GL::Polyline> polylines;
        GL::PathToPolylines(path, polylines);
        // Returning early leaves the colours at 0, which none of the expectations below accept, so
        // a wrong polyline count still fails the test.
        if (polylines.size() != 1)
            return;
        GL::FillPath(GL::PointsToFloats(polylines[0]), {0, 0, 32, 32}, juce::Colour(0xFF00FF00u));
        star = ReadPixel(16, 16);
        // (1, 30) is about 20.5 from the star's centre, beyond its outer radius of 14, yet inside
        // the filled area.
        starHole = ReadPixel(1, 30);

        GL::VertexList strip;
        // Width 4 around y = 4 covers y 2 to 6: row 5 is inside the stroke and row 8 is beside it.
        GL::TriangulatePath({{36, 4}, {60, 4}}, strip, 4.0f);
        GL::SetColour(juce::Colour(0xFFFFFF00u));
        GL::DrawTriangleStrip(strip);
        stroke = ReadPixel(48, 5);
        besideStroke = ReadPixel(48, 8);

        GL::FillEllipse(juce::Colour(0xFF0000FFu), {48, 22}, 6, 6);
        disc = ReadPixel(48, 22);
    }));
    EXPECT_EQ(star, 0xFF00FF00u);
    EXPECT_EQ(starHole, 0xFF000000u);
    EXPECT_EQ(stroke, 0xFFFFFF00u);
    EXPECT_EQ(besideStroke, 0xFF000000u);
    EXPECT_EQ(disc, 0xFF0000FFu);
}

TEST_F(OpenGLRendering, TextureIsDrawnStraightOrTurned)
{
    juce::uint32 straightLeft = 0, straightRight = 0, flippedLeft = 0;
    ASSERT_TRUE(sHost->Run([&] {
        juce::Image image(juce::Image::ARGB, 2, 1, true);
        image.setPixelAt(0, 0, juce::Colours::blue);
        image.setPixelAt(1, 0, juce::Colours::lime);
        juce::OpenGLTexture texture;
        texture.loadImage(image);
        // Applies to the texture that loadImage left bound. Nearest filtering gives each of the
        // two texels a flat half of the window, with no blend of blue and lime between them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The fixed-function pipeline multiplies texels by the current colour, so white leaves
        // them unchanged.
        glColor4f(1, 1, 1, 1);
        // DrawTexture multiplies its own projection of the area onto the
        // caller's matrices: with identities the area fills the viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // DrawTexture alters the matrix, and the pop brings back the identity that the second call
        // starts from.
        glPushMatrix();
        GL::DrawTexture(texture.getTextureID(), {0, 0, 1, 1}, false, false);
        glPopMatrix();
        straightLeft = ReadPixel(8, 16);
        straightRight = ReadPixel(56, 16);
        GL::DrawTexture(texture.getTextureID(), {0, 0, 1, 1}, true, true);
        flippedLeft = ReadPixel(8, 16);
        // Released inside the job, because deleting a GL texture needs the context to be current.
        texture.release();
    }));
    EXPECT_EQ(straightLeft, 0xFF0000FFu);
    EXPECT_EQ(straightRight, 0xFF00FF00u);
    EXPECT_EQ(flippedLeft, 0xFF00FF00u) << "flip turns the picture";
}

TEST_F(OpenGLRendering, FrameBufferRenderingScalesTheArea)
{
    // Starts at -2 to tell a job that never got that far from the -1 returned for a missing frame
    // buffer.
    int textureId = -2, missing = 0;
    juce::uint32 scaled = 0, beyond = 0;
    ASSERT_TRUE(sHost->Run([&] {
        missing = GL::RenderToFrameBuffer(nullptr, juce::Colours::black, [] {}, {});
        juce::OpenGLFrameBuffer frameBuffer;
        // The buffer has twice the size of the 100 x 50 area, so the 50 x 25 rectangle covers 100
        // x 50 pixels. It holds (90, 40), which an unscaled rectangle would miss, but not (110,
        // 60).
        frameBuffer.initialise(sHost->mContext, 200, 100);
        textureId = GL::RenderToFrameBuffer(&frameBuffer, juce::Colour(0xFF000000u), [&] {
            GL::SetColour(juce::Colour(0xFF0000FFu));
            glRectf(0, 0, 50, 25);  // a quarter of the 100 x 50 area
        }, {0, 0, 100, 50});
        juce::PixelARGB pixels[1];
        frameBuffer.readPixels(pixels, {90, 40, 1, 1});
        scaled = juce::Colour(pixels[0]).getARGB();
        frameBuffer.readPixels(pixels, {110, 60, 1, 1});
        beyond = juce::Colour(pixels[0]).getARGB();
        frameBuffer.release();
    }));
    EXPECT_EQ(missing, -1);
    EXPECT_GT(textureId, 0);
    EXPECT_EQ(scaled, 0xFF0000FFu) << "(90, 40) lies in the doubled quarter";
    EXPECT_EQ(beyond, 0xFF000000u);
}

// The render context compiles the table's programs; its texture program and
// a blur with no radius draw what the fixed-function calls give them.
TEST_F(OpenGLRendering, RenderContextCompilesTheTableAndItsProgramsDraw)
{
    juce::StringArray failures;
    juce::uint32 textured = 0, blurred = 0;
    bool noProgram = false;
    ASSERT_TRUE(sHost->Run([&] {
        // Built, used and reset within one job, so the GL context is current for the whole life of
        // the render context.
        auto context = std::make_unique<DeclarativeUI::RenderContext>(nullptr);
        context->SetContext(&sHost->mContext);
        // The index serves both the program lookup and the source table. Failures are collected
        // instead of stopping at the first, so one run names each program that doesn't compile.
        for (int index = kBlurShaderX; index <= kConvoBlurY; ++index)
            if (context->GetShaderProgram(index) == nullptr)
                failures.add(juce::String(ShaderSources[size_t(index)].name));
        noProgram = context->GetShaderProgram(kNoShader) == nullptr;

        juce::Image image(juce::Image::ARGB, 1, 1, true);
        image.setPixelAt(0, 0, juce::Colours::magenta);
        juce::OpenGLTexture picture;
        picture.loadImage(image);
        glColor4f(1, 1, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // GetShaderProgram is relied on to put the program in use, since setUniform acts on the
        // current one. Asking for kNoShader at the end returns to the fixed-function pipeline, so
        // the next draw starts clean.
        const auto draw = [&](int index) {
            juce::OpenGLShaderProgram* program = context->GetShaderProgram(index);
            if (program == nullptr)
                return juce::uint32(0);
            // Both programs get the full set of uniforms; GL ignores a value for a name the
            // program doesn't have.
            program->setUniform("texture0", 0);
            program->setUniform("width", float(kWidth));
            program->setUniform("height", float(kHeight));
            program->setUniform("blurSize", 0.0f);
            program->setUniform("bloom", 0.5f);
            // Without blending the pixel holds exactly what the shader wrote. The blur's result
            // has half alpha, and mixing it with the black background would darken it again.
            glDisable(GL_BLEND);
            glPushMatrix();
            GL::DrawTexture(picture.getTextureID(), {0, 0, 1, 1}, false, true);
            glPopMatrix();
            const juce::uint32 pixel = ReadPixel(32, 16);
            context->GetShaderProgram(kNoShader);
            return pixel;
        };
        textured = draw(kTextureShader);
        blurred = draw(kBlurShaderX);
        picture.release();
        context.reset();
    }));
    EXPECT_TRUE(failures.isEmpty()) << "not compiled: " << failures.joinIntoString(", ");
    EXPECT_TRUE(noProgram) << "entry 0 is the fixed-function pipeline";
    EXPECT_EQ(textured, 0xFFFF00FFu);
    // No radius: the texel times the bloom, alpha included.
    const juce::Colour half(blurred);
    // Magenta's 255 times the bloom of 0.5 is 127.5; the tolerance of 2 allows for rounding in the
    // driver.
    EXPECT_NEAR(half.getRed(), 128, 2);
    EXPECT_NEAR(half.getBlue(), 128, 2);
    EXPECT_EQ(half.getGreen(), 0);
}

// A component tree drawn through OpenGL: each OpenGL-rendered component is
// clipped to its own bounds.
class ClearingComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit ClearingComponent(juce::Colour colour) : SmartComponent("clear"), mColour(colour)
    {
        SetOpenGLRendered(true);
        setVisible(true);
    }
    // glClear ignores geometry and viewport but obeys the scissor box. The colour would flood the
    // window if the tree didn't clip, which makes this a strict probe of the clip region.
    void RenderOpenGLWithinParentContext() override
    {
        glClearColor(mColour.getFloatRed(), mColour.getFloatGreen(), mColour.getFloatBlue(), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    juce::Colour mColour;
};

// Root that supplies its own render context, so a component tree can be drawn without a real root
// view. A test must give the context its OpenGL context before drawing.
class ContextRoot : public DeclarativeUI::SmartComponent
{
public:
    ContextRoot() : SmartComponent("root") { setBounds(0, 0, kWidth, kHeight); }
    DeclarativeUI::RenderContext* GetOwnRenderContext() override { return &context; }
    DeclarativeUI::RenderContext context{this};
};

TEST_F(OpenGLRendering, ComponentTreeIsClippedToEachChild)
{
    ContextRoot root;
    root.context.SetContext(&sHost->mContext);
    auto* green = new ClearingComponent(juce::Colour(0xFF00FF00u));
    green->setBounds(10, 4, 20, 10);
    root.AddRelativeChild(green);
    auto* hidden = new ClearingComponent(juce::Colour(0xFFFF0000u));
    hidden->setBounds(40, 4, 20, 10);
    // The constructor makes each component visible, so this one has to be hidden explicitly.
    hidden->setVisible(false);
    root.AddRelativeChild(hidden);
    juce::uint32 inside = 0, outside = 0, skipped = 0;
    // Starts at 1, so that the 0 expected below can only come from the job.
    std::size_t depthAfter = 1;
    ASSERT_TRUE(sHost->Run([&] {
        // The root's bounds are the outermost clip region. Each push needs its pop, and a depth of
        // 0 afterwards shows that the tree left none behind.
        root.context.PushClipRegion(root.getLocalBounds());
        root.RenderOpenGLTree({0, 0});
        root.context.PopClipRegion();
        depthAfter = root.context.GetClipDepth();
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kWidth, kHeight);
        // y up: the child's rows 4..13 from the top are rows 18..27 from the bottom.
        inside = ReadPixel(20, 22);
        outside = ReadPixel(5, 22);
        // Lies within the hidden child's x range of 40 to 59, so its red would show here if it
        // were drawn.
        skipped = ReadPixel(50, 22);
    }));
    EXPECT_EQ(inside, 0xFF00FF00u);
    EXPECT_EQ(outside, 0xFF000000u);
    EXPECT_EQ(skipped, 0xFF000000u) << "hidden children are not drawn";
    EXPECT_EQ(depthAfter, 0u);
}

// A buffered subtree is drawn in the frame as one textured quad, loaded
// again only when its pixels changed, and released when the context closes.
class FilledBox : public DeclarativeUI::SmartComponent
{
public:
    FilledBox() : SmartComponent("filled") { setVisible(true); }
    // Reads the colour at paint time, so a changed colour shows only after a repaint.
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour{0xFFFF0000u};
};

TEST_F(OpenGLRendering, BufferedSubtreeIsDrawnAsATexturedQuad)
{
    ContextRoot root;
    root.context.SetContext(&sHost->mContext);
    auto* buffered = new OpenGLRenderedSmartComponent("buffered");
    buffered->setBounds(8, 4, 24, 12);
    buffered->setVisible(true);
    root.AddRelativeChild(buffered);
    // Declared after root and so destroyed first, which lets it leave its parent while that still
    // exists.
    FilledBox box;
    box.setBounds(0, 0, 24, 12);
    buffered->addAndMakeVisible(box);
    // The host's own context callbacks are empty, so the test tells the tree itself about a
    // context opening or closing.
    root.NewOpenGLContextCreated();

    struct Frame
    {
        juce::uint32 inside = 0, outside = 0;
        int loads = 0;
    };
    // Draws one frame and returns its pixels with the load count so far. EXPECT_TRUE is used
    // because the ASSERT macros can't be used in a function that returns a value.
    const auto frame = [&] {
        Frame result;
        EXPECT_TRUE(sHost->Run([&] {
            root.context.PushClipRegion(root.getLocalBounds());
            root.RenderOpenGLTree({0, 0});
            root.context.PopClipRegion();
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, kWidth, kHeight);
            // y up: rows 4..15 from the top are rows 16..27 from the bottom.
            result.inside = ReadPixel(20, 22);
            result.outside = ReadPixel(40, 22);
            result.loads = buffered->GetTextureLoadCount();
        }));
        return result;
    };

    const Frame first = frame();
    EXPECT_EQ(first.inside, 0xFFFF0000u);
    EXPECT_EQ(first.outside, 0xFF000000u);
    EXPECT_EQ(first.loads, 1);
    // The quad must not leave its shader program in use for whatever is drawn next.
    EXPECT_EQ(root.context.GetCurrentProgram(), DeclarativeUI::RenderContext::kNoProgram);

    EXPECT_EQ(frame().loads, 1) << "an unchanged image is not uploaded again";

    box.colour = juce::Colour(0xFF0000FFu);
    box.repaint();
    const Frame repainted = frame();
    EXPECT_EQ(repainted.inside, 0xFF0000FFu);
    EXPECT_EQ(repainted.loads, 2);

    bool released = false;
    EXPECT_TRUE(sHost->Run([&] {
        // Sent from inside a job, since the texture can be freed only while its context is
        // current.
        root.OpenGLContextClosing();
        released = buffered->GetTexture() == nullptr;
    }));
    EXPECT_TRUE(released);
    EXPECT_TRUE(buffered->NeedsNewCache());

    // A new context: the first frame builds the image and the texture again.
    root.NewOpenGLContextCreated();
    const Frame reopened = frame();
    EXPECT_EQ(reopened.inside, 0xFF0000FFu);
    // The count runs on across contexts: one for the first frame, one for the repaint and one for
    // the new context.
    EXPECT_EQ(reopened.loads, 3);
}

}  // namespace
