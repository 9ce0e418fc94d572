/*
 * Tests path handling as pure text work first, then the lookups that depend on the running
 * program, the environment and the file system. The special folder tests point HOME at a temporary
 * folder and change the XDG variables step by step, so the order of the checks matters. The shared
 * library wrapper is exercised on the system's math library, with failures before and after a
 * successful load.
 */
#include "PathUtils.h"
#include "SharedLibrary.h"
#include "basictools/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Quarvin;

TEST(PathUtils, PathPieces)
{
    struct Case
    {
        std::string (*op)(const std::string&);
        const char* in;
        const char* out;
    };
    // A trailing separator is ignored when looking for the parent but leaves an empty file name.
    // Only the last extension goes, so "c.tar.gz" becomes "c.tar", and a dot in a folder name does
    // not count. Where the file name has no dot, GetFileExtension returns its whole input.
    const std::vector<Case> cases = {
        {GetParentFolder, "/a/b/c/", "/a/b"},   {GetParentFolder, "/a", ""},
        {GetParentFolder, "name", ""},          {GetParentFolder, "///", ""},
        {GetFileName, "/a/b.txt", "b.txt"},     {GetFileName, "/a/", ""},
        {GetFileName, "name", "name"},          {RemoveExtension, "/a.b/c", "/a.b/c"},
        {RemoveExtension, "/a/c.tar.gz", "/a/c.tar"}, {GetFileExtension, "/x/y.svg", ".svg"},
        {GetFileExtension, "/x.d/y", "/x.d/y"}, {GetFileExtension, "noext", "noext"},
        {StripLibPrefix, "libfoo", "foo"},      {StripLibPrefix, "xlibfoo", "xlibfoo"},
        {StripLibPrefix, "lib", ""},            {RemoveTrailingSeparators, "/a/\\/", "/a"},
        {MakeDylibName, "sndfile", "libsndfile.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.op(c.in), c.out) << c.in;

    bool replaced = false;
    EXPECT_EQ(ReplaceAllCopy("a/./b/./c", "/./", "/", replaced), "a/b/c");
    EXPECT_TRUE(replaced);
    // The replacement contains the searched text, so the search must go on behind what was
    // inserted: three x become six.
    EXPECT_EQ(ReplaceAllCopy("xxx", "x", "xx", replaced), "xxxxxx"); // terminates
    EXPECT_EQ(ReplaceAllCopy("abc", "z", "y", replaced), "abc");
    // The flag was true before this call, so it must be cleared when nothing matched.
    EXPECT_FALSE(replaced);
}

TEST(PathUtils, PluginFolderFromBinaryLocation)
{
    // How much is cut off depends on the layout: five components for the bundle under data, six
    // for the one under lib/vst3, three for the plain tool.
    EXPECT_EQ(GetPluginFolderFor("/src/work/data/X.vst3/Contents/x86_64-linux/X.so"), "/src/work");
    EXPECT_EQ(GetPluginFolderFor("/usr/lib/vst3/X.vst3/Contents/x86_64-linux/X.so"), "/usr");
    EXPECT_EQ(GetPluginFolderFor("/w/data/bin/tool"), "/w");

    const std::string self = GetDyLibFullPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    EXPECT_EQ(self.find("/./"), std::string::npos);
    // This ties the test to the name of its executable.
    EXPECT_EQ(GetFileName(self), "basictoolstests");
    EXPECT_EQ(GetHostFullPath(), self); // linked into the test executable itself
}

TEST(PathUtils, SpecialFoldersFollowHomeAndXdg)
{
    std::string out = "unchanged";
    // A refused number leaves the output string alone, while 1 is accepted and sets it to an empty
    // string.
    EXPECT_FALSE(GetSpecialFolderPath(8, out));
    EXPECT_FALSE(GetSpecialFolderPath(-1, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(GetSpecialFolderPath(1, out));
    EXPECT_EQ(out, "");

    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/pathutilsXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string home = folder;
    {
        ScopedEnv h("HOME", home.c_str());
        ScopedEnv c("XDG_CONFIG_HOME", nullptr);
        ScopedEnv d("XDG_DATA_HOME", nullptr);
        ASSERT_TRUE(GetSpecialFolderPath(3, out));
        EXPECT_EQ(out, home + "/Desktop/");
        ASSERT_TRUE(GetSpecialFolderPath(0, out));
        EXPECT_EQ(out, home + "/.local/share/");
        ASSERT_TRUE(GetSpecialFolderPath(6, out));
        EXPECT_EQ(out, "/");

        std::filesystem::create_directories(home + "/.config");
        // The entry takes effect on the next call although folder 3 was already asked for, so an
        // earlier answer must not be kept. $HOME is expanded, an absolute path is taken as it is,
        // and Downloads, which has no entry, keeps its default.
        std::ofstream(home + "/.config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                                           "XDG_DOCUMENTS_DIR=\"/elsewhere/docs\"\n";
        ASSERT_TRUE(GetSpecialFolderPath(3, out));
        EXPECT_EQ(out, home + "/Bureau/");
        ASSERT_TRUE(GetSpecialFolderPath(7, out));
        EXPECT_EQ(out, "/elsewhere/docs/");
        ASSERT_TRUE(GetSpecialFolderPath(4, out));
        EXPECT_EQ(out, home + "/Downloads/");

        // This overrides the variable that d already covers; being declared later, it is destroyed
        // first.
        ScopedEnv d2("XDG_DATA_HOME", "/xdg/data");
        ASSERT_TRUE(GetSpecialFolderPath(0, out));
        EXPECT_EQ(out, "/xdg/data/");
    }
    {
        ScopedEnv h("HOME", nullptr);
        ScopedEnv c("XDG_CONFIG_HOME", nullptr);
        ASSERT_TRUE(GetSpecialFolderPath(3, out));
        // Without HOME a literal "~" takes its place.
        EXPECT_EQ(out, "~/Desktop/");
    }
    std::filesystem::remove_all(home);
}

TEST(SharedLibrary, LoadsAndResolvesSystemLibrary)
{
    SharedLibrary lib;
    EXPECT_FALSE(lib.LoadLib("/nonexistent/libnothing.so", false));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_NE(lib.GetLastError().find("libnothing"), std::string::npos);
    EXPECT_EQ(lib.GetSharedLibraryFunction("cos", true), nullptr); // nothing loaded: no global search

    ASSERT_TRUE(lib.LoadLib("libm.so.6", false));
    using CosFn = double (*)(double);
    auto cosine = reinterpret_cast<CosFn>(lib.GetSharedLibraryFunction("cos", true));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // A failed lookup returns null and leaves the symbol's name in the error text; the library
    // loaded before stays loaded.
    EXPECT_EQ(lib.GetSharedLibraryFunction("no_such_function_here", true), nullptr);
    EXPECT_NE(lib.GetLastError().find("no_such_function_here"), std::string::npos);

    lib.UnloadSharedLibrary();
    EXPECT_FALSE(lib.IsLoaded());
    lib.UnloadSharedLibrary(); // harmless when empty
}
