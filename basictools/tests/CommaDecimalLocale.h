/*
 * Switches the process to the first installed locale that really uses a decimal comma and puts the
 * previous locales back on destruction. The locale is global state, so other threads see the
 * change while the guard lives.
 */
#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

// Puts the whole process (C and C++ locales) under a comma-decimal locale for
// one scope, as a host may. Machines without one leave Active() false: the
// caller skips (scripts/test.sh creates de_DE.UTF-8).
class CommaDecimalLocale
{
public:
    // The string is copied because later setlocale calls may overwrite the returned buffer.
    CommaDecimalLocale() : mSavedC(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "it_IT.UTF-8",
                                 "es_ES.UTF-8", "nl_NL.UTF-8"})
        {
            try
            {
                std::locale::global(std::locale(name));
            }
            catch (const std::runtime_error&)
            {
                continue;
            }
            std::setlocale(LC_ALL, name);
            const std::lconv* conv = std::localeconv();
            if (conv && conv->decimal_point && std::string(conv->decimal_point) == ",")
            {
                mName = name;
                return;
            }
        }
        // A tried locale may have been installed and then failed the comma check, so it is undone
        // here.
        Restore();
    }
    ~CommaDecimalLocale() { Restore(); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return !mName.empty(); }
    const std::string& Name() const { return mName; }

private:
    void Restore()
    {
        // Setting a named C++ locale also changes the C locale, so the C one is restored last.
        std::locale::global(mSavedCpp);
        std::setlocale(LC_ALL, mSavedC.c_str());
    }

    std::locale mSavedCpp;
    std::string mSavedC;
    std::string mName;
};

// GTEST_SKIP returns from the enclosing function, so use this directly in the test body, with
// gtest included.
#define SKIP_WITHOUT_COMMA_LOCALE(guard)                                                                   \
    if (!(guard).Active())                                                                                 \
    GTEST_SKIP() << "no comma-decimal locale on this machine (create one: localedef -i de_DE -f UTF-8 "  \
                    "de_DE.UTF-8)"
