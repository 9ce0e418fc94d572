/*
 * Exercises the preference store through its whole path: values set in memory, written to an XML
 * file, read back and handed to parameters. The fixture gives each test a temporary folder of its
 * own and points the shared object at its resources subfolder, while the file lands in the sibling
 * tmp folder. Tests of the written form save and then read the raw text. Tests of tolerance write
 * XML by hand and load it, since saving would not produce such input. Loading only fills the
 * store; a separate walk over the descriptors decides which entries reach a parameter.
 */
#include "Params/ParameterDescriptors.h"
#include "Params/Preferences.h"
#include "SharedXmlFile.h"
#include "basictools/tests/CommaDecimalLocale.h"
#include "basictools/tests/KilledSaves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace Quarvin::WrapperLib;
namespace fs = std::filesystem;

namespace
{
class PreferencesFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's own name is part of the folder, so two tests of one run do not share a
        // preference file.
        mRoot = fs::temp_directory_path() /
                ("solvane-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short leaves its folder behind, and a stale file in it would be read
        // by the next load.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "resources");
        // The preference file is written here, and a file stream does not create missing folders,
        // so Write depends on this one.
        fs::create_directories(mRoot / "tmp");
        mPrefs.SetFolder((mRoot / "resources").string());
    }
    void TearDown() override { fs::remove_all(mRoot); }

    void Write(const std::string& text)
    {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so a
        // load on the next line sees the whole text. Opening it also discards the former content.
        std::ofstream(mPrefs.GetPath()) << text;
    }
    std::string Read() const
    {
        // A file that cannot be opened gives an empty string, not an error, so a test that
        // searches the text then fails on its search.
        std::ifstream file(mPrefs.GetPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path mRoot;
    Preferences mPrefs;
};
} // namespace

TEST_F(PreferencesFile, PathIsBesideTheGivenFolder)
{
    // Only the path text is worked out here, so the folder need not exist: the last part,
    // resources, is replaced by tmp and the file name is added.
    Preferences prefs;
    prefs.SetFolder("/x/y/resources");
    EXPECT_EQ(prefs.GetPath(), "/x/y/tmp/plugin.pref.xml");
}

TEST_F(PreferencesFile, SaveWritesInFixedOrderAndLoadsBack)
{
    mPrefs.SetParamValue("Volume", 0.5f);
    // b is set before a, yet the file must list a first: the order written does not follow the
    // order of the calls.
    mPrefs.SetFloatValue("b", 2.f);
    mPrefs.SetFloatValue("a", 1.f);
    mPrefs.SetStringValue("MidiController", "None");
    // The zero byte and the bytes above 127 would be lost or altered if the data were handled as
    // plain text.
    const uint8_t bytes[] = {0, 1, 2, 250, 251};
    mPrefs.SetParamData("Blob", bytes, sizeof(bytes));
    // A null pointer with length zero is a valid entry: it is written as an empty data attribute
    // and must come back as an entry, not vanish.
    mPrefs.SetParamData("Empty", nullptr, 0);
    ASSERT_TRUE(mPrefs.Save());

    const std::string text = Read();
    const auto pos = [&](const std::string& s) { return text.find(s); };
    EXPECT_NE(pos("value=\"0.500000\""), std::string::npos);
    EXPECT_LT(pos("name=\"Volume\""), pos("name=\"a\""));
    EXPECT_LT(pos("name=\"a\""), pos("name=\"b\""));
    EXPECT_LT(pos("name=\"b\""), pos("name=\"MidiController\""));
    EXPECT_LT(pos("name=\"MidiController\""), pos("name=\"Blob\""));
    EXPECT_NE(pos("data=\"\""), std::string::npos);

    Preferences loaded;
    loaded.SetFolder((mRoot / "resources").string());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.mParamValues, mPrefs.mParamValues);
    EXPECT_EQ(loaded.mFloatValues, mPrefs.mFloatValues);
    EXPECT_EQ(loaded.mStringValues, mPrefs.mStringValues);
    EXPECT_EQ(loaded.mParamData, mPrefs.mParamData);
}

