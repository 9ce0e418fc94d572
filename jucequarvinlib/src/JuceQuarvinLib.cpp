// The user-interface library's translation units are added by the subsystems
// built on it; this one keeps the archive non-empty until then.
namespace Quarvin::JuceQuarvinLib
{
int LibraryVersion() { return 1; }
}
