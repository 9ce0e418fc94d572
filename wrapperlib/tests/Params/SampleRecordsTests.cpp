#include "Interfaces/FilePathIndexer.h"
#include "Interfaces/ISamplesManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Quarvin::JuceQuarvinLib::ISamplesManager;
using Quarvin::WrapperLib::FilePathIndexer;

TEST(AudioSample, StoredForm)
{
    const std::string bytes = ISamplesManager::AudioSample("abc", 0, -1).Serialize();
    const std::string empty = ISamplesManager::AudioSample().Serialize();
    ASSERT_GT(bytes.size(), 256u);
    // After the header: preamble 00 00, 256 path bytes, then 01 03, 00, FF 01.
    std::string tail;
    tail += std::string("\x00\x00", 2) + "abc" + std::string(253, '\0');
    tail += std::string("\x01\x03\x00\xFF\x01", 5);
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    const ISamplesManager::AudioSample back(bytes);
    EXPECT_EQ(back.GetPath(), "abc");
    EXPECT_EQ(back.mIndexerId, 0);
    EXPECT_EQ(back.mNodeIndex, -1);

    const std::string longPath(300, 'x');
    const ISamplesManager::AudioSample cut(longPath, 1, 2);
    EXPECT_EQ(cut.mLength, 255u);
    EXPECT_EQ(cut.mPath[255], 0);

    // Cut inside the path: what was read stays, the rest is the default.
    const ISamplesManager::AudioSample partial(bytes.substr(0, bytes.size() - tail.size() + 2 + 10));
    EXPECT_EQ(partial.mIndexerId, -1);
    EXPECT_EQ(partial.mLength, 0u);
    EXPECT_EQ(std::string(partial.mPath, 3), "abc");
    const ISamplesManager::AudioSample none(std::string{});
    EXPECT_EQ(none.mIndexerId, -1);
    EXPECT_TRUE(none.GetPath().empty());
    EXPECT_EQ(empty.size(), bytes.size());
}

TEST(FilePathIndexer, RoundTripAndNodes)
{
    FilePathIndexer indexer(3, 1, 0);
    EXPECT_EQ(indexer.mCapacity, 16);
    ASSERT_EQ(indexer.mNodes.size(), 16u);
    std::strcpy(indexer.mNodes[0].mName, "/samples/factory");
    indexer.mNodes[1].mLink = 0;
    std::strcpy(indexer.mNodes[1].mName, "drums");
    indexer.mCount = 2;

    const std::string bytes = indexer.Serialize();
    const FilePathIndexer back(bytes.data(), bytes.size());
    EXPECT_EQ(back.mCount, 2);
    EXPECT_EQ(back.mId, 3);
    EXPECT_EQ(back.mParentId, 1);
    EXPECT_EQ(back.mCapacity, 16);
    ASSERT_EQ(back.mNodes.size(), 16u);
    EXPECT_EQ(back.mNodes[1].mLink, 0);
    EXPECT_EQ(back.FindNode("drums"), 1);
    EXPECT_EQ(back.FindNode(""), 2);
    EXPECT_EQ(back.FindNode(std::string(261, 'a')), -1);

    const FilePathIndexer broken("junk", 4);
    EXPECT_EQ(broken.mId, -1);
    EXPECT_EQ(Quarvin::WrapperLib::NormalizePath("/a/b/../c/./d"), "/a/c/d");
    EXPECT_EQ(Quarvin::WrapperLib::NormalizePath("a/../.."), "..");
}

// The stored node count sizes the table: a count the remaining bytes cannot
// hold (each node takes at least its 260 name bytes) is refused before the
// nodes are allocated, and the indexer stays as if nothing was stored.
TEST(FilePathIndexer, NodeCountBeyondTheBytesIsRefused)
{
    const std::string one = FilePathIndexer(3, 1, 1).Serialize();
    const std::string two = FilePathIndexer(3, 1, 2).Serialize();
    size_t at = 0;
    while (at < one.size() && one[at] == two[at])
        ++at;
    // The last difference before the nodes is the count: 01 <n>, after mCapacity 01 <n>.
    ASSERT_LT(at + 1, one.size());
    size_t countAt = one.find(std::string("\x01\x01", 2), at + 1);
    ASSERT_NE(countAt, std::string::npos);

    // 60,000 nodes claimed, 64 KB of bytes: once a byte per node would do.
    std::string forged = one;
    forged.replace(countAt, 2, std::string("\x02\x60\xEA", 3));
    forged += std::string(64 * 1024, '\0');
    const FilePathIndexer refused(forged.data(), forged.size());
    EXPECT_EQ(refused.mId, -1);
    EXPECT_EQ(refused.mNodes.size(), 16u);

    // The same layout with the count the bytes do hold reads back.
    const FilePathIndexer kept(one.data(), one.size());
    EXPECT_EQ(kept.mId, 3);
    EXPECT_EQ(kept.mNodes.size(), 1u);
}

// The shared read gives what a read of its own gives, for bytes read before,
// bytes of the same size that differ in one name, and refused bytes.
TEST(FilePathIndexer, SharedReadsMatchOwnReads)
{
    const auto stored = [](const char* name, int32_t id) {
        FilePathIndexer indexer(id, 0, 0);
        std::strcpy(indexer.mNodes[0].mName, name);
        indexer.mCount = 1;
        return indexer.Serialize();
    };
    const std::string factory = stored("/samples/factory", 2);
    const std::vector<std::string> cases = {factory, factory, stored("/samples/factorx", 2), stored("/samples/factory", 5),
                                            factory, "junk", "junk"};
    ASSERT_EQ(cases[0].size(), cases[2].size());
    for (const std::string& bytes : cases)
    {
        const FilePathIndexer own(bytes.data(), bytes.size());
        const std::shared_ptr<const FilePathIndexer> shared = FilePathIndexer::ReadShared(bytes.data(), bytes.size());
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->mId, own.mId);
        EXPECT_EQ(shared->mParentId, own.mParentId);
        EXPECT_EQ(shared->mCount, own.mCount);
        EXPECT_EQ(shared->mCapacity, own.mCapacity);
        ASSERT_EQ(shared->mNodes.size(), own.mNodes.size());
        for (size_t n = 0; n < own.mNodes.size(); ++n)
        {
            EXPECT_EQ(shared->mNodes[n].mLink, own.mNodes[n].mLink) << n;
            EXPECT_STREQ(shared->mNodes[n].mName, own.mNodes[n].mName) << n;
        }
    }
}
