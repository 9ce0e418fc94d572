/*
 * Exercises the samples manager, which turns a chosen file into a stored reference (indexer, node,
 * relative path), resolves a reference to a full path with a status code, and hands that path to
 * the engine through a second parameter. Tests call the manager directly or change a parameter
 * through mHost, then read the outcome from the host's bytes and edits and from what mListener
 * heard. In the usual setup node 0 is the factory folder and node 1 the user folder. Parameters,
 * files and folders that a manager is to find at creation must be in place before it is created.
 */
#include "SamplesTestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

using namespace SamplesTest;

namespace
{
std::string Terminated(const std::string& text)
{
    // The count constructor is needed: a "\0" literal would convert to an empty string and add
    // nothing. Host bytes are compared with their zeros, so a test must pick the right form.
    return text + std::string(1, '\0');
}

// ---------------------------------------------------------------------------
// References: file path -> reference -> full path, across the folders.

struct RoundTripCase
{
    // Ends the generated test name, so it must be unique in its suite and made of letters and
    // digits.
    const char* mName;
    const char* mFile;        // relative to the scratch root
    int32_t mNode;            // expected node index (-1: absolute)
    const char* mRelative;    // expected stored path (relative to the node), "" = the full path
};

class ReferenceRoundTrip : public SamplesFixture, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ReferenceRoundTrip, StoresAPortableReferenceAndResolvesItBack)
{
    CreateWithUserFolder();
    const RoundTripCase& c = GetParam();
    const std::string file = mRootName + "/" + c.mFile;
    WriteFile(file, "x");

    // A file outside the samples folders is stored as chosen but never played.
    const bool outside = c.mNode == -1;
    const int32_t expected = outside ? Quarvin::JuceQuarvinLib::ISamplesManager::kOutsideSamplesFolders : 0;
    // The return value is the status, and the same one is expected again when the stored reference
    // is resolved below. An outside file is therefore reported twice, though its reference is
    // kept.
    EXPECT_EQ(mManager->SetSampleFromPath(file, kSampleParam, true), expected);
    const AudioSample stored = mManager->GetAudioSample(kSampleParam);
    EXPECT_EQ(stored.mIndexerId, 0);
    EXPECT_EQ(stored.mNodeIndex, c.mNode);
    // The stored path starts after the node's folder: user/Samples/Solvane/User/Drums/snare.wav
    // under node 1 becomes User/Drums/snare.wav. With node -1 there is no folder to cut off and
    // the full path stays.
    EXPECT_EQ(stored.GetPath(), std::string(c.mRelative).empty() ? file : c.mRelative);
    // Finding no byte other than zero accepts both an empty value and one filled with zeros.
    if (outside)
        EXPECT_EQ(mHost.Bytes(kPathParam).find_first_not_of('\0'), std::string::npos) << "the engine gets no path";
    else
        EXPECT_EQ(mHost.Bytes(kPathParam), Terminated(file));

    std::string resolved;
    EXPECT_EQ(mManager->ResolveSamplePath(stored, resolved), expected);
    // Both sides are made canonical so that a link somewhere in the scratch path cannot make equal
    // files look different.
    if (!outside)
        EXPECT_EQ(fs::weakly_canonical(resolved), fs::weakly_canonical(file));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReferenceRoundTrip,
    ::testing::Values(RoundTripCase{"Factory", "res/Samples/Solvane/Factory/kick.wav", 0, "Factory/kick.wav"},
                      RoundTripCase{"FactoryRoot", "res/Samples/Solvane/top.wav", 0, "top.wav"},
                      RoundTripCase{"User", "user/Samples/Solvane/User/Drums/snare.wav", 1, "User/Drums/snare.wav"},
                      RoundTripCase{"Outside", "elsewhere/loop.wav", -1, ""},
                      // A folder whose name only begins like the factory folder is not inside it.
                      RoundTripCase{"SiblingWithSamePrefix", "res/Samples/SolvaneExtra/x.wav", -1, ""}),
    [](const auto& info) { return std::string(info.param.mName); });

// ---------------------------------------------------------------------------
// Status codes of ResolveSamplePath.

struct StatusCase
{
    const char* mName;
    // A leading ROOT is replaced by the scratch folder, whose name is known only at run time.
    // Other paths are relative to the node.
    const char* mPath;
    int32_t mIndexer;
    int32_t mNode;
    int32_t mStatus;
};

class SampleStatus : public SamplesFixture, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(SampleStatus, ReportsWhyASampleCannotBeUsed)
{
    CreateWithUserFolder();
    WriteFile(fs::path(mFactory) / "Factory/notes.txt", "text");
    WriteFile(fs::path(mFactory) / "Factory/LOUD.WAV", "caps");
    // Really written, so the 6 expected for ../beside.wav comes from leaving the folder and not
    // from an absent file.
    WriteFile(fs::path(mFactory) / "../beside.wav", "outside the folder");
    WriteFile(mRoot / "elsewhere/private.wav", "outside every folder");
    WriteFile(mRoot / "elsewhere/wave.txt", "a wave under another name");
    // create_symlink does not make parent folders, so User has to exist first.
    fs::create_directories(fs::path(mUser) / "User");
    // Through this link User/linked/private.wav reads as a path inside the user folder while the
    // file lies outside, which only resolving the link reveals.
    fs::create_symlink(mRoot / "elsewhere", fs::path(mUser) / "User/linked");
    const StatusCase& c = GetParam();
    std::string path = c.mPath;
    if (path.rfind("ROOT", 0) == 0)
        path = mRootName + path.substr(4);
    std::string resolved;
    EXPECT_EQ(mManager->ResolveSamplePath(AudioSample(path, c.mIndexer, c.mNode), resolved), c.mStatus);
}

