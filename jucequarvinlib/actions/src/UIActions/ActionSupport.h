#pragma once
// Small helpers shared by the action classes.

#include "CLog.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace Quarvin::JuceQuarvinLib::Actions
{

// A slot body that logs what it throws: slots run inside mouse handlers and
// parameter notifications, where nothing may reach the host.
template <typename Sig, typename F>
std::function<Sig> Guarded(std::string where, F body)
{
    return [where = std::move(where), body = std::move(body)](auto... args) {
        try
        {
            body(args...);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "[", where, "] ", error.what());
        }
    };
}

// Sets a re-entrance flag for the lifetime of the scope: parameter writes of
// an action come back to it through its own controllers.
class UpdatingScope
{
public:
    explicit UpdatingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~UpdatingScope() { mFlag = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& mFlag;
};

}  // namespace Quarvin::JuceQuarvinLib::Actions