// A host may run under a comma-decimal locale: the file keeps "0.5".
TEST_F(PreferencesFile, ASaveKilledMidwayLeavesTheOldOrTheNewFile)
{
    // Fifty entries give the file a body long enough to be visibly incomplete if a write stops
    // partway.
    for (int i = 0; i < 50; ++i)
        mPrefs.SetFloatValue("entry " + std::to_string(i), static_cast<float>(i));
    KilledSaves::ExpectWholeFileAfterKills(mPrefs.GetPath(), [this](int round) {
        // The value alternates between 0 and 1, so each save has different content from the one
        // before it.
        mPrefs.SetFloatValue("round", static_cast<float>(round % 2));
        mPrefs.Save();
    });
}

TEST_F(PreferencesFile, NumbersUnderACommaDecimalLocale)
{
    // The object stays alive to the end of the test, so both the writing and the parsing below run
    // after it was set up.
    CommaDecimalLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    mPrefs.SetParamValue("Volume", 0.5f);
    mPrefs.SetFloatValue("Zoom", 1.25f);
    ASSERT_TRUE(mPrefs.Save());
    const std::string text = Read();
    EXPECT_NE(text.find("value=\"0.500000\""), std::string::npos) << text;
    EXPECT_NE(text.find("value=\"1.250000\""), std::string::npos) << text;

    // Written by hand to cover forms that Save does not use, here an exponent: -1.5e1 is -15. The
    // fractions are exact in binary, so they can be compared with plain equality.
    Write("<?xml version=\"1.0\"?><rootnode><param name=\"p\" value=\"0.25\"/><gui name=\"g\" value=\"-1.5e1\"/>"
          "</rootnode>");
    ASSERT_TRUE(mPrefs.Load());
    // The count is one because a load replaces the store: the Volume entry set above is gone.
    ASSERT_EQ(mPrefs.mParamValues.size(), 1u);
    EXPECT_EQ(mPrefs.mParamValues[0].second, 0.25f);
    float g = 0.f;
    EXPECT_TRUE(mPrefs.GetFloatValue("g", g));
    EXPECT_EQ(g, -15.f);
}

TEST_F(PreferencesFile, LoadToleratesOddEntries)
{
    // Each entry is odd in its own way: a value that is no number, an unknown element with a
    // value, an unknown element with data, a name given twice, and data that is not valid base64.
    // None of them makes the load fail.
    Write("<?xml version=\"1.0\"?><rootnode>"
          "<gui name=\"g\" value=\"abc\"/>"
          "<other name=\"ignored\" value=\"1\"/>"
          "<other name=\"asData\" data=\"AAE=\"/>"
          "<param name=\"p\" value=\"0.25\"/><param name=\"p\" value=\"0.75\"/>"
          "<param name=\"bad\" data=\"AA=*\"/>"
          "</rootnode>");
    ASSERT_TRUE(mPrefs.Load());
    float g = -1.f;
    EXPECT_TRUE(mPrefs.GetFloatValue("g", g));
    EXPECT_EQ(g, 0.f);
    EXPECT_FALSE(mPrefs.GetFloatValue("ignored", g));
    // The two are asData, kept although its element is unknown, and bad, kept although its data is
    // malformed.
    ASSERT_EQ(mPrefs.mParamData.size(), 2u);
    EXPECT_EQ(mPrefs.mParamData[0].second, (std::vector<uint8_t>{0, 1}));
    ASSERT_EQ(mPrefs.mParamValues.size(), 2u);
    // With a duplicated name, setting changes the first entry only; the second keeps 0.75.
    mPrefs.SetParamValue("p", 1.f);
    EXPECT_EQ(mPrefs.mParamValues[0].second, 1.f);
    EXPECT_EQ(mPrefs.mParamValues[1].second, 0.75f);

    // A missing name, unlike a bad value, stops the load. The entry ahead of it stays.
    Write("<?xml version=\"1.0\"?><rootnode><param name=\"ok\" value=\"1\"/><param value=\"1\"/></rootnode>");
    EXPECT_FALSE(mPrefs.Load());
    EXPECT_EQ(mPrefs.mParamValues.size(), 1u); // read before the fault

    // A wrong root or unparsable text fails before an entry is read. The store still ends up
    // empty, so the entry left by the previous load is dropped even on failure.
    for (const char* text : {"<?xml version=\"1.0\"?><other><param name=\"p\" value=\"1\"/></other>", "<broken"})
    {
        Write(text);
        EXPECT_FALSE(mPrefs.Load());
        EXPECT_TRUE(mPrefs.mParamValues.empty());
    }
    fs::remove(mPrefs.GetPath());
    EXPECT_FALSE(mPrefs.Load());
}

