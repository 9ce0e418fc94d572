// A value set from the console, as the parameter log reports it.

#include "../Controller/ControllerFixture.h"
#include "../Support/ErrorLogCapture.h"

#include "Console/RemoteController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

std::string ConsoleEditLogServerName()
{
    static std::atomic<int> counter{0};
    return "console-edit-log." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

struct ConsoleEditLogCase
{
    const char* name;
    const char* line;
    const char* parameter;
    // The info line expected, or nullptr when none may be written.
    const char* logged;
};

void PrintTo(const ConsoleEditLogCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConsoleEditLog : public ::testing::TestWithParam<ConsoleEditLogCase>
{
};

// A main-slot parameter's edit is reported with its name and normalised
// value before it goes to the host; a part's edit, which goes to its engine,
// is not.
TEST_P(ConsoleEditLog, MainSlotEditsAreLoggedWithTheirValue)
{
    ErrorLogCapture log({"parameters"}, "info");
    ControllerPtr c = MakeController();
    ASSERT_TRUE(c->IsInitialized());
    auto console = std::make_unique<RemoteController>(c.get(), ConsoleEditLogServerName());
    {
        ScopedMessageThreadAccess access;
        const std::string reply = console->ExecuteCommand(GetParam().line);
        ASSERT_EQ(reply.rfind("Error", 0), std::string::npos) << reply;
    }
    const std::string prefix = std::string("Controller::performEdit(") + GetParam().parameter + ") ";
    if (GetParam().logged != nullptr)
        EXPECT_TRUE(log.Logged(GetParam().logged)) << log.Text();
    else
        EXPECT_FALSE(log.Logged(prefix)) << log.Text();
    console.reset();
    c->terminate();
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ConsoleEditLog,
    ::testing::Values(ConsoleEditLogCase{"MainSlot", "set master_volume -6", "master_volume",
                                         "Controller::performEdit(master_volume) 0.75"},
                      ConsoleEditLogCase{"Part", "set1 noise_level 0.25", "noise_level", nullptr}),
    [](const ::testing::TestParamInfo<ConsoleEditLogCase>& info) { return std::string(info.param.name); });

} // namespace
