// The sound store through the bundle: the cart button beside BROWSER opens
// the store's window over the demo catalogue; a free pack's tile downloads
// it and auditions its first preset, which plays, and INSTALL puts the pack
// into the data folder's presets. A catalogue named by the preferences is
// used instead; a pack of it whose archive leaves its folder is refused. A
// download held halfway shows on the information panel's bar. Opened again,
// the store shows what its first opening showed.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace
{

using namespace Quarvin::Tools;
namespace fs = std::filesystem;

// Editor coordinates: the store's 740 x 440 window opens centred in the
// 760 x 792 editor, at (10, 176).
const juce::Point<int> kStoreButton{583, 77};
// BROWSE and MY LIBRARY in the store's title bar.
const juce::Point<int> kBrowseTab{240, 196};
const juce::Point<int> kLibraryTab{334, 196};
// The home panel: the four packs on offer (two rows of two tiles) above the
// five newest, newest first; the first of those is the first tile below.
const juce::Point<int> kFirstTile{125, 448};
// BROWSE lists the packs older than the five newest, newest first: Rock 'n'
// Air, Low End Theory, Night Keys (first column of the second row).
const juce::Point<int> kNightKeysTile{125, 378};
// Velvet Strings, beside it.
const juce::Point<int> kVelvetStringsTile{345, 455};
// The information panel's install button.
const juce::Point<int> kInstallButton{514, 350};
// The store window's left edge and its close button.
constexpr int kStoreLeft = 10;
const juce::Point<int> kCloseButton{728, 196};
// The header's preset name, whose menu lists the banks, and its "Banks" entry.
const juce::Point<int> kPresetName{499, 28};
const juce::Point<int> kBanksEntry{500, 78};

class StoreEditorTest : public DataHomeEditorTest
{
protected:
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    // Whether the store's window shows: its left border, in the accent colour.
    bool StoreShows()
    {
        const juce::File shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-store-shows-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), shot, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(shot);
        shot.deleteFile();
        int border = 0;
        for (int y = 300; y < 500; ++y)
            border += image.getPixelAt(kStoreLeft, y).getARGB() == 0xFF2E9BFFu ? 1 : 0;
        return border == 200;
    }
    // The store's window as the editor shows it.
    juce::Image StoreWindow()
    {
        const juce::File shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-store-window-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), shot, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(shot);
        shot.deleteFile();
        return image.isValid() ? image.getClippedImage({kStoreLeft, 176, 740, 440}) : juce::Image();
    }
    // Where two pictures of the store differ, in the store's coordinates.
    static juce::Rectangle<int> Differing(const juce::Image& a, const juce::Image& b)
    {
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return {-1, -1, 1, 1};
        juce::Rectangle<int> differing;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
                    std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                        std::abs(p.getBlue() - q.getBlue()) >
                    96)
                    differing = differing.getUnion({x, y, 1, 1});
        return differing;
    }
    juce::StringArray ShownWindows()
    {
        auto ids = juce::StringArray::fromLines(
            XdotoolOutput({"search", "--onlyvisible", "--pid", juce::String(::getpid())}).trim());
        ids.trim();
        ids.removeEmptyStrings();
        return ids;
    }
    // The windows this process shows besides those it showed before (the
    // editor's), each by its left edge.
    std::map<int, juce::Rectangle<int>> Popups(const juce::StringArray& before)
    {
        std::map<int, juce::Rectangle<int>> popups;
        for (const auto& id : ShownWindows())
        {
            if (before.contains(id))
                continue;
            std::map<juce::String, int> values;
            for (const auto& line :
                 juce::StringArray::fromLines(XdotoolOutput({"getwindowgeometry", "--shell", id.trim()})))
                values[line.upToFirstOccurrenceOf("=", false, false)] =
                    line.fromFirstOccurrenceOf("=", false, false).getIntValue();
            popups[values["X"]] = {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
        }
        return popups;
    }
    // How tall the "Banks" submenu of the header's preset menu is: one row a bank.
    int BanksMenuHeight()
    {
        const juce::StringArray editor = ShownWindows();
        ClickAt(kPresetName, 100, 300);
        EXPECT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kBanksEntry.x),
                             juce::String(kBanksEntry.y)}));
        int height = 0;
        EXPECT_TRUE(WaitUntil([&] {
            const auto popups = Popups(editor);
            if (popups.size() < 2)
                return false;
            height = popups.rbegin()->second.getHeight();
            return true;
        })) << "the menu and its Banks submenu open";
        Snapshot("store-banks-menu.png");
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        EXPECT_TRUE(WaitUntil([&] { return Popups(editor).empty(); })) << "Escape closes the menus";
        return height;
    }
    std::vector<float> Values()
    {
        std::vector<float> values;
        for (const auto* parameter : instance->getParameters())
            values.push_back(parameter->getValue());
        return values;
    }
    double PlayRms()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
        const auto audio = Render(*instance, note, 0.4, kHostBlock);
        return audio.getRMSLevel(0, 0, audio.getNumSamples());
    }
};

} // namespace

