/*
 * Writes objects through Boost.Serialization in a compact integer format. The library's operators
 * enter at save_override, which hands most types to the base class; that comes back to the save
 * overload for each primitive, and integers end in save_impl. The constructors call init, which
 * puts the header and the byte-order byte in front of the data. The overloads must stay matched in
 * width and order with the loads of portable_binary_iarchive, because the stream carries no type
 * tags for them.
 */
#pragma once

#include "archive/portable_binary_archive.hpp"

#include <boost/archive/basic_binary_oprimitive.hpp>
#include <boost/archive/detail/common_oarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/cstdint.hpp>

#include <ostream>
#include <string>
#include <type_traits>

// Binary archive whose integers are a signed byte count followed by the
// magnitude bytes, so the bytes do not depend on word size or byte order.
class portable_binary_oarchive
    : public boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                     std::ostream::traits_type>
    , public boost::archive::detail::common_oarchive<portable_binary_oarchive>
{
    using primitive_base_t = boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                                     std::ostream::traits_type>;
    using archive_base_t = boost::archive::detail::common_oarchive<portable_binary_oarchive>;

    // The library's base classes call the protected save and save_override members, so they need
    // access.
    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_oarchive<portable_binary_oarchive>;
    friend class boost::archive::save_access;

public:
    explicit portable_binary_oarchive(std::ostream& os, unsigned flags = 0);
    explicit portable_binary_oarchive(std::streambuf& sb, unsigned flags = 0);

    void save_impl(boost::intmax_t value, char size);

    // Holds just the byte-order bits; save_impl consults them for each nonzero value.
    unsigned m_flags;

protected:
    // Catches the integer types without an overload of their own. Floating point values fail to
    // compile here.
    template <class T>
    void save(const T& t)
    {
        static_assert(std::is_integral_v<T>, "the portable archive stores integers, characters and strings only");
        save_impl(static_cast<boost::intmax_t>(t), static_cast<char>(sizeof(T)));
    }
    void save(const bool t) { save_impl(t ? 1 : 0, static_cast<char>(sizeof(bool))); }
    // Single characters are stored raw, without a count byte: 'A' takes one byte, where an int of
    // 65 takes two.
    void save(const char t) { save_binary(&t, 1); }
    void save(const signed char t) { save_binary(&t, 1); }
    void save(const unsigned char t) { save_binary(&t, 1); }
    // The base writes the length through save, so it gets the portable integer form, and then the
    // raw characters.
    void save(const std::string& t) { primitive_base_t::save(t); }
    void save(const std::wstring& t) { primitive_base_t::save(t); }
    void save(const char* t) { primitive_base_t::save(t); }
    void save(const wchar_t* t) { primitive_base_t::save(t); }

    // Library bookkeeping, each as an integer of its fixed width.
    void save(const boost::archive::version_type& t) { save_impl(boost::uint32_t(t), 4); }
    // Kept signed because the library uses -1 as the class id of a null pointer.
    void save(const boost::archive::class_id_type& t) { save_impl(boost::int16_t(t), 2); }
    void save(const boost::archive::class_id_reference_type& t) { save_impl(boost::int16_t(t), 2); }
    void save(const boost::archive::object_id_type& t) { save_impl(boost::uint32_t(t), 4); }
    void save(const boost::archive::object_reference_type& t) { save_impl(boost::uint32_t(t), 4); }
    void save(const boost::archive::tracking_type& t) { save_impl(bool(t) ? 1 : 0, 1); }
    void save(const boost::serialization::collection_size_type& t) { save_impl(std::size_t(t), 8); }
    void save(const boost::serialization::item_version_type& t) { save_impl(unsigned(t), 4); }
    void save(const boost::archive::library_version_type& t) { save_impl(boost::uint16_t(t), 2); }

    template <class T>
    void save_override(T& t)
    {
        archive_base_t::save_override(t);
    }
    // Stored as an ordinary string with its length, which is how the reader takes it back before
    // copying it into its fixed array.
    void save_override(const boost::archive::class_name_type& t)
    {
        const std::string name(t);
        *this << name;
    }
    // Writes nothing, and the reader's overload reads nothing; changing one side alone would shift
    // all data after it.
    void save_override(const boost::archive::class_id_optional_type&) {}

    void init(unsigned flags);
};

// Lets the library instantiate the serializers of exported classes for this archive.
BOOST_SERIALIZATION_REGISTER_ARCHIVE(portable_binary_oarchive)
