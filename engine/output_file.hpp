// SPDX-License-Identifier: MIT
#pragma once
// The interface source module on its way to disk. It is written to a new
// temporary file beside the target, line feeds stored as CR LF, and renamed
// over the target only by Commit, after everything was written, flushed and
// closed without error. Until then an existing target stays as it was; a file
// that is dropped (failure, exception) is removed.
//
// Where the file system offers it the temporary file has no name at all
// (O_TMPFILE) until it is complete: Commit links it to a hidden name and
// renames that over the target, so not even SIGKILL or a power cut leaves a
// file behind. Elsewhere it is a hidden file ".NAME.xxxxxx" from the start,
// which the exit and signal handlers remove.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Where the generator's text goes: line feeds as written, no translation.
class TextOutput {
  public:
    virtual void write(const char* text, std::size_t length) = 0;

  protected:
    ~TextOutput() = default;
};

// How the temporary file is made: without a name where the file system
// allows it, else named; or named in any case.
enum class TemporaryKind { Unnamed, Named };

class OutputFile final : public TextOutput {
  public:
    explicit OutputFile(TemporaryKind kind = TemporaryKind::Unnamed) : kind_(kind) {}
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for the target (a host path). False when no
    // file can be created there, or the target is a directory or a file that
    // may not be written.
    bool create(const std::string& target);

    // Appends text; each line feed is stored as a carriage return and a line
    // feed. The module is held until Commit writes it in one piece; lack of
    // memory to hold it throws std::bad_alloc.
    void write(const char* text, std::size_t length) override;

    // Flushes, syncs and closes the temporary file and renames it over the
    // target, which keeps an existing file's permissions and, where the
    // process may give them, its owner and group. False on any
    // failure; the temporary file is then removed and the target untouched.
    // before_rename runs once the file is complete and closed, right before
    // the rename: the last moment at which the program may still end (it may
    // throw) and leave the target as it was.
    bool commit(const std::function<void()>& before_rename = {});

    // Closes and removes the temporary file, if there is one.
    void discard() noexcept;

    // The temporary file's name while it has one.
    const std::string& temporaryPath() const { return temp_path_; }
    // True while the temporary file has no name.
    bool unnamed() const { return unnamed_; }

  private:
    bool flush();
    bool giveName();

    TemporaryKind kind_;
    std::string target_;
    std::string dir_;   // of the target, where the temporary file stands
    std::string name_;  // of the target, cut for the hidden name
    std::string temp_path_;
    bool unnamed_ = false;
    int fd_ = -1;
    bool failed_ = false;
    bool target_exists_ = false;
    unsigned target_mode_ = 0;
    uid_t target_uid_ = 0;
    gid_t target_gid_ = 0;
    std::string module_;  // the whole module, written in one piece by Commit
};

}  // namespace engine
