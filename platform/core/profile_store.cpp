/*
 * Keeps a profile in memory: a file of named sections whose entries hold a quoted string, a
 * "dword:" integer or "hex:" bytes, parsed when the store is built or reloaded. Each change is
 * made in memory under the mutex, and then the whole profile is written back by writing a
 * temporary file and renaming it over the old one. If the write fails, the sections are put back
 * as they were, so memory matches what is on disk. Section and entry names compare without regard
 * to ASCII case. A process-wide pointer holds the application's profile.
 */
#include "profile_store.h"
#include "proven_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A profile file is small; anything past this is not read.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// Folds only A to Z, so bytes beyond ASCII, such as those of UTF-8 letters, stay as they are.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match when they have equal length and differ only in ASCII case: "Software" matches
// "SOFTWARE", but "é" does not match "É".
bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// Gives 0 to 15 for a hex digit of either case ('B' gives 11) and -1 for any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

const char kHex[] = "0123456789abcdef";

// Writes the text on one line so that readQuoted restores it byte for byte. A quote and a
// backslash get a backslash, newline and CR become \n and \r, and other control bytes and 0x7f
// become \x with two lowercase digits (a tab becomes \x09). Bytes from 0x80 up are written as they
// are.
void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Reads a quoted text starting at line[pos] == '"'; on success pos is just past the closing quote.
bool readQuoted(const std::string& line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the end of the line leaves the text unterminated, so the read fails.
        if (pos >= line.size())
            return false;
        const char e = line[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        // Needs exactly two hex digits: "\x41" gives 'A', while "\x4" at the end of the line
        // fails.
        case 'x': {
            if (pos + 2 > line.size())
                return false;
            const int hi = hexDigit(line[pos]);
            const int lo = hexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: out += e; break;
        }
    }
    // The line ended before the closing quote.
    return false;
}

// The first characters choose the form. A string must end exactly at its closing quote, so any
// text after that quote rejects the value.
bool parseValue(const std::string& text, ProfileValue& value)
{
    std::size_t pos = 0;
    if (!text.empty() && text[0] == '"') {
        value.type = ProfileValue::Type::String;
        return readQuoted(text, pos, value.text) && pos == text.size();
    }
    // Up to eight digits fit a uint32 without overflow, and the result is taken as int32:
    // "dword:ffffffff" gives -1, and nine digits are refused.
    if (text.rfind("dword:", 0) == 0) {
        const std::string digits = text.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t n = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        value.type = ProfileValue::Type::Int;
        value.number = static_cast<std::int32_t>(n);
        return true;
    }
    // Two-digit pairs separated by single commas: "hex:01,02" gives {1, 2}, and "hex:" alone gives
    // no bytes. A trailing comma or a lone digit is refused.
    if (text.rfind("hex:", 0) == 0) {
        value.type = ProfileValue::Type::Binary;
        value.bytes.clear();
        pos = 4;
        while (pos < text.size()) {
            if (pos + 2 > text.size())
                return false;
            const int hi = hexDigit(text[pos]);
            const int lo = hexDigit(text[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            pos += 2;
            if (pos < text.size()) {
                if (text[pos] != ',' || pos + 1 == text.size())
                    return false;
                ++pos;
            }
        }
        return true;
    }
    return false;
}

// The inverse of parseValue. An integer is always eight lowercase digits (-1 gives
// "dword:ffffffff"), and bytes are comma-separated pairs.
std::string formatValue(const ProfileValue& value)
{
    std::string out;
    switch (value.type) {
    case ProfileValue::Type::String: appendQuoted(out, value.text); break;
    case ProfileValue::Type::Int: {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<std::uint32_t>(value.number));
        out = buffer;
        break;
    }
    case ProfileValue::Type::Binary:
        out = "hex:";
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
            if (i)
                out += ',';
            out += kHex[value.bytes[i] >> 4];
            out += kHex[value.bytes[i] & 0xf];
        }
        break;
    }
    return out;
}

// Dropping a trailing CR lets lines that end in CRLF parse. Leading blanks are kept, so an
// indented line starts with neither '[' nor '"' and is skipped.
std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Reads at most kMaxFileBytes and drops the rest. Only a failure to open returns false; a read
// error leaves whatever text was read so far.
bool readFile(const std::string& path, std::string& text)
{
    text.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < kMaxFileBytes)
        text.append(buffer, std::min(n, kMaxFileBytes - text.size()));
    std::fclose(file);
    return true;
}

