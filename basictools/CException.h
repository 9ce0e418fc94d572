#pragma once

#include <exception>
#include <string>

namespace Quarvin
{

// The exception of our own code: its text is the message followed by the
// place that threw, "message(file:line)".
class CException : public std::exception
{
public:
    CException(const std::string& message, const char* file, int line);
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override;

    const char* what() const noexcept override;

private:
    std::string mText;
};

}  // namespace Quarvin

// Throws a CException carrying the current source file and line.
#define THROW_CEXCEPTION(message) throw ::Quarvin::CException((message), __FILE__, __LINE__)
