// Both archives in one unit: the serializer-map implementation file may be
// included only once per translation unit.
#include "archive/portable_binary_iarchive.hpp"
#include "archive/portable_binary_oarchive.hpp"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_binary_oprimitive.ipp>
#include <boost/serialization/throw_exception.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

// Writes go straight to the stream's buffer, so the stream must have one and must outlive the
// archive. Only the byte-order bits are kept in m_flags, and the header is written before the
// constructor returns.
portable_binary_oarchive::portable_binary_oarchive(std::ostream& os, unsigned flags)
    : primitive_base_t(*os.rdbuf(), 0 != (flags & boost::archive::no_codecvt))
    , archive_base_t(flags)
    , m_flags(flags & (endian_big | endian_little))
{
    init(flags);
}

portable_binary_oarchive::portable_binary_oarchive(std::streambuf& sb, unsigned flags)
    : primitive_base_t(sb, 0 != (flags & boost::archive::no_codecvt))
    , archive_base_t(flags)
    , m_flags(flags & (endian_big | endian_little))
{
    init(flags);
}

// Writes a signed count byte, then that many magnitude bytes, lowest first unless endian_big is
// set. 300 becomes 02 2C 01, -300 becomes FE 2C 01, and 300 with endian_big becomes 02 01 2C. The
// declared width is not needed, because the count follows from the value.
void portable_binary_oarchive::save_impl(boost::intmax_t value, char /*size*/)
{
    if (value == 0)
    {
        // Zero is the count byte alone; the reader stops after it.
        const char zero = 0;
        save_binary(&zero, 1);
        return;
    }
    // The most negative value has no magnitude that fits: refuse it.
    if (value == std::numeric_limits<boost::intmax_t>::min())
        throw portable_binary_oarchive_exception(portable_binary_oarchive_exception::unrepresentable_integer);

    const bool negative = value < 0;
    boost::uint64_t magnitude = static_cast<boost::uint64_t>(negative ? -value : value);

    unsigned char bytes[8];
    char count = 0;
    while (magnitude != 0)
    {
        bytes[static_cast<int>(count)] = static_cast<unsigned char>(magnitude & 0xFF);
        magnitude >>= 8;
        ++count;
    }
    if (m_flags & endian_big)
        std::reverse(bytes, bytes + count);

    // The sign travels in the count, so the magnitude bytes are the same for 300 and -300.
    const char sizeByte = negative ? static_cast<char>(-count) : count;
    save_binary(&sizeByte, 1);
    save_binary(bytes, static_cast<std::size_t>(count));
}

// Refuses contradictory flags before a byte is written. The reader must consume the same sequence:
// signature, version, flags byte, with the first two left out under no_header.
void portable_binary_oarchive::init(unsigned flags)
{
    if ((m_flags & endian_big) && (m_flags & endian_little))
        throw portable_binary_oarchive_exception(portable_binary_oarchive_exception::invalid_flags);

    if (0 == (flags & boost::archive::no_header))
    {
        const std::string signature(boost::archive::BOOST_ARCHIVE_SIGNATURE());
        *this << signature;
        // The reader does not know the byte order yet at this point. That works because version 10
        // has a single magnitude byte, which reversal leaves alone; a version above 255 would be
        // misread from a big-endian archive.
        save_impl(kPortableBinaryArchiveVersion, 2);
    }
    // Moves the byte-order bits into one byte: endian_big 0x4000 is stored as 0x40, endian_little
    // 0x8000 as 0x80. It is written even under no_header, since the reader needs it for every
    // integer of two or more bytes.
    const unsigned char flagsByte = static_cast<unsigned char>(m_flags >> 8);
    save_binary(&flagsByte, 1);
}

namespace boost::archive {
namespace detail {
// The library defines these template members in the .ipp files included above, so they have to be
// instantiated in a unit that sees those files.
template class archive_serializer_map<portable_binary_oarchive>;
}
template class basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type, std::ostream::traits_type>;
} // namespace boost::archive

