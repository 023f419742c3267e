// The committed export list names exactly the interface: every function of
// the catalogue's naming (with its decorated alias) and the class, no more.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "library.h"

namespace fictif::test {
namespace {

struct DefLine {
    std::string name, symbol;
};

// Collects the entries after the EXPORTS line, skipping blank lines and those starting with a
// semicolon. A malformed line fails the test but reading goes on, so one run reports them all.
std::vector<DefLine> read_def(const std::string& path)
{
    std::ifstream file(host_path(path));
    EXPECT_TRUE(file.good()) << path;
    std::vector<DefLine> lines;
    bool in_exports = false;
    for (std::string line; std::getline(file, line);) {
        // A file with CRLF line ends would otherwise never match "EXPORTS" and would carry the
        // '\r' into the names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "EXPORTS") {
            in_exports = true;
            continue;
        }
        if (!in_exports || line.empty() || line[0] == ';') continue;
        // "    name" or "    name = symbol"
        std::istringstream words(line);
        std::string name, equals, symbol, rest;
        // Extraction leaves missing words empty: an empty `equals` marks the bare form, and a
        // fourth word lands in `rest` and makes the line unreadable.
        words >> name >> equals >> symbol >> rest;
        if (line.rfind("    ", 0) != 0 || name.empty() || !rest.empty() ||
            !(equals.empty() || (equals == "=" && !symbol.empty()))) {
            ADD_FAILURE() << "unreadable line: " << line;
            continue;
        }
        // A bare name counts as its own symbol, which lets the alias test compare symbols without
        // a special case.
        lines.push_back({name, equals.empty() ? name : symbol});
    }
    return lines;
}

TEST(ExportList, NamesTheInterfaceInByteOrder)
{
    std::vector<std::string> names;
    for (const DefLine& l : read_def(FICTIF_DEF_FILE)) names.push_back(l.name);
    EXPECT_EQ(names, catalogue::export_names(true));
}

TEST(ExportList, PlainStdNamesAliasTheirDecoratedSymbol)
{
    for (const DefLine& l : read_def(FICTIF_DEF_FILE)) {
        const auto f = catalogue::find(l.name);
        if (!f || f->convention != catalogue::Convention::Std) {
            EXPECT_EQ(l.symbol, l.name);
        } else {
            EXPECT_EQ(l.symbol, f->decorated_name()) << l.name;
        }
    }
}

}  // namespace
}  // namespace fictif::test