// Some codes depend on the order of checks. wave.txt is outside every folder and has a refused
// extension, and the answer is 7, so the extension is judged first. User/mine.wav is found
// although node 0 is the factory folder, because the user folder is searched as well. A missing
// file gives 6 when relative but 3 when absolute.
INSTANTIATE_TEST_SUITE_P(
    Codes, SampleStatus,
    ::testing::Values(StatusCase{"Found", "Factory/sine.wav", 0, 0, 0},
                      StatusCase{"CapitalExtensionOfTheFile", "Factory/LOUD.WAV", 0, 0, 0},
                      StatusCase{"FoundInTheUserFolderInstead", "User/mine.wav", 0, 0, 0},
                      StatusCase{"NoIndexer", "Factory/sine.wav", 5, 0, 2},
                      StatusCase{"NodeOutOfRange", "Factory/sine.wav", 0, 9, 3},
                      StatusCase{"NodeBeyondTheTable", "Factory/sine.wav", 0, 400, 3},
                      StatusCase{"MissingFile", "Factory/none.wav", 0, 0, 6},
                      StatusCase{"RefusedExtension", "Factory/notes.txt", 0, 0, 7},
                      StatusCase{"NoSample", "", -1, -1, 9},
                      StatusCase{"LeavesItsFolder", "../beside.wav", 0, 0, 6},
                      StatusCase{"LeavesThroughItsSubfolder", "Factory/../../beside.wav", 0, 0, 6},
                      StatusCase{"AbsoluteExisting", "ROOT/res/Samples/Solvane/Factory/sine.wav", 0, -1, 0},
                      StatusCase{"AbsoluteMissing", "ROOT/gone.wav", 0, -1, 3},
                      StatusCase{"AbsoluteInTheUserFolder", "ROOT/user/Samples/Solvane/User/mine.wav", 0, -1, 0},
                      StatusCase{"AbsoluteOutsideEveryFolder", "ROOT/elsewhere/private.wav", 0, -1, 11},
                      StatusCase{"AbsoluteWithARefusedExtension", "ROOT/elsewhere/wave.txt", 0, -1, 7},
                      StatusCase{"ThroughALinkOutOfTheUserFolder", "User/linked/private.wav", 0, 0, 11}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(SamplesFixture, RootFolderMissingOrAFileIsReported)
{
    CreateWithUserFolder();
    int32_t node = -1;
    // Adding a folder does not look at the disk: a missing one is accepted here and reported, as
    // 4, only when a sample under it is resolved.
    ASSERT_TRUE(mManager->AddPathToIndexer(0, mRootName + "/nowhere", node, -1));
    std::string resolved;
    EXPECT_EQ(mManager->ResolveSamplePath(AudioSample("a.wav", 0, node), resolved), 4);
    WriteFile(mRoot / "plain", "file");
    // The same node now names something that exists but is no folder, which has its own code, 5.
    ASSERT_TRUE(mManager->SetIndexerNode(0, node, mRootName + "/plain", -1));
    EXPECT_EQ(mManager->ResolveSamplePath(AudioSample("a.wav", 0, node), resolved), 5);
}

// ---------------------------------------------------------------------------
// Indexer node operations.

TEST_F(SamplesFixture, IndexerNodesAreReusedAndLimitedToSixteen)
{
    // The stored capacity is twice the limit tested here, so stopping at sixteen is the manager's
    // rule and not the stored size.
    mHost.Add(kIndexerParam, "Sample Folders", W::FilePathIndexer(-1, -1, 32).Serialize());
    mManager = Create();
    int32_t first = -1;
    int32_t again = -1;
    ASSERT_TRUE(mManager->AddPathToIndexer(0, "/a/b", first, -1));
    // Paths are normalised before they are compared: the dot is dropped and x is cancelled by the
    // two dots after it, which leaves /a/b.
    ASSERT_TRUE(mManager->AddPathToIndexer(0, "/a/./x/../b", again, -1));
    EXPECT_EQ(first, again) << "the same folder with the same parent is one node";
    int32_t other = -1;
    // A node is identified by its path together with its link, the last argument; -1 means no
    // parent node.
    ASSERT_TRUE(mManager->AddPathToIndexer(0, "/a/b", other, 3));
    EXPECT_NE(other, first) << "another parent node makes another node";

    std::string path;
    EXPECT_EQ(mManager->ReconstructNodePath(*mManager->GetIndexers()[0], other, path), 8)
        << "a linked node of an indexer without parent";
    int32_t last = -1;
    ASSERT_TRUE(mManager->AddPathToIndexer(0, "/a/d", last, -1));

    // Freeing a node keeps the others valid, whatever their index.
    ASSERT_TRUE(mManager->SetIndexerNode(0, first, "", -1));
    EXPECT_EQ(mManager->ReconstructNodePath(*mManager->GetIndexers()[0], last, path), 0);
    EXPECT_EQ(path, "/a/d");
    // A freed slot answers 3, like an index outside the table, so an old reference to it cannot
    // resolve to another folder by accident.
    EXPECT_EQ(mManager->ReconstructNodePath(*mManager->GetIndexers()[0], first, path), 3);
    int32_t reused = -1;
    // New folders fill a freed slot first. The other nodes never move, because stored references
    // name their node by index.
    ASSERT_TRUE(mManager->AddPathToIndexer(0, "/c", reused, -1));
    EXPECT_EQ(reused, first);

    int32_t node = -1;
    // Runs on the node count, as some slots are already taken. A refused add ends the test through
    // the assertion, so a full table cannot keep the loop going.
    for (int i = 0; mManager->GetIndexers()[0]->mCount < 16; ++i)
        ASSERT_TRUE(mManager->AddPathToIndexer(0, "/f" + std::to_string(i), node, -1));
    EXPECT_FALSE(mManager->AddPathToIndexer(0, "/seventeenth", node, -1));
    // The variable still held the index of the last folder added; a refused add must overwrite it,
    // or a caller could go on with the wrong node.
    EXPECT_EQ(node, -1);
    EXPECT_FALSE(mManager->AddPathToIndexer(7, "/x", node, -1)) << "no indexer 7";
}

TEST_F(SamplesFixture, StoredIndexerReadsBackExactly)
{
    // Id, parent and capacity have different values, so fields swapped in the stored form would
    // show below.
    W::FilePathIndexer indexer(3, 1, 16);
    for (int i = 0; i < 16; ++i)
    {
        const std::string name = "/folder/" + std::to_string(i);
        // Copies no terminating zero: the string comparison below relies on the name buffer
        // starting out filled with zeros.
        std::memcpy(indexer.mNodes[size_t(i)].mName, name.data(), name.size());
        // Gives -1, 0, 1, -1 and so on, so links of both signs go through the stored form.
        indexer.mNodes[size_t(i)].mLink = i % 3 - 1;
    }
    // Set by hand, because the nodes were written directly and nothing has counted them.
    indexer.mCount = 16;
    const std::string bytes = indexer.Serialize();
    const W::FilePathIndexer back(bytes.data(), bytes.size());
    EXPECT_EQ(back.mCount, 16);
    EXPECT_EQ(back.mId, 3);
    EXPECT_EQ(back.mParentId, 1);
    EXPECT_EQ(back.mCapacity, 16);
    ASSERT_EQ(back.mNodes.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_STREQ(back.mNodes[i].mName, indexer.mNodes[i].mName);
        EXPECT_EQ(back.mNodes[i].mLink, indexer.mNodes[i].mLink);
    }
    // The first pair of dots cancels a; the second has nothing left to cancel and stays, as a
    // relative path may climb above its start.
    EXPECT_EQ(W::NormalizePath("a/../.."), "..");
    EXPECT_EQ(W::NormalizePath("/a/b/../c/./d"), "/a/c/d");
}

// ---------------------------------------------------------------------------
// Creation.

struct CreationCase
{
    const char* mName;
    const char* mXml;
    int32_t mInstrument;
    // A part of the message only; the test searches for it instead of comparing the whole text.
    const char* mError;
};

class SamplesManagerCreation : public SamplesFixture, public ::testing::WithParamInterface<CreationCase>
{
};

TEST_P(SamplesManagerCreation, RefusesBadNodesAndInstruments)
{
    const CreationCase& c = GetParam();
    try
    {
        Create(c.mXml, c.mInstrument);
        FAIL() << "created";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(c.mError), std::string::npos) << e.what();
    }
    // Creation can fail after parameters were already looked up. A listener left behind would
    // point at a manager that was never finished, and the next change of the parameter would call
    // it.
    EXPECT_EQ(mHost.mParams.at(kSampleParam)->GetListenerCount(), 0u) << "nothing stays registered";
}

// Four cases spoil the node and keep instrument 6. The last takes the shared kManagerXml and
// changes the instrument to 1, so there the refusal is about the instrument.
INSTANTIATE_TEST_SUITE_P(
    Errors, SamplesManagerCreation,
    ::testing::Values(
        CreationCase{"NoIndexer",
                     "<samplesmanager><sample param=\"Layer Sample\" processor_param=\"Layer Sample Path\"/>"
                     "</samplesmanager>",
                     6, "[SAMPLE MGR] Indexer count insufficient"},
        CreationCase{"UnknownTag", "<samplesmanager><index param=\"Sample Folders\"/></samplesmanager>", 6,
                     "[SAMPLES MANAGER] unknown tag name index"},
        CreationCase{"UnknownParameter", "<samplesmanager><indexer param=\"Nope\"/></samplesmanager>", 6,
                     "[SAMPLES MANAGER] unknown parameter Nope"},
        CreationCase{"SampleWithoutPath", "<samplesmanager><sample param=\"Layer Sample\"/></samplesmanager>", 6,
                     "missing param id for sample and/or processor path"},
        CreationCase{"InstrumentWithoutSamples", kManagerXml, 1, "UsesSamples"}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(SamplesFixture, ReadsItsSettingsFromTheNode)
{
    mManager = Create();
    EXPECT_EQ(mManager->GetSampleExtensions(), (std::vector<std::string>{".wav", ".flac"}));
    EXPECT_EQ(mManager->GetFactorySamplesFolder(), mFactory);
    const W::SampleExportHelper settings = mManager->GetExportSettings();
    EXPECT_EQ(settings.mSampleParams, (std::vector<std::string>{"Layer Sample"}));
    EXPECT_EQ(settings.mProcessorParams, (std::vector<std::string>{"Layer Sample Path"}));
    EXPECT_EQ(settings.mIgnoredExportExtensions, (std::vector<std::string>{".aif"}));
    EXPECT_EQ(settings.mExportSubfolders, (std::vector<std::string>{"Layer"}));
    EXPECT_TRUE(settings.mFullInAppExport);
    // An empty entry between two separators is kept, but the separator at the end adds none: three
    // entries, not four.
    EXPECT_EQ(W::SplitSampleList("a;;b;"), (std::vector<std::string>{"a", "", "b"}));
}

// The node's children go through the builder's expansion; the three values
// of a sample take the constants of the loop or alias around it, the indexer's
// parameter is used as written.
struct SamplesManagerExpansionCase
{
    const char* mName;
    const char* mChildren;
    std::vector<std::string> mIndexers;
    // Samples, paths and subfolders run in parallel: entry i of each comes from the same sample
    // element. A sample without a subfolder adds an empty string, which keeps the lists equally
    // long.
    std::vector<std::string> mSamples;
    std::vector<std::string> mPaths;
    std::vector<std::string> mSubfolders;
};

class SamplesNodeExpansion : public ::testing::TestWithParam<SamplesManagerExpansionCase>
{
};

TEST_P(SamplesNodeExpansion, ChildrenAreExpandedAndSampleValuesTakeTheConstants)
{
    const SamplesManagerExpansionCase& c = GetParam();
    std::string xml = std::string("<samplesmanager>") + c.mChildren + "</samplesmanager>";
    rapidxml::xml_document<> document;
    // rapidxml parses in place: it writes into the string, and the nodes point into it. The text
    // must be modifiable and outlive the document.
    document.parse<0>(xml.data());
    const W::SampleExportHelper settings =
        W::SampleExportHelper::GetSampleExportHelperFromXML(document.first_node(), W::kOwnInstrumentId);
    EXPECT_EQ(settings.mIndexerParams, c.mIndexers);
    EXPECT_EQ(settings.mSampleParams, c.mSamples);
    EXPECT_EQ(settings.mProcessorParams, c.mPaths);
    EXPECT_EQ(settings.mExportSubfolders, c.mSubfolders);
}

// With L standing for Layer, "L Sample" becomes "Layer Sample" while the indexer's "L Folders"
// stays as written. The loop's upper bound is included, so 1 to 2 gives two samples. The last case
// has no indexer and still reads without error: the check that refuses this belongs to creating
// the manager, not to reading the node.
INSTANTIATE_TEST_SUITE_P(
    Nodes, SamplesNodeExpansion,
    ::testing::Values(
        SamplesManagerExpansionCase{"With",
                      R"(<with src="L" string="Layer"><indexer param="L Folders"/>)"
                      R"(<sample param="L Sample" processor_param="L Sample Path" export-subfolder="L"/></with>)",
                      {"L Folders"}, {"Layer Sample"}, {"Layer Sample Path"}, {"Layer"}},
        SamplesManagerExpansionCase{"For",
                      R"(<indexer param="Sample Folders"/><for src="N" from="1" to="2">)"
                      R"(<sample param="Osc N" processor_param="Osc N Path"/></for>)",
                      {"Sample Folders"}, {"Osc 1", "Osc 2"}, {"Osc 1 Path", "Osc 2 Path"}, {"", ""}},
        SamplesManagerExpansionCase{"If",
                      R"(<indexer param="Sample Folders"/><if constant="0"><sample param="A" processor_param="B"/></if>)"
                      R"(<if constant="1"><sample param="C" processor_param="D" export-subfolder="E"/></if>)",
                      {"Sample Folders"}, {"C"}, {"D"}, {"E"}},
        SamplesManagerExpansionCase{"ConstantsEndWithTheirNode",
                      R"(<with src="L" string="Layer"><sample param="L" processor_param="L Path"/></with>)"
                      R"(<sample param="L" processor_param="L Path"/>)",
                      {}, {"Layer", "L"}, {"Layer Path", "L Path"}, {"", ""}}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(SamplesFixture, ASampleInsideAnAliasIsListenedToUnderItsExpandedName)
{
    mManager = Create(R"(<samplesmanager><indexer param="Sample Folders"/><with src="LAYER" string="Layer">)"
                      R"(<sample param="LAYER Sample" processor_param="LAYER Sample Path"/></with></samplesmanager>)");
    EXPECT_EQ(mManager->GetSampleParameters(), (std::vector<uint32_t>{kSampleParam}));
    // One listener on the reference and one on the engine path, since a change may arrive through
    // either. Had LAYER not been expanded, neither parameter would have been found under its name.
    EXPECT_EQ(mHost.mParams.at(kSampleParam)->GetListenerCount(), 1u);
    EXPECT_EQ(mHost.mParams.at(kPathParam)->GetListenerCount(), 1u);
}

TEST(SamplesNodeExpansionErrors, AnArrayOrAnUnknownElementInsideALoopIsRefused)
{
    // The first case puts an unknown tag inside a loop, so the check must also cover children that
    // appear by expansion, not just direct ones.
    for (const char* children : {R"(<for src="N" from="1" to="1"><samples/></for>)",
                                 R"(<array><a v="1"/></array>)"})
    {
        // Built anew for each case, as parsing alters the buffer.
        std::string xml = std::string("<samplesmanager>") + children + "</samplesmanager>";
        rapidxml::xml_document<> document;
        document.parse<0>(xml.data());
        EXPECT_THROW(W::SampleExportHelper::GetSampleExportHelperFromXML(document.first_node(), W::kOwnInstrumentId),
                     Quarvin::CException)
            << children;
    }
}

// ---------------------------------------------------------------------------
// Notifications.

TEST_F(SamplesFixture, HostChangeOfTheReferenceIsResolvedAndPublished)
{
    CreateWithUserFolder();
    mHost.Set(kSampleParam, AudioSample("Factory/sine.wav", 0, 0).Serialize());
    // One report only, although the manager also writes the path parameter it listens to: its own
    // write must not come back as another change.
    ASSERT_EQ(mListener.mHeard.size(), 1u);
    EXPECT_EQ(mListener.mHeard[0].mStatus, 0);
    EXPECT_EQ(mListener.mHeard[0].mPath, mFactory + "/Factory/sine.wav");
    EXPECT_EQ(mHost.Bytes(kPathParam), mFactory + "/Factory/sine.wav") << "written without a terminating zero";

    mHost.Set(kSampleParam, AudioSample("Factory/gone.wav", 0, 0).Serialize());
    ASSERT_EQ(mListener.mHeard.size(), 2u);
    EXPECT_EQ(mListener.mHeard[1].mStatus, 6);
    EXPECT_EQ(mHost.Bytes(kPathParam), "") << "a missing sample leaves the engine nothing to play";
}

TEST_F(SamplesFixture, RelativeProcessorPathIsCompletedFromTheFactoryFolder)
{
    CreateWithUserFolder();
    mHost.Set(kSampleParam, AudioSample("Factory/sine.wav", 0, 0).Serialize());
    // Setting the reference has already written the path once; clearing the edits leaves only what
    // the next change causes.
    mHost.mEdits.clear();
    mHost.Set(kPathParam, Terminated("Factory/sine.wav"), W::kOriginProcessor);
    EXPECT_EQ(mHost.Bytes(kPathParam), Terminated(mFactory + "/Factory/sine.wav"));
    ASSERT_FALSE(mHost.mEdits.empty());
    // The corrected path is written back under the origin of the change that led to it, here the
    // processor.
    EXPECT_EQ(mHost.mEdits.back().second, W::kOriginProcessor);

    // Another file through the path parameter becomes the stored reference.
    WriteFile(fs::path(mFactory) / "Factory/other.wav", "o");
    // The way back: a full path inside the factory folder is cut to its relative part and replaces
    // the reference to sine.wav.
    mHost.Set(kPathParam, Terminated(mFactory + "/Factory/other.wav"));
    EXPECT_EQ(mManager->GetAudioSample(kSampleParam).GetPath(), "Factory/other.wav");
}

// ---------------------------------------------------------------------------
// Preset application.

// A preset saved on another machine: its folders are elsewhere.
std::string ForeignIndexer(const std::vector<std::string>& nodes, int32_t capacity = 8)
{
    // Node i gets the i-th name, so references can be written with plain indices. The list must
    // not be longer than the capacity, because the loop below indexes the nodes unchecked.
    W::FilePathIndexer indexer(0, -1, capacity);
    for (size_t i = 0; i < nodes.size(); ++i)
        std::memcpy(indexer.mNodes[i].mName, nodes[i].data(), nodes[i].size());
    indexer.mCount = int32_t(nodes.size());
    return indexer.Serialize();
}

TEST_F(SamplesFixture, PresetFromAnotherMachineFollowsThisInstallation)
{
    CreateWithUserFolder();
    mHost.Add(kIndexerParam, "Sample Folders", ForeignIndexer({"/old/factory", "/old/a", "/old/b"}));
    const std::string sample = AudioSample("Factory/sine.wav", 0, 0).Serialize();
    // Stored with kNotifyNever, so the manager hears nothing yet and the work checked below is
    // done by OnCurrentPresetChanged alone.
    mHost.mParams.at(kSampleParam)->SetValue(W::ParamValue(sample.data(), sample.size()), 1, W::kNotifyNever);

    mManager->OnCurrentPresetChanged();
    const W::FilePathIndexer& indexer0 = *mManager->GetIndexers()[0];
    // The reference itself stays the same, node 0 plus Factory/sine.wav. Rewriting node 0 from
    // /old/factory to the local folder is what makes it resolve here.
    EXPECT_STREQ(indexer0.mNodes[0].mName, mFactory.c_str());
    ASSERT_GE(mManager->GetUserFolderNode(), 0);
    // The index is asked for and not assumed, since the preset brought its own nodes and the user
    // folder may land in any slot.
    EXPECT_STREQ(indexer0.mNodes[size_t(mManager->GetUserFolderNode())].mName, mUser.c_str());
    ASSERT_EQ(mListener.mHeard.size(), 1u);
    EXPECT_EQ(mListener.mHeard[0].mStatus, 0);
    EXPECT_EQ(mHost.Bytes(kPathParam), mFactory + "/Factory/sine.wav");
}

TEST_F(SamplesFixture, UserSamplesSurviveAPresetAppliedWithoutFactoryFolder)
{
    // No factory samples on this machine.
    fs::remove_all(mFactory);
    // Comes after the removal, because the manager looks up the factory folder when it is created.
    CreateWithUserFolder();
    ASSERT_EQ(mManager->GetFactorySamplesFolder(), "");
    // Node 0 has no local counterpart and is freed, while node 1 already names this machine's user
    // folder. The sample refers to node 1 by index, so closing the gap would break it.
    mHost.Add(kIndexerParam, "Sample Folders", ForeignIndexer({"/old/factory", mUser}));
    const std::string sample = AudioSample("User/mine.wav", 0, 1).Serialize();
    mHost.mParams.at(kSampleParam)->SetValue(W::ParamValue(sample.data(), sample.size()), 1, W::kNotifyNever);

    mManager->OnCurrentPresetChanged();
    ASSERT_EQ(mListener.mHeard.size(), 1u);
    EXPECT_EQ(mListener.mHeard[0].mStatus, 0) << "freeing node 0 must not make node 1 unusable";
    EXPECT_EQ(mHost.Bytes(kPathParam), mUser + "/User/mine.wav");
}

TEST_F(SamplesFixture, StoredCapacityNeverAllocatesBeyondTheStoredNodes)
{
    mHost.Add(kIndexerParam, "Sample Folders", ForeignIndexer({"/f"}, 8));
    // Patch the stored capacity to the largest value its field holds.
    W::FilePathIndexer huge(0, -1, 8);
    // Changed after the nodes were made: the stored bytes claim room for 2147483647 nodes without
    // holding them. Sizing the table from this field would exhaust memory.
    huge.mCapacity = 0x7FFFFFFF;
    mHost.Add(kIndexerParam, "Sample Folders", huge.Serialize());
    CreateWithUserFolder();
    // Checked twice, as the stored bytes are taken in both at creation and when a preset is
    // applied.
    EXPECT_LE(mManager->GetIndexers()[0]->mNodes.size(), 16u);
    mManager->OnCurrentPresetChanged();
    EXPECT_LE(mManager->GetIndexers()[0]->mNodes.size(), 16u);
}

TEST_F(SamplesFixture, RefreshTellsEveryListenerAndWritesNothing)
{
    CreateWithUserFolder();
    const std::string sample = AudioSample("Factory/gone.wav", 0, 0).Serialize();
    mHost.mParams.at(kSampleParam)->SetValue(W::ParamValue(sample.data(), sample.size()), 1, W::kNotifyNever);
    mHost.mEdits.clear();
    mManager->RefreshAllSamples();
    ASSERT_EQ(mListener.mHeard.size(), 1u);
    EXPECT_EQ(mListener.mHeard[0].mStatus, 6);
    // A host change to a missing file empties the engine's path; a refresh reports the same status
    // 6 but leaves the parameters alone.
    EXPECT_TRUE(mHost.mEdits.empty());
}

TEST_F(SamplesFixture, ProcessorPathLengthLimits)
{
    CreateWithUserFolder();
    const std::string folder = mFactory + "/";
    const auto sampleOfLength = [&](size_t length) {
        // The length counts the whole path, with 4 for the extension. It must be at least the
        // folder's length plus 4, or the unsigned subtraction wraps round.
        return folder + std::string(length - folder.size() - 4, 'p') + ".wav";
    };
    // No such file was written, so a path in the right folder is accepted without having to exist.
    // With its terminating zero, 259 characters take 260 bytes; one more character is refused with
    // 10.
    EXPECT_EQ(mManager->SetProcessorPath(sampleOfLength(259), kPathParam), 0);
    EXPECT_EQ(mManager->SetProcessorPath(sampleOfLength(260), kPathParam), 10);
    // A refused path also clears the one set just before, so the engine does not go on with the
    // earlier sample.
    EXPECT_EQ(mHost.Bytes(kPathParam), "");
    EXPECT_EQ(mManager->SetSampleFromPath("", kSampleParam, true), 9);
    std::string path;
    EXPECT_EQ(mManager->ApplyAudioSample(AudioSample(), 555, false, path), 1);
}

} // namespace

namespace
{
TEST_F(SamplesFixture, FactoryFolderIsTheBundlesAndAnEmptyOneIsStillNamed)
{
    using Quarvin::JuceQuarvinLib::ISamplesManager;
    EXPECT_EQ(ISamplesManager::GetSamplesFolder("Solvane"), mFactory);
    EXPECT_EQ(ISamplesManager::GetSamplesFolder("Unknown"), "") << "no folder: none";
    fs::create_directories(mRoot / "res/Samples/Empty");
    EXPECT_EQ(ISamplesManager::GetSamplesFolder("Empty"), (mRoot / "res/Samples/Empty").string())
        << "an empty folder is passed over, and kept when nothing else exists";
    // An empty name adds no subfolder, which leaves the Samples folder itself.
    EXPECT_EQ(ISamplesManager::GetSamplesFolder(""), (mRoot / "res/Samples").string());
}

// Every new instance asks again: the answer follows the folder as it is now.
TEST_F(SamplesFixture, SamplesFolderAnswerFollowsTheFolderAsItIsNow)
{
    using Quarvin::JuceQuarvinLib::ISamplesManager;
    const fs::path folder = mRoot / "res/Samples/Later";
    // The make function changes the disk just before the question is asked; expected is the answer
    // for that state.
    struct Step
    {
        const char* state;
        std::function<void()> make;
        std::string expected;
    };
    // Each step starts from what the one before left on disk, so their order matters. An answer
    // remembered from the first step would already fail at the second. The last step expects the
    // path even though a plain file stands there.
    const Step steps[] = {
        {"missing", [] {}, ""},
        {"empty", [&] { fs::create_directories(folder); }, folder.string()},
        {"removed", [&] { fs::remove_all(folder); }, ""},
        {"a file in its place", [&] { std::ofstream(folder) << "x"; }, folder.string()},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.state);
        step.make();
        EXPECT_EQ(ISamplesManager::GetSamplesFolder("Later"), step.expected);
    }
}
} // namespace

namespace
{
// A stored node count far beyond any real table is refused while reading.
TEST_F(SamplesFixture, StoredNodeCountBeyondAnyTableIsRefused)
{
    // Two tables that differ in capacity alone: comparing their bytes finds the fields without
    // fixing the whole layout in the test.
    const std::string one = W::FilePathIndexer(0, -1, 1).Serialize();
    const std::string two = W::FilePathIndexer(0, -1, 2).Serialize();
    // The capacity and the node count are the first two integers that differ.
    std::vector<size_t> differ;
    // Stops at the second difference, because after the count the larger table holds one more node
    // and the bytes no longer line up.
    for (size_t i = 0; i < one.size() && differ.size() < 2; ++i)
        if (one[i] != two[i])
            differ.push_back(i);
    ASSERT_EQ(differ.size(), 2u);
    // An integer is stored as a size byte followed by that many value bytes. The difference lies
    // in the value, so its size byte is one place earlier.
    const size_t count = differ[1] - 1; // its size byte
    // Confirms the assumed layout before forging: a count of 1 should take a single value byte.
    ASSERT_EQ(one[count], '\x01');
    // Replaces the size byte and its one value byte, hence count + 2, with a size of 8 and eight
    // value bytes: seven zeros and 0x10, which read low byte first is 2 to the power of 60. The
    // length 9 is given because the literal contains zeros.
    std::string forged = one.substr(0, count) + std::string("\x08\0\0\0\0\0\0\0\x10", 9) + one.substr(count + 2);
    const W::FilePathIndexer read(forged.data(), forged.size());
    EXPECT_LE(read.mNodes.size(), 16u);

    // The same bytes now take the manager's own ways in, creation and then a preset change.
    mHost.Add(kIndexerParam, "Sample Folders", forged);
    CreateWithUserFolder();
    mManager->OnCurrentPresetChanged();
    EXPECT_LE(mManager->GetIndexers()[0]->mNodes.size(), 16u);
}
} // namespace

// ---------------------------------------------------------------------------
// A pack downloaded but not installed: its samples play from its download folder.

namespace
{
constexpr int32_t kFileMissing = Quarvin::JuceQuarvinLib::ISamplesManager::kSampleFileMissing;
constexpr int32_t kOutside = Quarvin::JuceQuarvinLib::ISamplesManager::kOutsideSamplesFolders;

class PackDownloadSamples : public SamplesFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the paths below are built from the scratch root.
        SamplesFixture::SetUp();
        mAlpha = mRootName + "/tmp/Alpha";
        mBeta = mRootName + "/tmp/Beta";
        WriteFile(fs::path(mAlpha) / "Samples/Solvane/Pads/air.wav", "alpha air");
        // Same relative path as the factory sample, to show which of the two folders wins.
        WriteFile(fs::path(mAlpha) / "Samples/Solvane/Factory/sine.wav", "the pack's own sine");
        WriteFile(fs::path(mAlpha) / "Presets/Alpha.json", "{}");
        WriteFile(fs::path(mAlpha) / "Presets/hidden.wav", "not a sample of the pack");
        WriteFile(fs::path(mBeta) / "Samples/Solvane/Keys/bell.wav", "beta bell");
        WriteFile(mRoot / "tmp/AlphaX/Samples/Solvane/x.wav", "a sibling folder");
        WriteFile(mRoot / "elsewhere/private.wav", "outside every folder");
        fs::create_symlink(mRoot / "elsewhere", fs::path(mAlpha) / "Samples/Solvane/linked");
        CreateWithUserFolder();
        // The provider reads mCurrent whenever it is called, so a test switches packs by assigning
        // the member, without registering again.
        mManager->SetExtraFolderProvider([this] { return mCurrent; });
    }
    int32_t Resolve(const std::string& relative, std::string& path)
    {
        // Indexer 0 and node 0, the factory folder: the form a preset uses for a sample of an
        // installed pack.
        return mManager->ResolveSamplePath(AudioSample(relative, 0, 0), path);
    }

    std::string mAlpha;
    std::string mBeta;
    // Download folder of the chosen pack; empty means there is none.
    std::string mCurrent;
};

TEST_F(PackDownloadSamples, APresetOfTheCurrentPackPlaysItsSampleAndTheFolderFollowsThePack)
{
    mCurrent = mAlpha;
    // The preset names its sample as the installed pack will hold it.
    mHost.Set(kSampleParam, AudioSample("Pads/air.wav", 0, 0).Serialize());
    ASSERT_FALSE(mListener.mHeard.empty());
    EXPECT_EQ(mListener.mHeard.back().mStatus, 0);
    // The same relative path is looked up under the pack's own Samples/Solvane, so the preset
    // needs no change once the pack is installed.
    EXPECT_EQ(mHost.Bytes(kPathParam), mAlpha + "/Samples/Solvane/Pads/air.wav");
    std::string path;
    // The installed folders come first.
    EXPECT_EQ(Resolve("Factory/sine.wav", path), 0);
    EXPECT_EQ(path, mFactory + "/Factory/sine.wav");

    // Another pack chosen: the old download folder is no longer searched nor played.
    mCurrent = mBeta;
    EXPECT_EQ(Resolve("Pads/air.wav", path), kFileMissing);
    // The file is still on disk, so the answer is that it lies outside and not that it is missing.
    EXPECT_EQ(mManager->CheckSampleFile(mAlpha + "/Samples/Solvane/Pads/air.wav"), kOutside);
    EXPECT_EQ(Resolve("Keys/bell.wav", path), 0);
    EXPECT_EQ(path, mBeta + "/Samples/Solvane/Keys/bell.wav");

    // No store (or no current pack): only the samples folders.
    mCurrent.clear();
    EXPECT_EQ(Resolve("Keys/bell.wav", path), kFileMissing);
    EXPECT_EQ(Resolve("Factory/sine.wav", path), 0);
    EXPECT_EQ(mManager->CheckSampleFile(mBeta + "/Samples/Solvane/Keys/bell.wav"), kOutside);
}

TEST_F(PackDownloadSamples, AFailingProviderIsNoExtraFolder)
{
    // The return type has to be spelled out: a lambda that only throws would be deduced to return
    // void and would not fit a provider of strings.
    mManager->SetExtraFolderProvider([]() -> std::string { throw std::runtime_error("no store"); });
    std::string path;
    // The exception must not reach the caller: the lookup goes on as if no pack were chosen, and
    // installed samples still resolve.
    EXPECT_EQ(Resolve("Pads/air.wav", path), kFileMissing);
    EXPECT_EQ(Resolve("Factory/sine.wav", path), 0);
}

struct PackPathCase
{
    const char* mName;
    const char* mPath; // under the scratch root
    int32_t mStatus;
};

class PackDownloadPaths : public PackDownloadSamples, public ::testing::WithParamInterface<PackPathCase>
{
};

// The engine gets a file of the download folder's samples and nothing beside it.
TEST_P(PackDownloadPaths, OnlyTheSamplesOfTheCurrentPackPlay)
{
    mCurrent = mAlpha;
    const PackPathCase& c = GetParam();
    const std::string path = mRootName + "/" + c.mPath;
    // Goes straight to the engine's path, without a reference, so the folder check has to hold
    // here as well.
    EXPECT_EQ(mManager->SetProcessorPath(path, kPathParam), c.mStatus);
    if (c.mStatus == 0)
        EXPECT_EQ(mHost.Bytes(kPathParam), Terminated(path));
    else
        EXPECT_EQ(mHost.Bytes(kPathParam).find_first_not_of('\0'), std::string::npos);
}

// The five refused paths all name files that SetUp wrote, so existence is not what decides. In
// UpAndOut the two steps up cancel Solvane and Samples and end in the pack's Presets folder. The
// link case looks inside by its text and fails only once the link is followed.
INSTANTIATE_TEST_SUITE_P(
    Paths, PackDownloadPaths,
    ::testing::Values(PackPathCase{"Inside", "tmp/Alpha/Samples/Solvane/Pads/air.wav", 0},
                      PackPathCase{"UpAndOut", "tmp/Alpha/Samples/Solvane/../../Presets/hidden.wav", kOutside},
                      PackPathCase{"ThePacksOtherFiles", "tmp/Alpha/Presets/hidden.wav", kOutside},
                      PackPathCase{"ThroughALinkOut", "tmp/Alpha/Samples/Solvane/linked/private.wav", kOutside},
                      PackPathCase{"SiblingWithSamePrefix", "tmp/AlphaX/Samples/Solvane/x.wav", kOutside},
                      PackPathCase{"AnotherPack", "tmp/Beta/Samples/Solvane/Keys/bell.wav", kOutside}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(PackDownloadSamples, AReferenceThatLeavesItsFolderIsNotLookedUpInThePack)
{
    mCurrent = mAlpha;
    std::string path;
    // Three steps up from res/Samples/Solvane reach the scratch root, so this names an existing
    // sample of the current pack. It is refused all the same, because the reference climbs out of
    // its node's folder.
    EXPECT_EQ(Resolve("../../../tmp/Alpha/Samples/Solvane/Pads/air.wav", path), kFileMissing);
    // Taken from the pack's samples folder, this would reach Presets/hidden.wav: Pads is cancelled
    // first, then two levels are climbed.
    EXPECT_EQ(Resolve("Pads/../../../Presets/hidden.wav", path), kFileMissing);
}
} // namespace