TEST_F(StoreEditorTest, AFreePackOfTheDemoCatalogueAuditionsPlaysAndInstalls)
{
    // The browser, and with it the store, is made after the first blocks.
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    ClickAt(kStoreButton, 100, 800);
    Snapshot("store-open.png");
    ClickAt(kBrowseTab, 100, 500);
    ClickAt(kNightKeysTile, 100, 1500);
    Snapshot("store-pack.png");
    EXPECT_GT(PlayRms(), 1e-3) << "the auditioned preset plays";

    const fs::path presets = DataHomePath() / "Quarvin" / "Solvane X3" / "preset";
    ClickAt(kInstallButton, 100, 500);
    for (int i = 0; i < 100 && !fs::exists(presets / "Night Keys.json"); ++i)
        PumpMessages(100);
    Snapshot("store-installed.png");
    EXPECT_TRUE(fs::exists(presets / "Night Keys.json"));
    EXPECT_TRUE(fs::exists(presets / "Solvane X3" / "Factory" / "Night Keys" / "Midnight EP"));
    EXPECT_TRUE(fs::exists(presets / "Solvane X3" / "Factory" / "Night Keys" / "Dim Organ"));
    ClickAt(kBrowseTab, 100, 500);
    Snapshot("store-browse.png");
    ClickAt(kLibraryTab, 100, 500);
    Snapshot("store-library.png");
}

