/*
 * Keeps one process-wide factory pointer in an atomic, so setting and reading it never race; it
 * starts null.
 */
#include "Interfaces/ISpeechOutput.h"

#include <atomic>

namespace Quarvin::WrapperLib
{
namespace
{
std::atomic<SpeechOutputFactory> sFactory{nullptr};
}  // namespace

void SetSpeechOutputFactory(SpeechOutputFactory factory)
{
    sFactory.store(factory);
}

SpeechOutputFactory GetSpeechOutputFactory()
{
    return sFactory.load();
}

}  // namespace Quarvin::WrapperLib