// The stored float is cut toward zero, so -2.5 gives -2 and not -3. Values an int32_t cannot hold
// go to the nearest limit and NaN becomes 0, because a plain cast of such a float is undefined in
// C++.
TEST_F(PreferencesFile, IntValuesTruncateAndClampTheStoredFloat)
{
    const struct
    {
        float stored;
        int32_t expected;
    } cases[] = {{3.7f, 3},
                 {-2.5f, -2},
                 {1e20f, std::numeric_limits<int32_t>::max()},
                 {-std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min()},
                 {std::nanf(""), 0}};
    for (const auto& c : cases)
    {
        mPrefs.SetFloatValue("Columns", c.stored);
        // The 7 is none of the expected results, so a getter that reports success without writing
        // is caught.
        int32_t value = 7;
        ASSERT_TRUE(mPrefs.GetIntValue("Columns", value));
        EXPECT_EQ(value, c.expected) << c.stored;
    }
    int32_t untouched = 7;
    EXPECT_FALSE(mPrefs.GetIntValue("Rows", untouched));
    EXPECT_EQ(untouched, 7);
}

TEST_F(PreferencesFile, StoredValuesApplyOnlyToKnownPrefFileParameters)
{
    InstrumentParamDesc table;
    ParamDescriptor kept;
    kept.mName = "Zoom";
    kept.mFlags = kSavedInPrefFile;
    ParamDescriptor notFlagged;
    // This descriptor has no flags, so the value stored under its name must not be applied.
    notFlagged.mName = "Volume";
    ParamDescriptor data;
    data.mName = "Folder";
    data.mFlags = kSavedInPrefFile;
    table.Reserve(1, 2);
    table.AddVstParamDescriptor(notFlagged);
    table.AddInternalParamDescriptor(kept);
    table.AddInternalParamDescriptor(data);

    // Read before the parameters exist ...
    mPrefs.SetParamValue("Zoom", 0.75f);
    mPrefs.SetParamValue("Volume", 0.1f);
    mPrefs.SetParamValue("Gone", 0.2f);
    mPrefs.SetParamData("Folder", "ab", 2);
    // ... applied once they do.
    // The controller applies them through PerformEdit, which may store values
    // again while the walk runs.
    std::vector<std::pair<uint32_t, ParamValue>> applied;
    // The callback adds entries to both stores while they are being walked. Growing a vector can
    // move its elements, so the walk must not hold iterators or references into it across a call.
    mPrefs.ForEachStoredValue(table, [&](uint32_t id, const ParamValue& v) {
        applied.emplace_back(id, v);
        for (int i = 0; i < 64; ++i)
            mPrefs.SetParamValue("Added" + std::to_string(i), 1.f);
        mPrefs.SetParamData("AddedData", "x", 1);
    });
    // Gone and the added names match no descriptor and Volume lacks the flag, which leaves two.
    // The plain value comes before the data, with ids counted up from 0x80000000 for internal
    // parameters.
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, 0x80000000u);
    EXPECT_EQ(applied[0].second, 0.75f);
    EXPECT_EQ(applied[1].first, 0x80000001u);
    EXPECT_EQ(applied[1].second, ParamValue("ab", 2));
}

// Instances of one process read the same file: it is parsed once, and what
// one instance saves the next load sees, even a rewrite of the same length
// within the file clock's granularity.
TEST_F(PreferencesFile, InstancesShareOneParseAndSeeEachOthersSaves)
{
    mPrefs.SetFloatValue("Zoom", 0.25f);
    ASSERT_TRUE(mPrefs.Save());
    // The counter covers the whole process, so only its growth from here on says something about
    // the two loads.
    const size_t parsesBefore = xml_tools::SharedXmlFileParses();
    Preferences first, second;
    first.SetFolder((mRoot / "resources").string());
    second.SetFolder((mRoot / "resources").string());
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    EXPECT_EQ(xml_tools::SharedXmlFileParses(), parsesBefore + 1);
    float zoom = 0.f;
    ASSERT_TRUE(second.GetFloatValue("Zoom", zoom));
    EXPECT_FLOAT_EQ(zoom, 0.25f);

    // 0.25 and 0.75 are both written with six decimals, so the file keeps its size and the size
    // alone cannot reveal the change.
    second.SetFloatValue("Zoom", 0.75f);
    ASSERT_TRUE(second.Save());
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(first.GetFloatValue("Zoom", zoom));
    EXPECT_FLOAT_EQ(zoom, 0.75f);
}
