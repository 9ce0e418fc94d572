/*
 * Builds the CHECK_ASSERT report only when errors are admitted, but calls CheckExcept on every
 * failure, so a silenced category skips the text and not the check.
 */
#include "LogAssert.h"

namespace Quarvin
{

void CheckAssertFailed(std::string_view conditionText, const char* file, int line, std::string_view message)
{
    if (CLog::IsEnabled("internal", CLog::kError))
    {
        std::ostringstream text;
        text << "assert fail  => " << conditionText << "\nat file : " << SourceBaseName(file ? file : "") << ":"
             << line << "\n" << message;
        CLog::Write("internal", CLog::kError, text);
    }
    CLog::CheckExcept("internal", std::string(conditionText));
}

}  // namespace Quarvin
