// Velocity profile files: what a file read gives (clamping, missing
// coordinates, numbers that are no numbers), the written text, listing the
// folders, the names a save accepts and the factory profiles.
#include "UICurves/Velocity/VelocityProfiles.h"

#include "CurvesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
namespace VP = Quarvin::JuceQuarvinLib::VelocityProfiles;

// Holds one test's files: the folder is made on construction and removed with its contents on
// destruction, so a test that ends early on an ASSERT still cleans up.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device seed;
        // The random number keeps test processes that run at the same time out of each other's
        // folder.
        path = fs::temp_directory_path() / ("velprofiles-" + std::to_string(seed()));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        // The error_code overload does not throw on a file system error, which a destructor must
        // not do; a failed removal is ignored.
        std::error_code error;
        fs::remove_all(path, error);
    }
    std::string Write(const std::string& relative, const std::string& text) const
    {
        const fs::path file = path / relative;
        // An ofstream does not create folders, so a relative path such as "Factory/Linear.vel"
        // needs its parent made first.
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the path goes back to the caller.
        std::ofstream(file) << text;
        return file.string();
    }
    fs::path path;
};

std::string Points(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" + body + "</rootnode>\n";
}

// One file text and what reading it must give. The points are compared only when the status is
// Loaded, and a null errorPart means that the message is not checked.
struct ReadCase
{
    const char* label;
    std::string text;
    std::size_t maxPoints;
    VP::LoadStatus status;
    std::vector<VP::Point> points;
    const char* errorPart;
};

class ReadProfile : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadProfile, GivesClampedPointsOrSaysWhy)
{
    const ReadCase& c = GetParam();
    TempFolder folder;
    const auto result = VP::Read(folder.Write("a.vel", c.text), c.maxPoints);
    EXPECT_EQ(result.status, c.status) << result.error;
    if (c.status == VP::LoadStatus::Loaded)
    {
        // ASSERT rather than EXPECT, because the loop below indexes both lists with the same i.
        ASSERT_EQ(result.points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i)
        {
            EXPECT_FLOAT_EQ(result.points[i].x, c.points[i].x) << i;
            EXPECT_FLOAT_EQ(result.points[i].y, c.points[i].y) << i;
        }
    }
    else
    {
        // Points read before the failure must not leak out: in SecondPointWithoutY the first point
        // is good, and the list still has to be empty.
        EXPECT_TRUE(result.points.empty());
    }
    if (c.errorPart)
    {
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
}

// Takes text instead of numbers so that a case can spell what no float literal gives, such as
// "nan", "1e60" or "  0.5xyz".
const auto P = [](const char* x, const char* y) {
    return std::string("<velocity-curve-point x=\"") + x + "\" y=\"" + y + "\"/>";
};

// Both coordinates are held to 0..1: in Clamped 1.5 becomes 1, -2 becomes 0, nan becomes 0 and inf
// becomes 1. A finite number too big for a float, 1e60, is refused instead of clamped.
// TooManyPoints has three points against a limit of 2 and fails as a whole rather than being cut
// short.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadProfile,
    ::testing::Values(
        ReadCase{"Plain", Points(P("0.000000", "0.000000") + P("0.250000", "0.500000") + P("1", "1")), 8,
                 VP::LoadStatus::Loaded, {{0, 0}, {0.25f, 0.5f}, {1, 1}}, nullptr},
        ReadCase{"Clamped", Points(P("1.5", "-2") + P("nan", "inf")), 8, VP::LoadStatus::Loaded, {{1, 0}, {0, 1}},
                 nullptr},
        ReadCase{"BlanksBeforeAndTextAfter", Points(P("  0.5xyz", "+0.25 ")), 8, VP::LoadStatus::Loaded,
                 {{0.5f, 0.25f}}, nullptr},
        ReadCase{"FileOrderKeptUnsorted", Points(P("0.8", "0") + P("0.2", "1")), 8, VP::LoadStatus::Loaded,
                 {{0.8f, 0}, {0.2f, 1}}, nullptr},
        ReadCase{"OtherElementsIgnored", Points("<other x=\"3\"/>" + P("0", "1")), 8, VP::LoadStatus::Loaded,
                 {{0, 1}}, nullptr},
        ReadCase{"NoPointsIsValid", Points(""), 8, VP::LoadStatus::Loaded, {}, nullptr},
        ReadCase{"SecondPointWithoutY",
                 Points(P("0", "0") + "<velocity-curve-point x=\"0.5\"/>"), 8, VP::LoadStatus::MissingCoordinate, {},
                 nullptr},
        ReadCase{"NotANumber", Points(P("zero", "0")), 8, VP::LoadStatus::Failed, {}, "is not a number"},
        ReadCase{"BeyondFloat", Points(P("0", "1e60")), 8, VP::LoadStatus::Failed, {}, "out of the float range"},
        ReadCase{"TooManyPoints", Points(P("0", "0") + P("0.5", "0.5") + P("1", "1")), 2, VP::LoadStatus::Failed, {},
                 "Velocity curve editor - Trying to load too many points"},
        ReadCase{"NoRootnode", "<?xml version=\"1.0\"?>\n<other/>\n", 8, VP::LoadStatus::Failed, {}, "rootnode"},
        ReadCase{"Empty", "", 8, VP::LoadStatus::Failed, {}, nullptr},
        ReadCase{"Malformed", "<rootnode><velocity-curve-point x=\"0\"", 8, VP::LoadStatus::Failed, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VelocityProfileFile, WritesSixDigitsWhateverTheLocaleAndReadsItBack)
{
    // A decimal comma must not reach the file.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first is not installed. With neither, the test still
    // runs under the old locale, and a failure message says so.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    TempFolder folder;
    // The User folder does not exist yet, so Write has to create it.
    const std::string path = (folder.path / "User" / "Mine.vel").string();
    std::string error;
    const std::vector<VP::Point> points = {{0.0f, 0.0f}, {0.25f, 0.6f}, {1.0f, 1.0f}};
    ASSERT_TRUE(VP::Write(path, points, error)) << error;
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The raw text is checked before the read back, since a writer and a reader that agreed on a
    // decimal comma would pass a round trip.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<velocity-curve-point x=\"0.250000\" y=\"0.600000\"/>"), std::string::npos)
        << text.str() << (comma ? "" : " (no comma locale installed)");
    const auto read = VP::Read(path, 8);
    ASSERT_EQ(read.status, VP::LoadStatus::Loaded);
    ASSERT_EQ(read.points.size(), 3u);
    EXPECT_FLOAT_EQ(read.points[1].x, 0.25f);
    EXPECT_FLOAT_EQ(read.points[1].y, 0.6f);
}

TEST(VelocityProfileFile, WriteFailsWhereNoFolderCanBeMade)
{
    TempFolder folder;
    // A regular file takes the name that the path needs as a folder, so creating the folder fails
    // whatever rights the test runs with.
    const std::string blocker = folder.Write("blocker", "a file where the folder should be");
    std::string error;
    EXPECT_FALSE(VP::Write(blocker + "/User/a.vel", {{0, 0}}, error));
    EXPECT_FALSE(error.empty());
}

TEST(VelocityProfileFolders, ListsRegularVelFilesFactoryFirst)
{
    TempFolder folder;
    const std::string factory = (folder.path / "Factory").string();
    const std::string user = (folder.path / "User").string();
    folder.Write("Factory/Linear.vel", Points(""));
    folder.Write("Factory/readme.txt", "");
    folder.Write("Factory/Upper.VEL", Points(""));
    fs::create_directories(folder.path / "Factory" / "Folder.vel");
    folder.Write("User/Mine.vel", Points(""));
    // A file named just ".vel" is listed, with an empty name, while Upper.VEL, readme.txt and the
    // folder Folder.vel are not; that leaves three entries.
    folder.Write("User/.vel", Points(""));

    auto entries = VP::List(factory, user);
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& e : entries)
        seen.emplace_back(e.name, e.isUser);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("Linear"), false));
    // Folder iteration has no fixed order, so the two user entries are sorted. The first entry
    // stays out of the sort because its place, factory before user, is part of what is tested.
    std::sort(seen.begin() + 1, seen.end());
    EXPECT_EQ(seen[1], std::make_pair(std::string(), true));
    EXPECT_EQ(seen[2], std::make_pair(std::string("Mine"), true));

    // Without the factory folder, nothing: a broken install shows no user list either.
    fs::remove_all(folder.path / "Factory");
    EXPECT_TRUE(VP::List(factory, user).empty());
}

