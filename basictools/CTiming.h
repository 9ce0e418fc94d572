#pragma once

#include <cstdint>
#include <string>

namespace Quarvin
{

// Scoped timer: on destruction logs "<name> : <elapsed> <unit>" in category
// "timing" at its level (1 to 3; any other level writes nothing). Wall clock,
// so a clock change shows in the value.
class CTiming
{
public:
    CTiming(const std::string& name, int level, bool milliseconds);
    virtual ~CTiming();

    // Stores the current time as the end and returns end - start in the
    // timer's unit (truncated toward zero in milliseconds).
    virtual int64_t GetElapsedTime();
    virtual const char* GetUnitText() const;

private:
    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    std::string mName;
    int mLevel;
    bool mMilliseconds;
    int64_t mStartMicros;
    int64_t mEndMicros = 0;
};

}  // namespace Quarvin