// Creates every missing folder of path (mode 0700, as configuration folders are private).
bool makeFolders(const std::string& folder)
{
    // An empty folder means the path had no slash, so there is nothing to create.
    if (folder.empty())
        return true;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Tries each prefix that ends before a slash, searching from pos + 1 so a leading '/'
        // gives no empty prefix: "/a/b/c" tries "/a", "/a/b", then "/a/b/c". EEXIST is also
        // reported when a file has that name, so the final stat checks for a directory.
        pos = folder.find('/', pos + 1);
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes into a temporary file in the target's own folder and renames it over the target, so a
// reader sees either the old file or the new one, never a partial one.
bool writeFileAtomically(const std::string& path, const std::string& text)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!makeFolders(folder))
        return false;
    // The profile as found here is the one replaced; a change made meanwhile by another program is kept.
    struct stat found {};
    // lstat records a link at the path as the link itself. ENOENT means there is no file yet,
    // recorded as absent; any other failure stops before writing.
    const bool exists = ::lstat(path.c_str(), &found) == 0;
    if (!exists && errno != ENOENT)
        return false;
    const platform::FileProof over = exists ? platform::FileProof::of(found) : platform::FileProof::absent();
    std::string temp = path + ".XXXXXX";
    // mkstemp creates a new file, replacing the six X's with a unique name.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried. A short write continues from where it
        // stopped, and a return of zero or less ends with failure.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename, so the name never points at data not yet on disk.
    ok = ok && fchmod(fd, 0600) == 0 && fsync(fd) == 0;
    // The proof is taken from the descriptor before closing, so it describes the file this call
    // wrote.
    const platform::FileProof made = platform::FileProof::ofDescriptor(fd);
    // close is always called, and its failure counts as well, since a close can report an earlier
    // write error.
    ok = (::close(fd) == 0) && ok;
    if (ok && platform::RenameProvenFile(temp, made, path, over))
        return true;
    // On any failure the temporary is removed, named together with the proof of the file this call
    // made.
    platform::RemoveProvenFile(temp, made);
    return false;
}

// Replaces slashes and NULs with '_' so that one key part can neither add folders nor cut the path
// short: "a/b" becomes "a_b".
std::string safePart(std::string part)
{
    for (char& c : part) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return part;
}

// Not owned here. It is atomic so that threads can set and read it without a lock.
std::atomic<Profile*> g_applicationProfile{nullptr};

} // namespace

// Gives the fallback when the two-argument form yields no value.
std::string Profile::getString(const std::string& section, const std::string& entry, const std::string& fallback) const
{
    return getString(section, entry).value_or(fallback);
}

std::int32_t Profile::getInt(const std::string& section, const std::string& entry, std::int32_t fallback) const
{
    return getInt(section, entry).value_or(fallback);
}

// Works line by line; lines starting with ';' or '#' are comments. A header merges
// case-insensitively with an earlier section of that name, keeping the first spelling. A malformed
// header drops the entries after it until the next valid header. A later entry with the same name
// replaces the earlier one. A line that fails at any step is skipped alone, not the whole file.
std::vector<ProfileSection> parseProfileText(const std::string& text)
{
    std::vector<ProfileSection> sections;
    ProfileSection* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimRight(text.substr(start, end - start));
        // On the last line this moves past the end of the text, which ends the loop.
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') {
                current = nullptr;
                continue;
            }
            const std::string name = line.substr(1, line.size() - 2);
            current = nullptr;
            for (ProfileSection& s : sections) {
                if (sameName(s.name, name))
                    current = &s;
            }
            if (!current) {
                sections.push_back({name, {}});
                current = &sections.back();
            }
            continue;
        }
        if (!current)
            continue;
        std::string name;
        std::size_t pos = 0;
        // '@' stands for the empty entry name, as formatProfileText writes it.
        if (line[0] == '@') {
            pos = 1;
        } else if (!readQuoted(line, pos, name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=')
            continue;
        ProfileValue value;
        if (!parseValue(line.substr(pos + 1), value))
            continue;
        bool replaced = false;
        for (auto& [n, v] : current->values) {
            if (sameName(n, name)) {
                v = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.emplace_back(name, std::move(value));
    }
    return sections;
}

// Sections without values are left out, so a section emptied by deleteEntry vanishes on the next
// save. A section name holding CR or LF would break the line structure, so the whole text is
// refused and nothing is written.
std::optional<std::string> formatProfileText(const std::vector<ProfileSection>& sections)
{
    std::string out;
    for (const ProfileSection& section : sections) {
        if (section.values.empty())
            continue;
        if (section.name.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        out += '[';
        out += section.name;
        out += "]\n";
        for (const auto& [name, value] : section.values) {
            if (name.empty())
                out += '@';
            else
                appendQuoted(out, name);
            out += '=';
            out += formatValue(value);
            out += '\n';
        }
        // A blank line between sections, skipped when the text is read back.
        out += '\n';
    }
    return out;
}

// An empty path gives an empty profile that is never written to disk.
ProfileStore::ProfileStore(std::string filePath)
    : m_path(std::move(filePath))
{
    reload();
}

// XDG_CONFIG_HOME counts only when it is absolute. Otherwise the result is $HOME/.config, or
// ./.config when HOME is unset or empty.
std::string ProfileStore::configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.config";
}

// Maps a backslash-separated key to a file. Empty, "." and ".." parts are dropped, and so is a
// leading "Software" in any case: "Software\\Vendor\\Tool" gives configHome() +
// "/Vendor/Tool.ini". A key with nothing left gives an empty path.
std::string ProfileStore::pathForKey(const std::string& key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        std::string part = safePart(key.substr(start, end - start));
        if (!part.empty() && part != "." && part != "..")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    if (!parts.empty() && sameName(parts.front(), "Software"))
        parts.erase(parts.begin());
    if (parts.empty())
        return {};
    std::string path = configHome();
    for (const std::string& part : parts)
        path += '/' + part;
    return path + ".ini";
}

// Replaces everything in memory. A file that cannot be read gives an empty profile, not an error.
void ProfileStore::reload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sections.clear();
    std::string text;
    if (!m_path.empty() && readFile(m_path, text))
        m_sections = parseProfileText(text);
}

// The caller holds m_mutex. The returned pointer points into m_sections and is valid only while
// that lock is held.
const ProfileValue* ProfileStore::find(const std::string& section, const std::string& entry) const
{
    for (const ProfileSection& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const auto& [name, value] : s.values) {
            if (sameName(name, entry))
                return &value;
        }
    }
    return nullptr;
}

