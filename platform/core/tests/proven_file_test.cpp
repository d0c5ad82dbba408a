// The one door for removing and renaming files: each proof holds for the file the program made and for
// nothing else, and no removal or rename of a file in the product's sources passes around it.

#include "platform/core/proven_file.h"
#include "platform/core/sha256.h"
#include "platform/core/tests/source_scan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FileProof;

struct Scratch {
    fs::path path;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "korvane-proof-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path / name, std::ios::binary | std::ios::trunc) << bytes;
        return (path / name).string();
    }
};

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(platform::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(platform::Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Each proof against the file it was taken of, the same bytes under a new inode (a copy), other bytes in
// place, and a link to the file: only what the proof names passes, and a refused change changes nothing.
TEST(ProvenFile, EachProofHoldsForWhatItNamesOnly)
{
    Scratch dir;
    const std::string file = (dir.path / "made").string();
    const struct {
        const char* state;
        std::function<void()> make;
        bool identity, content, timed;
    } rows[] = {
        {"as made", [] {}, true, true, true},
        {"copied anew", [&] { fs::remove(file); dir.write("made", "the program's"); }, false, true, false},
        {"rewritten", [&] { dir.write("made", "the user's!!!"); }, false, false, false},
        {"a link to the same bytes",
         [&] {
             fs::remove(file);
             fs::create_symlink(dir.write("users", "the program's"), file);
         },
         false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        dir.write("made", "the program's");
        const FileProof identity = FileProof::ofPath(file);
        const FileProof content = FileProof::content(13, platform::Sha256Hex("the program's"));
        FileProof timed = content;
        timed.timed = true;
        timed.seconds = identity.seconds;
        timed.nanoseconds = identity.nanoseconds;
        // Far enough apart in time that a file made anew has a last change of its own.
        const timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), past, 0);
        timed.seconds = 1000000000;
        timed.nanoseconds = 0;
        FileProof then = identity;
        then.seconds = 1000000000;
        then.nanoseconds = 0;
        row.make();
        EXPECT_EQ(platform::FileProven(file, then), row.identity);
        EXPECT_EQ(platform::FileProven(file, content), row.content);
        EXPECT_EQ(platform::FileProven(file, timed), row.timed);
        EXPECT_EQ(platform::RemoveProvenFile(file, content), row.content);
        EXPECT_EQ(fs::exists(fs::symlink_status(file)), !row.content);
        fs::remove(file);
    }
}

// A rename needs proof of what it takes away at the new name too; an exchange of both; a folder of the
// program's own goes only with its mark and only once nothing else is in it.
TEST(ProvenFile, RenamesAndFoldersNeedTheirProofs)
{
    Scratch dir;
    const std::string made = dir.write("made", "new");
    const std::string target = dir.write("target", "old");
    const FileProof madeProof = FileProof::ofPath(made);
    const FileProof targetProof = FileProof::ofPath(target);
    EXPECT_FALSE(platform::RenameProvenFile(made, madeProof, target, FileProof::absent()));
    EXPECT_EQ(errno, ESTALE);
    EXPECT_FALSE(platform::RenameProvenFile(made, madeProof, target, FileProof::content(3, platform::Sha256Hex("odd"))));
    EXPECT_TRUE(platform::ChangeProvenFile(platform::FileChange::Exchange, made, madeProof, target, targetProof));
    EXPECT_TRUE(platform::RenameProvenFile(made, targetProof, dir.path / "elsewhere", FileProof::absent()));
    EXPECT_FALSE(platform::RemoveProvenFile(made, madeProof));
    EXPECT_EQ(errno, ENOENT);

    const FileProof own = FileProof::ownFolder(".mark", "ours\n");
    const fs::path folder = dir.path / "own";
    ASSERT_TRUE(platform::MakeOwnFolder(folder.string(), own));
    const std::string inside = (folder / "output").string();
    std::ofstream(inside) << "output";
    std::ofstream(folder / "users") << "the user's";
    EXPECT_TRUE(platform::RemoveProvenFile(inside, own));
    EXPECT_FALSE(platform::ChangeProvenFile(platform::FileChange::RemoveFolder, folder.string(), own))
        << "a file of the user's is in it";
    EXPECT_TRUE(fs::exists(folder / "users"));
    // A folder of the user's with files, or a link, is never taken as the program's.
    const fs::path users = dir.path / "users-folder";
    fs::create_directory(users);
    std::ofstream(users / "notes") << "notes";
    EXPECT_FALSE(platform::MakeOwnFolder(users.string(), own));
    EXPECT_FALSE(platform::RemoveProvenFile((users / "notes").string(), own));
    fs::create_directory_symlink(folder, dir.path / "link");
    EXPECT_FALSE(platform::ChangeProvenFile(platform::FileChange::RemoveFolder, (dir.path / "link").string(), own));
}

// Every removal of a file, rename over one and removal of a folder in the product's code, found by the
// calls that make them.
struct Site {
    int line = 0;
    std::string call;
};

std::vector<Site> removalSites(const std::string& source)
{
    const std::string code = korvane::testing::WithoutCommentsAndTexts(source, true);
    // The system's, the C library's and std::filesystem's calls, as free functions (never a member of
    // another class such as QString::remove), and Qt's file classes.
    static const std::regex calls(
        R"((^|[^\w.>:])((?:std::filesystem::|std::|fs::|::)?(?:unlink|unlinkat|rmdir|rename|renameat|renameat2|remove|remove_all)\s*\()|)"
        R"((\b(?:QFile|QDir|QSaveFile)::(?:remove|rename|rmdir|rmpath|removeRecursively|moveToTrash)\b|\bremoveRecursively\b|\brmpath\b|(?:\.|->)(?:rename|moveToTrash)\s*\(|\bSYS_(?:unlink|unlinkat|rename|renameat2?|rmdir)\b))");
    std::vector<Site> sites;
    std::istringstream lines(code);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Only lines that name such a call are searched (the search is slow).
        if (line.find("unlink") == std::string::npos && line.find("rename") == std::string::npos &&
            line.find("remove") == std::string::npos && line.find("rmdir") == std::string::npos &&
            line.find("rmpath") == std::string::npos && line.find("SYS_") == std::string::npos &&
            line.find("moveToTrash") == std::string::npos && line.find("Recursively") == std::string::npos)
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), calls); it != std::sregex_iterator(); ++it) {
            const std::string call = (*it)[2].matched ? it->str(2) : it->str(3);
            // std::remove over a range of a container is the algorithm, which removes no file.
            if (call.rfind("std::remove", 0) == 0) {
                const std::string arguments = line.substr(static_cast<std::size_t>(it->position(0)) + it->length(0));
                const std::string first = arguments.substr(0, arguments.find(','));
                if (first.find("begin(") != std::string::npos || first.find("end(") != std::string::npos)
                    continue;
            }
            sites.push_back({number, call});
        }
    }
    return sites;
}

