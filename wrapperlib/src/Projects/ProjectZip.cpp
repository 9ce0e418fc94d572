#include "Projects/ProjectZip.h"

#include "SafePath.h"

#include <Poco/Delegate.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Decompress.h>
#include <Poco/Zip/ZipLocalFileHeader.h>

#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

bool WriteFolderToZip(const fs::path& folder, const std::string& rootName, const fs::path& destination,
                      std::string& error)
{
    try
    {
        std::ofstream out(destination, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot open " + destination.native() + " for writing";
            return false;
        }
        Poco::Zip::Compress compress(out, true, false);
        const Poco::Path source = Poco::Path::forDirectory(folder.native());
        if (rootName.empty())
            compress.addRecursive(source, Poco::Zip::ZipCommon::CL_MAXIMUM, true);
        else
            compress.addRecursive(source, Poco::Zip::ZipCommon::CL_MAXIMUM, false, Poco::Path::forDirectory(rootName));
        compress.close();
        out.close();
        if (!out)
        {
            error = "cannot write " + destination.native();
        }
        else
        {
            return true;
        }
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    std::error_code ignored;
    fs::remove(destination, ignored);
    return false;
}

namespace
{


struct ExtractWatcher
{
    fs::path mRoot;
    std::string mError;
    std::vector<fs::path> mExtracted;

    void OnError(const void*, std::pair<const Poco::Zip::ZipLocalFileHeader, const std::string>& info)
    {
        if (mError.empty())
            mError = "cannot extract entry " + info.first.getFileName() + ": " + info.second;
    }
    void OnOk(const void*, std::pair<const Poco::Zip::ZipLocalFileHeader, const Poco::Path>& info)
    {
        fs::path path(info.second.toString());
        if (path.is_relative())
            path = mRoot / path;
        mExtracted.push_back(path);
        if (mError.empty() && !Quarvin::IsLexicallyInside(mRoot, path))
            mError = "entry " + info.first.getFileName() + " leaves the target folder";
    }
};

} // namespace

bool ExtractZip(const fs::path& archive, const fs::path& target, std::string& error)
{
    ExtractWatcher watcher;
    std::error_code ec;
    watcher.mRoot = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec || !fs::is_directory(watcher.mRoot))
    {
        error = "target folder " + target.native() + " does not exist";
        return false;
    }
    try
    {
        std::ifstream in(archive, std::ios::binary);
        if (!in)
        {
            error = "cannot open " + archive.native();
            return false;
        }
        Poco::Zip::Decompress decompress(in, Poco::Path::forDirectory(watcher.mRoot.native()), false, false);
        decompress.EError += Poco::delegate(&watcher, &ExtractWatcher::OnError);
        decompress.EOk += Poco::delegate(&watcher, &ExtractWatcher::OnOk);
        decompress.decompressAllFiles();
        decompress.EError -= Poco::delegate(&watcher, &ExtractWatcher::OnError);
        decompress.EOk -= Poco::delegate(&watcher, &ExtractWatcher::OnOk);
    }
    catch (const Poco::Exception& e)
    {
        watcher.mError = e.displayText();
    }
    catch (const std::exception& e)
    {
        watcher.mError = e.what();
    }
    if (watcher.mError.empty())
        return true;
    // Nothing that escaped the target may stay behind.
    for (const fs::path& path : watcher.mExtracted)
        if (!Quarvin::IsLexicallyInside(watcher.mRoot, path))
            fs::remove(path, ec);
    error = watcher.mError;
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