struct NameCase
{
    std::string name;
    bool valid;
};

class ProfileName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ProfileName, StaysInsideTheUserFolder)
{
    EXPECT_EQ(VP::IsValidName(GetParam().name), GetParam().valid) << "\"" << GetParam().name << "\"";
}

// Refused are the empty and the blank name, both dot names, either kind of slash and a control
// character; inner blanks, digits and a hyphen pass.
INSTANTIATE_TEST_SUITE_P(Names, ProfileName,
                         ::testing::Values(NameCase{"Soft", true}, NameCase{"My curve 2", true},
                                           NameCase{"S-curve", true}, NameCase{"", false}, NameCase{"   ", false},
                                           NameCase{".", false}, NameCase{"..", false}, NameCase{"a/b", false},
                                           NameCase{"../up", false}, NameCase{"a\\b", false},
                                           NameCase{std::string("tab\there"), false}));

TEST(FactoryProfiles, TheFourShippedCurvesSpanTheWholeRange)
{
    JuceTestSupport::UseRepoResources();
    const std::string factory = VP::FactoryFolder();
    std::vector<std::string> names;
    // A user folder that does not exist still leaves the factory entries listed, unlike a missing
    // factory folder.
    for (const auto& e : VP::List(factory, "/nonexistent"))
        names.push_back(e.name);
    // Sorted by character code, which puts "S-curve" before "Soft" because '-' comes before 'o'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hard", "Linear", "S-curve", "Soft"}));
    for (const auto& name : names)
    {
        const auto curve = VP::Read(VP::FindProfileFile(factory, name), 8);
        ASSERT_EQ(curve.status, VP::LoadStatus::Loaded) << name;
        // Guards front() and back() below, which need a point to exist.
        ASSERT_GE(curve.points.size(), 2u) << name;
        EXPECT_EQ(curve.points.front().x, 0.0f) << name;
        EXPECT_EQ(curve.points.back().x, 1.0f) << name;
        EXPECT_EQ(curve.points.back().y, 1.0f) << name;
        // Strictly rising x: two points at the same x would fail here.
        for (std::size_t i = 1; i < curve.points.size(); ++i)
            EXPECT_GT(curve.points[i].x, curve.points[i - 1].x) << name << " " << i;
    }
}

}  // namespace