// The byte order comes from the stream, not from the caller's flags, so m_flags stays 0 until init
// has read it. A bad header throws out of the constructor.
portable_binary_iarchive::portable_binary_iarchive(std::istream& is, unsigned flags)
    : primitive_base_t(*is.rdbuf(), 0 != (flags & boost::archive::no_codecvt))
    , archive_base_t(flags)
    , m_flags(0)
{
    init(flags);
}

portable_binary_iarchive::portable_binary_iarchive(std::streambuf& sb, unsigned flags)
    : primitive_base_t(sb, 0 != (flags & boost::archive::no_codecvt))
    , archive_base_t(flags)
    , m_flags(0)
{
    init(flags);
}

// Inverse of save_impl. maxsize is the widest integer the caller can hold, in bytes; it must not
// exceed 8, the size of the local buffer.
void portable_binary_iarchive::load_impl(boost::intmax_t& value, char maxsize)
{
    signed char sizeByte;
    load_binary(&sizeByte, 1);
    value = 0;
    if (sizeByte == 0)
        return;
    // Widened to int before negating, so a count byte of -128 becomes 128 and is refused below.
    const int count = sizeByte < 0 ? -static_cast<int>(sizeByte) : sizeByte;
    if (count > maxsize)
        boost::serialization::throw_exception(portable_binary_iarchive_exception());

    unsigned char bytes[8] = {};
    load_binary(bytes, static_cast<std::size_t>(count));
    if (m_flags & endian_big)
        std::reverse(bytes, bytes + count);

    boost::uint64_t magnitude = 0;
    // The bytes are lowest first by now, so the loop starts at the top one: 2C 01 gives 1, then 1
    // * 256 + 44 = 300.
    for (int i = count - 1; i >= 0; --i)
        magnitude = (magnitude << 8) | bytes[i];
    value = static_cast<boost::intmax_t>(magnitude);
    // Negated as unsigned, where wrapping is defined, so no magnitude can overflow a signed type
    // here.
    if (sizeByte < 0)
        value = static_cast<boost::intmax_t>(0 - magnitude);
}

// Measures by seeking to the end and back. The old position is restored before the result is
// judged, so a failed seek to the end still leaves the reader where it was.
boost::intmax_t portable_binary_iarchive::remaining_bytes()
{
    using pos_type = std::istream::pos_type;
    const pos_type here = m_sb.pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == pos_type(-1))
        return -1;
    const pos_type end = m_sb.pubseekoff(0, std::ios::end, std::ios::in);
    m_sb.pubseekpos(here, std::ios::in);
    if (end == pos_type(-1) || end < here)
        return -1;
    return static_cast<boost::intmax_t>(end - here);
}

// The stored length counts characters, not bytes, so a wide string reads length times the
// character size.
template <class String>
void portable_binary_iarchive::load_counted(String& s)
{
    boost::intmax_t length;
    load_impl(length, 8);
    // A negative length, or more bytes than a seekable stream still holds,
    // is damage: refuse it before anything is allocated.
    const boost::intmax_t available = remaining_bytes();
    // The available bytes are divided rather than the length multiplied, as a huge length could
    // overflow the product. With 10 bytes left and 4-byte characters, at most 2 are accepted.
    constexpr auto kWidth = static_cast<boost::intmax_t>(sizeof(typename String::value_type));
    if (length < 0 || (available >= 0 && length > available / kWidth))
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    const auto remaining = static_cast<boost::uint64_t>(length);
    s.clear();
    // A length that the stream cannot back must not size an allocation up
    // front: grow chunk by chunk and fail at the first short read.
    constexpr boost::uint64_t kChunk = 64 * 1024;
    // A length of 150000 is read as 65536, 65536 and 18928 characters.
    boost::uint64_t done = 0;
    while (done < remaining)
    {
        const auto n = static_cast<std::size_t>(std::min(kChunk, remaining - done));
        s.resize(static_cast<std::size_t>(done) + n);
        load_binary(&s[static_cast<std::size_t>(done)], n * sizeof(typename String::value_type));
        done += n;
    }
}

void portable_binary_iarchive::load(std::string& t)
{
    load_counted(t);
}

void portable_binary_iarchive::load(std::wstring& t)
{
    load_counted(t);
}

