/*
 * Pins the byte format of the portable archive and checks that its reader refuses damaged input.
 * Small values are written and compared byte by byte with hand-made strings, which use the same
 * header constant as the damaged inputs further down. Between the two, larger values go through
 * writer and reader in both byte orders. A change to the header or the integer layout therefore
 * shows up in the layout test first.
 */
#include "archive/portable_binary_iarchive.hpp"
#include "archive/portable_binary_oarchive.hpp"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The signature's length is an integer itself: one byte follows, 0x16 = 22 characters. After the
// signature come version 10 in the same form and the flags byte, 27 bytes in all. The explicit
// lengths keep the final zero byte, at which a plain C string would end.
const std::string kHeader = std::string("\x01\x16", 2) + "serialization::archive" + std::string("\x01\x0A\x00", 3);

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

template <class T>
std::string WriteOne(const T& value, unsigned flags = 0)
{
    // The inner block ends the archive before the stream's bytes are taken.
    std::ostringstream out;
    {
        portable_binary_oarchive ar(out, flags);
        ar << value;
    }
    return out.str();
}

struct Record
{
    int32_t id = 0;
    std::string path;
    std::vector<uint16_t> indices;

    template <class Archive>
    void serialize(Archive& ar, const unsigned /*version*/)
    {
        // One function serves both directions, so this order is also the order of the bytes;
        // changing it makes stored records unreadable.
        ar & id & path & indices;
    }
};

} // namespace

TEST(PortableBinaryArchive, HeaderAndIntegerLayout)
{
    EXPECT_EQ(WriteOne(int8_t{0}), kHeader + Bytes({0x00})); // a single 8-bit value is a raw byte

    // The first byte is the number of magnitude bytes, negated for a negative value; the magnitude
    // follows with its low byte first. For -300 that is 0xFE, meaning -2, then 300 = 0x012C as 2C
    // 01. Zero is a count of 0 with nothing after it.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01, 0x01})},
        {255, Bytes({0x01, 0xFF})},
        {256, Bytes({0x02, 0x00, 0x01})},
        {-1, Bytes({0xFF, 0x01})},
        {-300, Bytes({0xFE, 0x2C, 0x01})},
    };
    for (const auto& [value, expected] : cases)
    {
        // Both widths must give the same bytes: the type's size is not stored, so a value can be
        // read back into another width if it fits.
        EXPECT_EQ(WriteOne(static_cast<int32_t>(value)), kHeader + expected) << value;
        EXPECT_EQ(WriteOne(value), kHeader + expected) << value;
    }
    EXPECT_EQ(WriteOne(true), kHeader + Bytes({0x01, 0x01}));
    EXPECT_EQ(WriteOne(std::string("abc")), kHeader + Bytes({0x01, 0x03, 'a', 'b', 'c'}));
    EXPECT_EQ(WriteOne(std::string()), kHeader + Bytes({0x00}));

    std::ostringstream empty;
    {
        portable_binary_oarchive ar(empty, 0);
    }
    EXPECT_EQ(empty.str(), kHeader);

    // Without the header the flags byte is still written, 0x40 for big endian. Byte order affects
    // only the magnitude; the count stays in front of it.
    EXPECT_EQ(WriteOne(int32_t{256}, boost::archive::no_header), Bytes({0x00, 0x02, 0x00, 0x01}));
    EXPECT_EQ(WriteOne(int32_t{256}, endian_big | boost::archive::no_header), Bytes({0x40, 0x02, 0x01, 0x00}));
}

TEST(PortableBinaryArchive, RoundTripsValuesAndRecords)
{
    const int64_t big = std::numeric_limits<int64_t>::max();
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    Record record{-42, "samples/kick.wav", {0, 1, 65535}};

    for (unsigned flags : {0u, endian_big})
    {
        std::stringstream stream;
        {
            portable_binary_oarchive ar(stream, flags);
            // These sit at the edges: magnitudes that fill all 8 bytes, the lowest 16-bit value,
            // and a string whose length needs two bytes.
            ar << big << huge << int16_t{-32768} << std::string(300, 'x') << record;
        }
        // The reader gets no flags, so it has to learn the byte order from the stream.
        portable_binary_iarchive in(stream, 0);
        int64_t bigBack = 0;
        uint64_t hugeBack = 0;
        int16_t smallBack = 0;
        std::string textBack;
        Record recordBack;
        in >> bigBack >> hugeBack >> smallBack >> textBack >> recordBack;
        EXPECT_EQ(bigBack, big);
        EXPECT_EQ(hugeBack, huge);
        EXPECT_EQ(smallBack, -32768);
        EXPECT_EQ(textBack, std::string(300, 'x'));
        EXPECT_EQ(recordBack.id, -42);
        EXPECT_EQ(recordBack.path, record.path);
        EXPECT_EQ(recordBack.indices, record.indices);
    }
}

