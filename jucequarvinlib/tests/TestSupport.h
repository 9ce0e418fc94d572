#pragma once

#include "Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace JuceTestSupport
{

// Pumps the message queue until done() or the timeout; returns done().
inline bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The repo's resources as the resources folder, the packaged fonts behind it.
inline void UseRepoResources()
{
    static const bool once = [] {
        auto* resources = Quarvin::Resources::GetInstance();
        resources->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
        resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
        return true;
    }();
    (void)once;
}

// An XML fragment parsed in place; the text lives with the document.
class XmlFragment
{
public:
    explicit XmlFragment(const std::string& text) : mText(text)
    {
        mText.push_back('\0');
        mDocument.parse<0>(mText.data());
    }
    rapidxml::xml_node<char>* Root() const { return mDocument.first_node(); }

private:
    std::string mText;
    rapidxml::xml_document<char> mDocument;
};

// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        mPath = std::filesystem::temp_directory_path() /
                ("solvane-juceqlib-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::string Path() const { return mPath.string() + "/"; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const auto file = mPath / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path mPath;
};

// Colour of one pixel as ARGB.
inline juce::uint32 Pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

}  // namespace JuceTestSupport