// This and the loads below pass the width the writer uses for the same type, so an integer stored
// with more bytes than that throws instead of being cut short.
void portable_binary_iarchive::load(boost::archive::version_type& t)
{
    boost::intmax_t l;
    load_impl(l, 4);
    t = boost::archive::version_type(static_cast<boost::uint32_t>(l));
}

void portable_binary_iarchive::load(boost::archive::class_id_type& t)
{
    boost::intmax_t l;
    load_impl(l, 2);
    // Class ids are signed: -1 is stored as FF 01 and comes back as -1.
    t = boost::archive::class_id_type(static_cast<int>(static_cast<boost::int16_t>(l)));
}

void portable_binary_iarchive::load(boost::archive::class_id_reference_type& t)
{
    boost::intmax_t l;
    load_impl(l, 2);
    t = boost::archive::class_id_reference_type(
        boost::archive::class_id_type(static_cast<int>(static_cast<boost::int16_t>(l))));
}

void portable_binary_iarchive::load(boost::archive::object_id_type& t)
{
    boost::intmax_t l;
    load_impl(l, 4);
    t = boost::archive::object_id_type(static_cast<unsigned int>(l));
}

void portable_binary_iarchive::load(boost::archive::object_reference_type& t)
{
    boost::intmax_t l;
    load_impl(l, 4);
    t = boost::archive::object_reference_type(boost::archive::object_id_type(static_cast<unsigned int>(l)));
}

void portable_binary_iarchive::load(boost::archive::tracking_type& t)
{
    boost::intmax_t l;
    load_impl(l, 1);
    t = boost::archive::tracking_type(l != 0);
}

void portable_binary_iarchive::load(boost::serialization::collection_size_type& t)
{
    boost::intmax_t l;
    load_impl(l, 8);
    // Containers size themselves from this count before reading an element;
    // every element takes at least one byte, so more than the stream still
    // holds is damage, not data.
    const boost::intmax_t available = remaining_bytes();
    if (l < 0 || (available >= 0 && l > available))
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    t = boost::serialization::collection_size_type(static_cast<std::size_t>(l));
}

void portable_binary_iarchive::load(boost::serialization::item_version_type& t)
{
    boost::intmax_t l;
    load_impl(l, 4);
    t = boost::serialization::item_version_type(static_cast<unsigned int>(l));
}

void portable_binary_iarchive::load(boost::archive::library_version_type& t)
{
    boost::intmax_t l;
    load_impl(l, 2);
    t = boost::archive::library_version_type(static_cast<boost::uint16_t>(l));
}

void portable_binary_iarchive::load_override(boost::archive::class_name_type& t)
{
    std::string name;
    load(name);
    // The destination is a fixed array of BOOST_SERIALIZATION_MAX_KEY_SIZE characters, and one is
    // kept for the terminator.
    if (name.size() > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1)
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::invalid_class_name));
    std::memcpy(t.t, name.data(), name.size());
    t.t[name.size()] = '\0';
}

// Nothing in the stream says whether a header is present, so no_header must match what the writer
// was given; otherwise data is taken for a signature.
void portable_binary_iarchive::init(unsigned flags)
{
    if (0 == (flags & boost::archive::no_header))
    {
        std::string signature;
        load(signature);
        if (signature != boost::archive::BOOST_ARCHIVE_SIGNATURE())
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature));

        boost::intmax_t version;
        load_impl(version, 2);
        // Versions 0 to 10 are accepted; a newer one is refused because its layout is unknown
        // here.
        if (version < 0 || version > static_cast<boost::intmax_t>(kPortableBinaryArchiveVersion))
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version));
        // Set before any object is read, because the library's own loading code adapts to this
        // version.
        set_library_version(boost::archive::library_version_type(static_cast<boost::uint16_t>(version)));
    }
    unsigned char flagsByte;
    load_binary(&flagsByte, 1);
    // Undoes the writer's shift, so 0x40 becomes endian_big again. From here on, multi-byte
    // integers are reversed when that bit is set.
    m_flags = static_cast<unsigned>(flagsByte) << 8;
}

namespace boost::archive {
namespace detail {
template class archive_serializer_map<portable_binary_iarchive>;
}
template class basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type, std::istream::traits_type>;
} // namespace boost::archive