TEST(PortableBinaryArchive, RefusesBadInput)
{
    auto readInto = [](const std::string& bytes, auto& target) {
        std::istringstream in(bytes);
        portable_binary_iarchive ar(in, 0);
        ar >> target;
    };

    // Three magnitude bytes do not fit 16 bits but do fit 32.
    int16_t narrow = 0;
    try
    {
        readInto(kHeader + Bytes({0x03, 0x01, 0x02, 0x03}), narrow);
        ADD_FAILURE() << "accepted a too wide integer";
    }
    catch (const portable_binary_iarchive_exception& e)
    {
        EXPECT_STREQ(e.what(), "integer cannot be represented");
    }
    int32_t wide = 0;
    readInto(kHeader + Bytes({0x03, 0x01, 0x02, 0x03}), wide);
    EXPECT_EQ(wide, 0x030201);

    std::string text;
    std::string badSignature = kHeader;
    // Index 3 is the second letter of the signature and index 25 the version number, after 2 + 22
    // + 1 bytes.
    badSignature[3] = 'S';
    std::string newerVersion = kHeader;
    newerVersion[25] = 11;
    // A length far beyond the bytes present must fail without a huge allocation.
    const std::string hugeLength = kHeader + Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    // Besides the changed headers, the rows hold a header without its flags byte, a string of 5
    // with 2 characters present, a length of -1, and an integer that ends after one of its two
    // magnitude bytes.
    const std::vector<std::pair<std::string, boost::archive::archive_exception::exception_code>> cases = {
        {badSignature, boost::archive::archive_exception::invalid_signature},
        {newerVersion, boost::archive::archive_exception::unsupported_version},
        {kHeader.substr(0, 26), boost::archive::archive_exception::input_stream_error},
        {kHeader + Bytes({0x01, 0x05, 'a', 'b'}), boost::archive::archive_exception::input_stream_error},
        {hugeLength, boost::archive::archive_exception::input_stream_error},
        {kHeader + Bytes({0xFF, 0x01, 'a'}), boost::archive::archive_exception::input_stream_error},
        {kHeader + Bytes({0x02, 0x01}), boost::archive::archive_exception::input_stream_error},
    };
    for (const auto& [bytes, code] : cases)
    {
        try
        {
            readInto(bytes, text);
            ADD_FAILURE() << "accepted input of " << bytes.size() << " bytes";
        }
        catch (const boost::archive::archive_exception& e)
        {
            EXPECT_EQ(e.code, code) << e.what();
        }
    }

    // A collection count beyond the remaining bytes is refused before the
    // container sizes itself (count 2^40 of uint16, then a few bytes).
    std::vector<uint16_t> values;
    const std::string hugeCount =
        kHeader + Bytes({0x06, 0, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x01, 0x01, 0x02});
    // A well-formed vector of two ends in the same bytes as hugeCount, so only the count can be
    // the reason that one is refused.
    EXPECT_EQ(WriteOne(std::vector<uint16_t>{1, 2}), kHeader + Bytes({0x01, 0x02, 0x00, 0x01, 0x01, 0x01, 0x02}));
    EXPECT_THROW(readInto(hugeCount, values), boost::archive::archive_exception);
    // This count is 0x40000000, about a thousand million elements, with no bytes behind it.
    EXPECT_THROW(readInto(kHeader + Bytes({0x04, 0, 0, 0, 0x40}), values), boost::archive::archive_exception);

    std::ostringstream out;
    // The two byte orders exclude each other, and the constructor itself must throw.
    EXPECT_THROW(portable_binary_oarchive(out, endian_big | endian_little), portable_binary_oarchive_exception);
}
