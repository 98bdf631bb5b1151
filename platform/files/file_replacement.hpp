// SPDX-License-Identifier: MIT
#pragma once
// Replacing a file safely: the one place where a file of the user's is
// written over.
//
// The new content goes to a temporary file beside the target and is renamed
// over the target only by commit, once everything was written, synced and
// closed without error; until then an existing target stays as it was, and
// a replacement that is dropped (a failure, an exception) leaves nothing.
// The target keeps an existing file's permissions and, where the process
// may give them, its owner and group.
//
// From open to the rename the directory of the target is held open and
// every step names the files relative to it, so a directory of the path that
// is renamed or swapped for a link meanwhile changes nothing: the new file
// goes where the target was checked, and nothing is left anywhere else. Links
// are followed as HoldLastName says. Files that must not be replaced (the
// inputs the new content was made from) are checked when the target is
// opened and once more right before the rename.
//
// Where the file system offers it the temporary file has no name at all
// (O_TMPFILE) until it is complete: commit links it to a hidden name and
// renames that over the target, so not even SIGKILL or a power cut leaves a
// file behind. Elsewhere it is a hidden file ".NAME.xxxxxx" from the start,
// which the exit and signal handlers remove.
//
// On Windows (windows/file_replacement_windows.cpp) the directories of the
// target's path are held from open to the rename (HeldDirectories), and the
// target and the temporary file are named by the resolved name of the
// target's directory. The temporary file is a hidden file beside the target
// from the start, marked to be deleted when it is closed, so that a process
// ended in any way leaves nothing; commit clears the mark right before it
// puts the file in place with ReplaceFileW, which keeps the replaced file's
// attributes, or MoveFileExW for a new file. before_rename runs while the
// file is still open and marked. Links are followed by the system; the
// errors are those of GetLastError.

#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_identity.hpp"
#include "platform/files/held_name.hpp"
#ifdef _WIN32
#include "platform/files/windows/held_directories.hpp"
#endif

namespace platform {

// How the temporary file is made: without a name where the file system
// allows it, else named; or named in any case.
enum class TemporaryKind { Unnamed, Named };

enum class ReplacementEnd {
    Done,
    IsProtected,  // the target is one of the files that must not be replaced
    Failed,       // the system refused; the error says why
};

struct ReplacementStatus {
    ReplacementEnd end = ReplacementEnd::Done;
    int system_error = 0;  // errno, for Failed; 0 when the system gave none

    bool done() const { return end == ReplacementEnd::Done; }
};

class FileReplacement {
  public:
    explicit FileReplacement(TemporaryKind kind = TemporaryKind::Unnamed) : kind_(kind) {}
    ~FileReplacement() { discard(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Holds the target's directory and creates the temporary file there.
    // IsProtected when the target, its links followed, is one of the
    // protected files. Failed when no file can be created there, or when the
    // target could not be replaced in the end: a directory or anything but a
    // regular file, a file the process may not write, in a sticky directory
    // a file of another user that the process may not rename over, an
    // append-only or immutable file or directory (EPERM), or a directory of
    // proc or sys (kNotRegularFile); said here rather than after all the
    // work, and before anything is made.
    ReplacementStatus open(const std::string& host_path, std::span<const FileIdentity> protect);

    // Writes the bytes as they are, after those written before.
    void write(std::string_view bytes);

    // Gives the file its owner and mode, syncs, names and closes it, and
    // renames it over the target. before_rename runs once the file is
    // complete and closed, right before the rename: the last moment at which
    // the program may still end (it may throw) and leave the target as it
    // was. The target is then checked against the protected files once
    // more. Anything but Done leaves the target untouched and removes the
    // temporary file.
    ReplacementStatus commit(const std::function<void()>& before_rename = {});

    // Closes and removes the temporary file, if there is one.
    void discard() noexcept;

    // The temporary file's name in the held directory while it has one (on
    // Windows its whole name, after the directory's resolved name).
    const std::string& temporaryName() const { return temp_name_; }
    // True while the temporary file has no name.
    bool unnamed() const { return unnamed_; }

#ifndef _WIN32
    // Where the temporary file's hidden names come from: random ones, unless
    // a test gives its own to show that a name already taken is never
    // opened, whatever the names are.
    using NameSource = std::function<std::string()>;
    void useNames(NameSource names) {
        names_ = std::move(names);
    }
#endif

  private:
    ReplacementStatus fail(int error);
    bool isProtected(const FileIdentity& file) const {
        return std::find(protected_.begin(), protected_.end(), file) != protected_.end();
    }
    bool giveName();

    TemporaryKind kind_;
    HeldName target_;
    std::string temp_name_;
    std::vector<FileIdentity> protected_;
    bool unnamed_ = false;
    int fd_ = -1;
    int write_error_ = 0;
    bool target_exists_ = false;
#ifdef _WIN32
    // The directories held, and the file replaced by its resolved name in
    // the last of them, and its attributes.
    HeldDirectories held_;
    std::string target_path_;
    unsigned long target_attributes_ = 0;
#else
    NameSource names_;
    mode_t target_mode_ = 0;
    uid_t target_uid_ = 0;
    gid_t target_gid_ = 0;
#endif
};

}  // namespace platform