TEST(RemovalLaw, TheSiteFinderFindsEveryFormOfRemovalAndNothingElse)
{
    const struct {
        const char* source;
        std::size_t sites;
    } cases[] = {
        {"::unlink(path.c_str());", 1},
        {"unlink(name.c_str());", 1},
        {"if (std::rename(a, b) == 0)", 1},
        {"::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);", 1},
        {"std::filesystem::remove(path); fs::remove_all(folder);", 2},
        {"remove(\"x\"); rmdir(folder.c_str());", 2},
        {"QFile::remove(name); QDir(path).removeRecursively(); file.rename(other);", 3},
        {"syscall(SYS_unlink, name);", 1},
        {"list.erase(std::remove(list.begin(), list.end(), x), list.end());", 0},
        {"text.remove(u'&'); label->remove(3); m_items.remove(index);", 0},
        {"QString::remove(0, 1); path.replace_filename(x); removeLeft(x);", 0},
        {"// ::unlink(path) in a comment\nconst char* t = \"rename(a, b)\";", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removalSites(c.source).size(), c.sites) << c.source;
}

TEST(RemovalLaw, EveryRemovalAndRenameOfAFileInTheProductGoesThroughTheOneFunction)
{
    const char* const kOneFunction = "platform/core/proven_file.cpp";
    const fs::path root = korvane::testing::SourceRoot(KORVANE_SOURCE_DIR_FALLBACK);
    ASSERT_TRUE(fs::exists(root / kOneFunction));
    std::ostringstream outside;
    std::size_t inside = 0;
    std::size_t through = 0;
    const std::size_t read = korvane::testing::ForEachProductSource(
        root, {"engine", "gui", "plugin", "platform", "cmdgen"}, [&](const fs::path& relative, const std::string& text) {
            const std::vector<Site> sites = removalSites(text);
            if (relative == kOneFunction) {
                inside += sites.size();
                return;
            }
            for (const Site& site : sites)
                outside << relative.string() << ':' << site.line << ": " << site.call << '\n';
            const std::string code = korvane::testing::WithoutCommentsAndTexts(text, true);
            for (const char* door : {"RemoveProvenFile(", "RenameProvenFile(", "ChangeProvenFile("}) {
                for (std::size_t at = code.find(door); at != std::string::npos; at = code.find(door, at + 1))
                    ++through;
            }
        });
    EXPECT_GT(read, 300u);
    EXPECT_GT(inside, 0u);
    EXPECT_EQ(outside.str(), "") << "remove or rename files through " << kOneFunction;
    std::printf("sources read: %zu; removal and rename calls through the one function: %zu\n", read, through);
}

} // namespace
