#pragma once

#include "archive/portable_binary_archive.hpp"

#include <boost/archive/basic_binary_iprimitive.hpp>
#include <boost/archive/detail/common_iarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/cstdint.hpp>

#include <istream>
#include <string>
#include <type_traits>

// Reader of the portable binary format. Lengths and integer widths read from
// the stream are checked before anything is allocated or narrowed.
class portable_binary_iarchive
    : public boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                     std::istream::traits_type>
    , public boost::archive::detail::common_iarchive<portable_binary_iarchive>
{
    using primitive_base_t = boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                                     std::istream::traits_type>;
    using archive_base_t = boost::archive::detail::common_iarchive<portable_binary_iarchive>;

    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_iarchive<portable_binary_iarchive>;
    friend class boost::archive::load_access;

public:
    explicit portable_binary_iarchive(std::istream& is, unsigned flags = 0);
    explicit portable_binary_iarchive(std::streambuf& sb, unsigned flags = 0);

    void load_impl(boost::intmax_t& value, char maxsize);
    // Bytes left in the stream buffer; -1 when it cannot seek. Lets a reader
    // bound a count by what the stream can still hold before allocating.
    boost::intmax_t remaining_bytes();

    unsigned m_flags;

protected:
    template <class T>
    void load(T& t)
    {
        static_assert(std::is_integral_v<T>, "the portable archive stores integers, characters and strings only");
        boost::intmax_t l;
        load_impl(l, static_cast<char>(sizeof(T)));
        t = static_cast<T>(l);
    }
    void load(bool& t)
    {
        boost::intmax_t l;
        load_impl(l, static_cast<char>(sizeof(bool)));
        t = l != 0;
    }
    void load(char& t) { load_binary(&t, 1); }
    void load(signed char& t) { load_binary(&t, 1); }
    void load(unsigned char& t) { load_binary(&t, 1); }
    void load(std::string& t);
    void load(std::wstring& t);
    // The destination's size is unknown, so a stored length could overrun it.
    void load(char* t) = delete;
    void load(wchar_t* t) = delete;

    void load(boost::archive::version_type& t);
    void load(boost::archive::class_id_type& t);
    void load(boost::archive::class_id_reference_type& t);
    void load(boost::archive::object_id_type& t);
    void load(boost::archive::object_reference_type& t);
    void load(boost::archive::tracking_type& t);
    void load(boost::serialization::collection_size_type& t);
    void load(boost::serialization::item_version_type& t);
    void load(boost::archive::library_version_type& t);

    template <class T>
    void load_override(T& t)
    {
        archive_base_t::load_override(t);
    }
    void load_override(boost::archive::class_name_type& t);
    void load_override(boost::archive::class_id_optional_type&) {}

    void init(unsigned flags);

private:
    // Reads a length-prefixed run of count elements of elementSize bytes into
    // storage that grows with the bytes actually present.
    template <class String>
    void load_counted(String& s);
};

BOOST_SERIALIZATION_REGISTER_ARCHIVE(portable_binary_iarchive)
