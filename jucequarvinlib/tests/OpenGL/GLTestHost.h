/*
 * Hands a test's closure from the message thread to the render callback and waits for it there.
 * Run stores the job and clears mDone, then alternates repaint requests with message dispatch;
 * renderOpenGL prepares the frame, calls the job and sets mDone, which ends the wait. What the job
 * captured by reference can be read once Run has returned true.
 */
#pragma once
// A window with an attached OpenGL context (8 stencil bits) that runs one job
// at a time on the GL thread, pumping the message queue until it is done.

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace JuceTestSupport
{

class GLTestHost : public juce::Component, private juce::OpenGLRenderer
{
public:
    // pixelProjection: an orthographic projection of the window's pixels, y upwards.
    GLTestHost(int width, int height, bool pixelProjection) : mPixelProjection(pixelProjection)
    {
        // Format, renderer and flags are set before attachTo, as JUCE wants them on an unattached
        // context.
        juce::OpenGLPixelFormat format;
        format.stencilBufferBits = 8;
        mContext.setPixelFormat(format);
        mContext.setComponentPaintingEnabled(false);
        mContext.setContinuousRepainting(false);
        mContext.setRenderer(this);
        setBounds(0, 0, width, height);
        addToDesktop(0);
        setVisible(true);
        mContext.attachTo(*this);
    }
    ~GLTestHost() override { mContext.detach(); }

    bool Run(std::function<void()> job)
    {
        // Stored before mDone is cleared: after an earlier run, renderOpenGL returns on mDone
        // without touching mJob.
        mJob = std::move(job);
        mDone = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!mDone && std::chrono::steady_clock::now() < deadline)
        {
            mContext.triggerRepaint();
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return mDone;
    }

    juce::OpenGLContext mContext;

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        using namespace juce::gl;
        if (mDone || !mJob)
            return;
        glViewport(0, 0, getWidth(), getHeight());
        glDisable(GL_SCISSOR_TEST);
        if (mPixelProjection)
        {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // One unit is one pixel with the origin at the bottom left, the same coordinates
            // glReadPixels uses.
            glOrtho(0, getWidth(), 0, getHeight(), -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | (mPixelProjection ? GL_STENCIL_BUFFER_BIT : 0u));
        mJob();
        // Set last, so the job's results are complete when the waiting thread sees it.
        mDone = true;
    }

    const bool mPixelProjection;
    std::function<void()> mJob;
    std::atomic<bool> mDone{false};
};

}  // namespace JuceTestSupport
