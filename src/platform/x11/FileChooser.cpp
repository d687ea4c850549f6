/*
 * Picks a file path to open or save. Choose first tries the desktop portal, and only when that is
 * unavailable runs zenity or else kdialog, found on PATH, as a child process whose standard output
 * is the chosen path. RunProgram waits on both the X connection and the child's output pipe
 * through ModalEvents, so other windows keep being served while the dialog is open. CommandFor
 * builds each program's arguments. The printed path is trimmed, gets a default extension when
 * saving, and gives the folder for the next time.
 */
#include "platform/x11/FileChooser.h"

#include "platform/x11/PortalFileChooser.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

// Handed to posix_spawnp so the dialog inherits this process's environment, including the DISPLAY
// it must connect to.
extern char** environ;

namespace platform::x11 {

namespace {

// Tried in this order; the first one found on PATH is the one run.
constexpr const char* kPrograms[] = {"zenity", "kdialog"};

// Looks in each PATH folder for an executable of that name, skipping empty entries. Without PATH,
// two fixed folders are searched.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Splits at whitespace: "wav aif" gives {"wav", "aif"}.
std::vector<std::string> ExtensionsOf(const std::string& list) {
    std::istringstream words(list);
    std::vector<std::string> extensions;
    for (std::string word; words >> word;) extensions.push_back(word);
    return extensions;
}

// A folder the caller gave is kept as it is. Otherwise the start is HOME's Desktop if that is a
// folder, else HOME, or the root without HOME. These always end in '/', so Choose can append a
// file name.
std::string StartFolder(const std::string& folder) {
    if (!folder.empty()) return folder;
    const char* home = std::getenv("HOME");
    const std::string base = home ? home : "/";
    struct stat status {};
    if (stat((base + "/Desktop").c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return base + "/Desktop/";
    }
    return base + "/";
}

// Runs the program and reads what it prints; false when it could not start or was stopped.
bool RunProgram(ModalEvents& events, const std::vector<std::string>& command, std::string& output,
                int& status) {
    int pipeEnds[2];
    // Both ends are close-on-exec, so only the dup2 onto standard output reaches the child.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed, so read sees end-of-file once the child exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    bool finished = false;
    bool stopped = false;
    XEvent event;
    while (!finished) {
        // A false return means the modal wait was stopped, and the child is then ended below.
        if (!events.NextEvent(event, pipeEnds[0])) {
            stopped = true;
            break;
        }
        // An event type of 0 is taken as the pipe being readable; any real X event is served
        // elsewhere.
        if (event.type != 0) {
            events.ServeElsewhere(event);
            continue;
        }
        char buffer[512];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) output.append(buffer, std::size_t(got));
        // Reading ends at end-of-file or at an error other than EINTR or EAGAIN, which just wait
        // again.
        finished = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
    }
    close(pipeEnds[0]);
    // A stopped child is sent SIGTERM. Either way it is reaped so that `status` holds its exit.
    if (stopped) kill(child, SIGTERM);
    waitpid(child, &status, 0);
    return !stopped;
}

}  // namespace

// The extension list becomes one pattern string: "wav aif" gives "*.wav *.aif". zenity always gets
// a title and takes the start path through --filename. Any other program name gets kdialog's
// arguments, where the owner's window id, a non-empty title, the start path and the patterns are
// separate words.
std::vector<std::string> FileChooser::CommandFor(const std::string& program, FileAction action,
                                                 const std::string& startPath,
                                                 const std::string& extensions,
                                                 unsigned long owner, const std::string& title) {
    std::string patterns;
    for (const std::string& extension : ExtensionsOf(extensions)) {
        patterns += (patterns.empty() ? "*." : " *.") + extension;
    }
    const bool save = action == FileAction::kSave;
    if (program == "zenity") {
        std::vector<std::string> command{"zenity", "--file-selection",
                                         "--title=" + TitleOf(action, title),
                                         "--filename=" + startPath};
        if (save) command.insert(command.end(), {"--save", "--confirm-overwrite"});
        if (!patterns.empty()) command.push_back("--file-filter=" + patterns);
        return command;
    }
    std::vector<std::string> command{"kdialog"};
    if (owner) command.insert(command.end(), {"--attach", std::to_string(owner)});
    if (!title.empty()) command.insert(command.end(), {"--title", title});
    command.push_back(save ? "--getsavefilename" : "--getopenfilename");
    command.push_back(startPath);
    if (!patterns.empty()) command.push_back(patterns);
    return command;
}

std::string FileChooser::TitleOf(FileAction action, const std::string& title) {
    if (!title.empty()) return title;
    return action == FileAction::kSave ? "Save" : "Open";
}

// Only the last path component is checked, and a dot anywhere in it counts as an extension.
// "/a/song" with "wav aif" gives "/a/song.wav", while "/a/song.mp3" and a path ending in '/' stay
// unchanged.
std::string FileChooser::WithDefaultExtension(const std::string& path,
                                              const std::string& extensions) {
    const std::vector<std::string> list = ExtensionsOf(extensions);
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (list.empty() || name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + list.front();
}

// "/a/b.wav" gives "/a/"; a path without a slash gives an empty folder.
std::string FileChooser::FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileChooser::Outcome FileChooser::Choose(ModalEvents& events, FileAction action, std::string& path,
                                         std::string& folder, const std::string& extensions,
                                         unsigned long owner, const std::string& title) {
    // The default folder is resolved before the portal runs, so the portal starts there too.
    folder = StartFolder(folder);
    const Outcome byPortal =
        PortalFileChooser::Choose(events, action, path, folder, extensions, owner, title);
    // A choice or a cancel from the portal is final; only kUnavailable falls through to the dialog
    // programs.
    if (byPortal != Outcome::kUnavailable) return byPortal;
    // The file name part of `path` is appended to the folder. When there is no slash, rfind gives
    // npos and npos + 1 is 0, so the whole path is used.
    const std::string start = folder + (path.empty() ? "" : path.substr(path.rfind('/') + 1));
    for (const char* program : kPrograms) {
        if (!OnPath(program)) continue;
        std::string output;
        int status = 0;
        const auto command = CommandFor(program, action, start, extensions, owner, title);
        // If the program could not start or the wait was stopped, the loop ends without trying the
        // next program.
        if (!RunProgram(events, command, output, status)) break;
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        // A failed exit or no printed path counts as a cancel, and `path` is cleared.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
            path.clear();
            return Outcome::kCancelled;
        }
        path = action == FileAction::kSave ? WithDefaultExtension(output, extensions) : output;
        folder = FolderOf(path);
        return Outcome::kChosen;
    }
    path.clear();
    // Reached when no program is on PATH, or when a run could not start or was stopped. It gives
    // kCancelled if either program is installed, else kUnavailable. `folder` keeps the start
    // folder.
    return OnPath(kPrograms[0]) || OnPath(kPrograms[1]) ? Outcome::kCancelled : Outcome::kUnavailable;
}

}  // namespace platform::x11
