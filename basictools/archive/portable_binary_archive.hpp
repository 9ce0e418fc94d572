#pragma once

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>

// Flags shared by the portable binary archives. The two byte-order bits sit
// above the serialization library's own construction flags.
constexpr unsigned endian_big = 0x4000;
constexpr unsigned endian_little = 0x8000;

// Library version stamped into (and accepted from) the archive header.
constexpr unsigned kPortableBinaryArchiveVersion = 10;

class portable_binary_iarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        incompatible_integer_size
    };
    explicit portable_binary_iarchive_exception(exception_code code = incompatible_integer_size)
        : boost::archive::archive_exception(other_exception), m_code(code)
    {
    }
    const char* what() const noexcept override { return "integer cannot be represented"; }
    exception_code m_code;
};

class portable_binary_oarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        invalid_flags,
        unrepresentable_integer
    };
    explicit portable_binary_oarchive_exception(exception_code code = invalid_flags)
        : boost::archive::archive_exception(other_exception), m_code(code)
    {
    }
    const char* what() const noexcept override
    {
        return m_code == invalid_flags ? "cannot be both big and little endian" : "integer cannot be represented";
    }
    exception_code m_code;
};
