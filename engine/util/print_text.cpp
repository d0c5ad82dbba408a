/*
 * Prints text through one replaceable printer. SetTextPrinter swaps the installed function under a
 * mutex and hands back the old one. PrintText copies the installed printer under the lock and
 * calls it outside the lock, using printThroughCommand when none is installed. ShowReportFile
 * reads a file, shows a message when it cannot be opened or is not a regular file, and prints its
 * bytes.
 */
#include "engine/util/print_text.h"

#include "engine/util/file_io.h"
#include "engine/util/path.h"
#include "engine/util/program_title.h"
#include "engine/util/text.h"
#include "platform/core/message_service.h"

#include "platform/core/print_command.h"
#include "platform/core/proven_file.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace engine {
namespace {

// The default printer: the text goes to a temporary file, which the print command (platform's
// printFile: OMBAGEN_PRINT_COMMAND or "lp", run without a shell) is given by name.
bool printThroughCommand(const std::string& text, const std::string& /*documentName*/)
{
    std::string folder = GetEnvironmentText("TMPDIR");
    if (folder.empty())
        folder = "/tmp";
    std::string name = folder + "/ombagen-print-XXXXXX";
    // mkstemp rewrites the X's of name in place and creates an empty file, which WriteWholeFile
    // then fills by name.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    bool ok = WriteWholeFile(name, text);
    // The file as this program made and wrote it is the one removed once printed.
    const platform::FileProof made = platform::FileProof::ofPath(name);
    // The command is not run when the write failed, but the file is still removed.
    ok = ok && platform::printFile(name).ok;
    platform::RemoveProvenFile(name, made);
    return ok;
}

std::mutex& printerMutex()
{
    static std::mutex mutex;
    return mutex;
}

TextPrinter& installedPrinter()
{
    static TextPrinter printer;
    return printer;
}

} // namespace

TextPrinter SetTextPrinter(TextPrinter printer)
{
    std::lock_guard<std::mutex> lock(printerMutex());
    // The old printer is returned so that a caller can put it back.
    TextPrinter previous = std::move(installedPrinter());
    installedPrinter() = std::move(printer);
    return previous;
}

bool PrintText(const std::string& text)
{
    TextPrinter printer;
    {
        std::lock_guard<std::mutex> lock(printerMutex());
        // The call happens outside the lock, so a slow printer never blocks SetTextPrinter.
        printer = installedPrinter();
    }
    if (!printer)
        printer = printThroughCommand;
    return printer(text, ProgramTitle());
}

bool ShowReportFile(const std::string& path)
{
    std::string bytes;
    const std::string native = MakeNativePath(path);
    const ReadResult result = ReadWholeFile(native, bytes);
    switch (result) {
    case ReadResult::OpenFailed:
        platform::messageBox(FormatText("Unable to open file '%s'", path.c_str()), ProgramTitle());
        return false;
    case ReadResult::NotRegular:
        platform::messageBox(FormatText("Unable to read file '%s': %s", path.c_str(),
                                        ReadFailureReason(result, native).c_str()),
                             ProgramTitle());
        return false;
    case ReadResult::ReadFailed:
    // These failures end without a message.
    case ReadResult::NoMemory:
        return false;
    case ReadResult::Ok:
        break;
    }
    return PrintText(bytes);
}

} // namespace engine