// Gives nothing when the entry is missing or holds another type, so reading an integer entry as a
// string gives nullopt.
std::optional<std::string> ProfileStore::getString(const std::string& section, const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ProfileValue* value = find(section, entry);
    if (!value || value->type != ProfileValue::Type::String)
        return std::nullopt;
    return value->text;
}

std::optional<std::int32_t> ProfileStore::getInt(const std::string& section, const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ProfileValue* value = find(section, entry);
    if (!value || value->type != ProfileValue::Type::Int)
        return std::nullopt;
    return value->number;
}

std::optional<ProfileBytes> ProfileStore::getBinary(const std::string& section, const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ProfileValue* value = find(section, entry);
    if (!value || value->type != ProfileValue::Type::Binary)
        return std::nullopt;
    return value->bytes;
}

bool ProfileStore::store(const std::string& section, const std::string& entry, ProfileValue value)
{
    // Refused before anything changes. Entry names need no such check, since appendQuoted escapes
    // their line breaks.
    if (section.find_first_of("\r\n") != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy restores memory if the save fails.
    const std::vector<ProfileSection> before = m_sections;
    ProfileSection* target = nullptr;
    for (ProfileSection& s : m_sections) {
        if (sameName(s.name, section))
            target = &s;
    }
    if (!target) {
        m_sections.push_back({section, {}});
        target = &m_sections.back();
    }
    bool replaced = false;
    for (auto& [name, v] : target->values) {
        if (sameName(name, entry)) {
            v = value;
            replaced = true;
        }
    }
    if (!replaced)
        target->values.emplace_back(entry, std::move(value));
    // Writes the whole profile, including all other entries.
    if (save())
        return true;
    m_sections = before;
    return false;
}

bool ProfileStore::writeString(const std::string& section, const std::string& entry, const std::string& value)
{
    ProfileValue v;
    v.type = ProfileValue::Type::String;
    v.text = value;
    return store(section, entry, std::move(v));
}

bool ProfileStore::writeInt(const std::string& section, const std::string& entry, std::int32_t value)
{
    ProfileValue v;
    v.type = ProfileValue::Type::Int;
    v.number = value;
    return store(section, entry, std::move(v));
}

bool ProfileStore::writeBinary(const std::string& section, const std::string& entry, const ProfileBytes& value)
{
    ProfileValue v;
    v.type = ProfileValue::Type::Binary;
    v.bytes = value;
    return store(section, entry, std::move(v));
}

bool ProfileStore::deleteEntry(const std::string& section, const std::string& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<ProfileSection> before = m_sections;
    bool removed = false;
    for (ProfileSection& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (auto it = s.values.begin(); it != s.values.end();) {
            if (sameName(it->first, entry)) {
                it = s.values.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
    }
    // Removing nothing succeeds without a write.
    if (!removed || save())
        return true;
    m_sections = before;
    return false;
}

// With an empty path the profile lives only in memory, and saving counts as success. Callers
// already hold the lock.
bool ProfileStore::save() const
{
    if (m_path.empty())
        return true;
    const std::optional<std::string> text = formatProfileText(m_sections);
    return text && writeFileAtomically(m_path, *text);
}

// Lists only sections that have values, matching what save writes.
std::vector<std::string> ProfileStore::sections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const ProfileSection& s : m_sections) {
        if (!s.values.empty())
            names.push_back(s.name);
    }
    return names;
}

std::vector<std::string> ProfileStore::entries(const std::string& section) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const ProfileSection& s : m_sections) {
        if (sameName(s.name, section)) {
            for (const auto& value : s.values)
                names.push_back(value.first);
        }
    }
    return names;
}

Profile* applicationProfile()
{
    return g_applicationProfile.load();
}

// Returns the previous profile, so the caller can put it back.
Profile* setApplicationProfile(Profile* profile)
{
    return g_applicationProfile.exchange(profile);
}

} // namespace platform