namespace
{

// The bundle's demo catalogue served over HTTP on 127.0.0.1, with one pack's
// archive held after its first half until Release: its download stops
// halfway, for as long as the test looks at it.
class HeldStore
{
public:
    explicit HeldStore(std::string heldPath) : mHeld(std::move(heldPath))
    {
        mListener.createListener(0, "127.0.0.1");
        mAccepting = std::thread([this] {
            while (!mClosing)
            {
                std::shared_ptr<juce::StreamingSocket> client(mListener.waitForNextConnection());
                if (client == nullptr || mClosing)
                    break;
                mServing.emplace_back([this, client] { Serve(*client); });
            }
        });
    }
    ~HeldStore()
    {
        Release();
        mClosing = true;
        mListener.close();
        mAccepting.join();
        for (auto& serving : mServing)
            serving.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(mListener.getBoundPort()) + "/store"; }
    void Release() { mReleased = true; }

private:
    void Serve(juce::StreamingSocket& client)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
               client.waitUntilReady(true, 4000) == 1)
        {
            const int got = client.read(buffer, sizeof buffer, false);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const std::string prefix = "GET /store/";
        const size_t end = request.find(' ', prefix.size());
        if (request.rfind(prefix, 0) != 0 || end == std::string::npos)
            return;
        const std::string path = request.substr(prefix.size(), end - prefix.size());
        const fs::path file = fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / "Resources" / "store" / path;
        std::ifstream in(file, std::ios::binary);
        if (path.find("..") != std::string::npos || !in)
        {
            Write(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Write(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n");
        const size_t half = path == mHeld ? body.size() / 2 : body.size();
        Write(client, body.substr(0, half));
        for (int i = 0; i < 3000 && half < body.size() && !mReleased; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Write(client, body.substr(half));
    }
    static void Write(juce::StreamingSocket& client, const std::string& text)
    {
        if (!text.empty())
            client.write(text.data(), static_cast<int>(text.size()));
    }

    const std::string mHeld;
    juce::StreamingSocket mListener;
    std::atomic<bool> mReleased{false};
    std::atomic<bool> mClosing{false};
    std::thread mAccepting;
    std::vector<std::thread> mServing;
};

// The information panel's download bar (the window's panel at (466, 216)):
// 168 x 16 beside the install button.
const juce::Rectangle<int> kPackBar{570, 342, 168, 16};

class HeldDownloadEditorTest : public StoreEditorTest
{
protected:
    void PrepareDataHome() override
    {
        const fs::path settings = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        fs::create_directories(settings);
        std::ofstream(settings / "plugin.pref.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n  <guiStr name=\"Pref_SoundStore_BaseUrl\" value=\""
            << mStore.BaseUrl() << "\"/>\n  <gui name=\"StartTutoOnLaunch\" value=\"0.000000\"/>\n</rootnode>\n";
    }
    // The bar's pixels: how many are filled in the accent colour left and
    // right of its middle, and how many of its middle are neither filled
    // nor background: the percentage's (the fill's edge passes there too).
    struct BarPixels
    {
        int mFilledLeft = 0;
        int mFilledRight = 0;
        int mText = 0;
    };
    BarPixels ReadBar()
    {
        const juce::File shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-store-bar-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), shot, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(shot);
        shot.deleteFile();
        BarPixels pixels;
        for (int y = kPackBar.getY(); y < kPackBar.getBottom(); ++y)
            for (int x = kPackBar.getX(); x < kPackBar.getRight(); ++x)
            {
                const juce::Colour colour = image.getPixelAt(x, y);
                const bool left = x < kPackBar.getCentreX();
                if (colour.getARGB() == 0xFF2E9BFFu)
                    ++(left ? pixels.mFilledLeft : pixels.mFilledRight);
                else if (colour.getARGB() != 0xFF2A2D35u && std::abs(x - kPackBar.getCentreX()) < 25)
                    ++pixels.mText;
            }
        return pixels;
    }
    template <typename Check>
    BarPixels WaitForBar(Check check)
    {
        BarPixels pixels = ReadBar();
        for (int i = 0; i < 60 && !check(pixels); ++i)
        {
            PumpMessages(100);
            pixels = ReadBar();
        }
        return pixels;
    }

    HeldStore mStore{"packs/101.zip"};
};

} // namespace

// A pack whose download stops halfway: the panel's bar fills its left half
// and writes the percentage across it; once the rest arrives the bar goes
// and the pack installs.
TEST_F(HeldDownloadEditorTest, TheDownloadBarShowsHowFarThePackHasCome)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    ClickAt(kStoreButton, 100, 800);
    ClickAt(kBrowseTab, 100, 500);
    ClickAt(kNightKeysTile, 100, 300);
    const BarPixels half = WaitForBar([](const BarPixels& p) { return p.mFilledLeft > 400 && p.mText > 50; });
    Snapshot("store-downloading.png");
    EXPECT_GT(half.mFilledLeft, 400) << "the left half is filled";
    EXPECT_LT(half.mFilledRight, 100) << "the right half is not";
    EXPECT_GT(half.mText, 50) << "the percentage is written across it";

    mStore.Release();
    const BarPixels done = WaitForBar([](const BarPixels& p) { return p.mFilledLeft == 0; });
    EXPECT_EQ(done.mFilledLeft, 0) << "the bar goes once the pack has arrived";
    const fs::path presets = DataHomePath() / "Quarvin" / "Solvane X3" / "preset";
    ClickAt(kInstallButton, 100, 500);
    for (int i = 0; i < 100 && !fs::exists(presets / "Night Keys.json"); ++i)
        PumpMessages(100);
    EXPECT_TRUE(fs::exists(presets / "Solvane X3" / "Factory" / "Night Keys" / "Midnight EP"));
}

// A pack auditioned over an edited sound: the audition plays the pack's
// preset, and the edited sound, with its modified mark, is back once the
// store closes.
TEST_F(StoreEditorTest, AnEditedSoundComesBackWhenTheStoreCloses)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    // Macro 1 turned up on the page.
    auto& macro = Param("Gate");
    const juce::Point<int> knob{68, 278};
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(knob.x), juce::String(knob.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(knob.x),
                             juce::String(knob.y - 5 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const float edited = macro.getValue();

    ClickAt(kStoreButton, 100, 800);
    ClickAt(kBrowseTab, 100, 500);
    ClickAt(kNightKeysTile, 100, 500);
    ASSERT_TRUE(WaitUntil([&] { return macro.getValue() != edited; }, 8000))
        << "the audition plays the pack's preset";
    ClickAt(kCloseButton, 100, 300);
    WaitUntil([&] { return macro.getValue() == edited; });
    Snapshot("store-closed-over-an-edit.png");
    EXPECT_FLOAT_EQ(macro.getValue(), edited) << "the edited sound is back";
}

// A pack only auditioned is installed nowhere: the header's bank menu lists
// the same banks once the store has closed as before it opened.
TEST_F(StoreEditorTest, APackOnlyAuditionedIsNoBankOnceTheStoreCloses)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    const int before = BanksMenuHeight();
    ASSERT_GT(before, 0);
    ClickAt(kStoreButton, 100, 800);
    ClickAt(kBrowseTab, 100, 500);
    const std::vector<float> init = Values();
    ClickAt(kNightKeysTile, 100, 500);
    ASSERT_TRUE(WaitUntil([&] { return Values() != init; }, 8000)) << "the audition plays the pack's preset";
    ClickAt(kCloseButton, 100, 300);
    ASSERT_TRUE(WaitUntil([&] { return !StoreShows(); }));
    EXPECT_EQ(BanksMenuHeight(), before) << "the banks listed are the same";
}

// The sound a new instance starts on (the featured list's first) is loaded
// before the browser has rows: an audition of a pack still gives it back
// once the store closes.
TEST_F(StoreEditorTest, TheStartingSoundComesBackWhenTheStoreCloses)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    const std::vector<float> starting = Values();
    ClickAt(kStoreButton, 100, 800);
    ClickAt(kBrowseTab, 100, 500);
    ClickAt(kNightKeysTile, 100, 500);
    ASSERT_TRUE(WaitUntil([&] { return Values() != starting; }, 8000)) << "the audition plays the pack's preset";
    ClickAt(kCloseButton, 100, 300);
    EXPECT_TRUE(WaitUntil([&] { return Values() == starting; }, 8000)) << "the starting sound is back";
    Snapshot("store-closed-over-the-starting-sound.png");
}

// The store forgets the pack it showed once it has closed: opened again it
// shows what its first opening showed (the hint in the pack's place, no
// preset comment, no tile marked), and the pack chosen again lists its
// presets as before.
TEST_F(StoreEditorTest, OpenedAgainTheStoreShowsWhatItsFirstOpeningShowed)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    const std::vector<float> starting = Values();
    ClickAt(kStoreButton, 100, 800);
    Snapshot("store-first-opening.png");
    const juce::Image first = StoreWindow();
    ClickAt(kVelvetStringsTile, 100, 500);
    ASSERT_TRUE(WaitUntil([&] { return Values() != starting; }, 8000)) << "the audition plays the pack's preset";
    PumpMessages(500);
    Snapshot("store-velvet-strings.png");
    const juce::Image chosen = StoreWindow();
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return !StoreShows(); }));
    ASSERT_TRUE(WaitUntil([&] { return Values() == starting; }, 8000)) << "the starting sound is back";

    ClickAt(kStoreButton, 100, 800);
    Snapshot("store-reopened.png");
    // The preset list's header shows the name order the pack's list sorts by
    // from the first pack on: it is left out.
    const auto withoutHeader = [](juce::Image image) {
        image.duplicateIfShared();
        juce::Graphics(image).fillRect(juce::Rectangle<int>{456, 194, 272, 22});
        return image;
    };
    const auto changed = Differing(withoutHeader(StoreWindow()), withoutHeader(first));
    EXPECT_TRUE(changed.isEmpty()) << "the store shows what it showed first, not at " << changed.toString();
    ClickAt(kVelvetStringsTile, 100, 500);
    ASSERT_TRUE(WaitUntil([&] { return Values() != starting; }, 8000)) << "the audition plays the pack's preset";
    PumpMessages(500);
    Snapshot("store-velvet-strings-again.png");
    const auto listed = Differing(StoreWindow(), chosen);
    EXPECT_TRUE(listed.isEmpty()) << "the pack's presets are listed again, not at " << listed.toString();
}

