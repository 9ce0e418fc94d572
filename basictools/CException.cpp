/*
 * Assembles the complete text, message plus throw location, in the constructor, so what() only
 * hands out a pointer and cannot fail.
 */
#include "CException.h"

namespace Quarvin
{

CException::CException(const std::string& message, const char* file, int line)
{
    mText.reserve(message.size() + 32);
    mText += message;
    mText += '(';
    mText += file ? file : "";
    mText += ':';
    mText += std::to_string(line);
    mText += ')';
}

CException::~CException() = default;

const char* CException::what() const noexcept
{
    return mText.c_str();
}

}  // namespace Quarvin
