// parse_tuto: turns a tutorial text document into tutorial files.
//
//   parse_tuto -id <document> -o <output folder> -token <token file>
//
// The document is "<id>.txt" in the "docs" folder beside the token file (the
// token itself is not needed offline and is not read). Its lines:
//   # Name                 starts a tutorial, written as "<output>/Name.xml"
//   category: Title        the tutorial's category
//   ## Title               starts a step
//   components: A;B        the components the step points at
//   ! text                 a tip paragraph
//   anything else          a body paragraph; blank lines are skipped
// A name must be one plain file name without control characters; a tutorial
// with another name, or without steps, is skipped with a message.
// Exit status: 0 when at least one tutorial was written, 2 for wrong
// arguments, 3 when the document cannot be read, 4 when it holds no tutorial,
// two tutorials of one name (nothing is written then) or a file cannot be
// written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Step
{
    std::string title;
    std::string components;
    std::vector<std::pair<std::string, std::string>> paragraphs;  // style, text
};

struct Tutorial
{
    std::string name;
    std::string category;
    std::vector<Step> steps;
};

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    return out;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// A NUL would cut the file name short of its ".xml".
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && std::none_of(name.begin(), name.end(), IsControl);
}

// The name as a message can show it: control characters as '?'.
std::string Printable(std::string name)
{
    std::replace_if(name.begin(), name.end(), IsControl, '?');
    return name;
}

std::vector<Tutorial> Parse(std::istream& in)
{
    std::vector<Tutorial> tutorials;
    std::string line;
    while (std::getline(in, line))
    {
        line = Trimmed(line);
        if (line.empty())
            continue;
        if (StartsWith(line, "## "))
        {
            if (tutorials.empty())
                continue;
            tutorials.back().steps.push_back({Trimmed(line.substr(3)), {}, {}});
        }
        else if (StartsWith(line, "# "))
            tutorials.push_back({Trimmed(line.substr(2)), {}, {}});
        else if (tutorials.empty())
            continue;
        else if (StartsWith(line, "category:"))
            tutorials.back().category = Trimmed(line.substr(9));
        else if (tutorials.back().steps.empty())
            continue;
        else if (StartsWith(line, "components:"))
            tutorials.back().steps.back().components = Trimmed(line.substr(11));
        else if (StartsWith(line, "!"))
            tutorials.back().steps.back().paragraphs.emplace_back("tips", Trimmed(line.substr(1)));
        else
            tutorials.back().steps.back().paragraphs.emplace_back("body", line);
    }
    return tutorials;
}

bool Write(const Tutorial& tutorial, const std::string& folder)
{
    std::ofstream out(fs::path(folder) / (tutorial.name + ".xml"), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n";
    if (!tutorial.category.empty())
        out << "  <category title=\"" << Escaped(tutorial.category) << "\"/>\n";
    for (const auto& step : tutorial.steps)
    {
        out << "  <screen cond=\"next\" title=\"" << Escaped(step.title) << "\"";
        if (!step.components.empty())
            out << " components=\"" << Escaped(step.components) << "\"";
        out << ">\n";
        for (const auto& [style, text] : step.paragraphs)
            out << "    <body style=\"" << style << "\" text=\"" << Escaped(text) << "\"/>\n";
        out << "  </screen>\n";
    }
    out << "</rootnode>\n";
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string id;
    std::string output;
    std::string token;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        if (flag == "-id")
            id = argv[i + 1];
        else if (flag == "-o")
            output = argv[i + 1];
        else if (flag == "-token")
            token = argv[i + 1];
    }
    if (argc != 7 || id.empty() || output.empty() || token.empty())
    {
        std::cerr << "usage: parse_tuto -id <document> -o <output folder> -token <token file>\n";
        return 2;
    }
    if (!IsPlainName(id))
    {
        std::cerr << "parse_tuto: the document id names a folder: " << id << "\n";
        return 3;
    }
    const fs::path document = fs::path(token).parent_path() / "docs" / (id + ".txt");
    std::ifstream in(document);
    if (!in)
    {
        std::cerr << "parse_tuto: cannot read " << document << "\n";
        return 3;
    }
    std::vector<Tutorial> tutorials;
    std::set<std::string> names;
    for (auto& tutorial : Parse(in))
    {
        if (!IsPlainName(tutorial.name) || tutorial.steps.empty())
        {
            std::cerr << "parse_tuto: skipped tutorial \"" << Printable(tutorial.name) << "\"\n";
            continue;
        }
        // The second file would replace the first.
        if (!names.insert(tutorial.name).second)
        {
            std::cerr << "parse_tuto: two tutorials are named \"" << tutorial.name << "\"; nothing was written\n";
            return 4;
        }
        tutorials.push_back(std::move(tutorial));
    }
    int written = 0;
    for (const auto& tutorial : tutorials)
    {
        if (!Write(tutorial, output))
        {
            std::cerr << "parse_tuto: cannot write " << tutorial.name << ".xml into " << output << "\n";
            return 4;
        }
        std::cout << tutorial.name << ".xml\n";
        ++written;
    }
    if (written == 0)
    {
        std::cerr << "parse_tuto: " << document << " holds no tutorial\n";
        return 4;
    }
    return 0;
}