namespace
{

// The test catalogue (its newest pack's archive holds "../escaped.txt"),
// named by the preference the store reads its address from.
class RefusedPackEditorTest : public StoreEditorTest
{
protected:
    void PrepareDataHome() override
    {
        const fs::path settings = DataHomePath() / "Quarvin" / "Solvane X3" / "tmp";
        fs::create_directories(settings);
        const juce::URL catalogue(juce::File(SOLVANE_TEST_STORE_DIR));
        std::ofstream(settings / "plugin.pref.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n  <guiStr name=\"Pref_SoundStore_BaseUrl\" value=\""
            << catalogue.toString(false)
            << "\"/>\n  <gui name=\"StartTutoOnLaunch\" value=\"0.000000\"/>\n</rootnode>\n";
    }
};

} // namespace

TEST_F(RefusedPackEditorTest, APackWhoseArchiveLeavesItsFolderIsRefusedAndWritesNothing)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenWindow(600);
    ClickAt(kStoreButton, 100, 800);
    ClickAt(kFirstTile, 100, 1500);
    Snapshot("store-refused.png");
    const fs::path presets = DataHomePath() / "Quarvin" / "Solvane X3" / "preset";
    EXPECT_FALSE(fs::exists(presets / "Refused Pack.json"));
    EXPECT_FALSE(fs::exists(presets / "Solvane X3" / "Factory" / "Refused Pack"));
    for (const auto& entry : fs::recursive_directory_iterator(DataHomePath()))
        EXPECT_NE(entry.path().filename(), "escaped.txt") << entry.path();
}

namespace
{
class StoreClosingTest : public StoreEditorTest, public ::testing::WithParamInterface<const char*>
{
};
} // namespace

// Escape in the editor closes the store through its page, as its close button does.
TEST_P(StoreClosingTest, TheStoreWindowCloses)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenFocused();
    ClickAt(kStoreButton, 100, 800);
    ASSERT_TRUE(StoreShows());
    if (std::string(GetParam()) == "Escape")
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
    else
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kCloseButton.x),
                             juce::String(kCloseButton.y), "click", "1"}));
    for (int i = 0; i < 20 && StoreShows(); ++i)
        PumpMessages(100);
    EXPECT_FALSE(StoreShows());
    ClickAt(kStoreButton, 100, 800);
    EXPECT_TRUE(StoreShows()) << "the cart button opens it again";
}

INSTANTIATE_TEST_SUITE_P(Ways, StoreClosingTest, ::testing::Values("Escape", "CloseButton"));
