#pragma once
// The interface source module on its way to disk. It is written to a new
// temporary file beside the target, line feeds stored as CR LF, and renamed
// over the target only by Commit, after everything was written, flushed and
// closed without error. Until then an existing target stays as it was; a file
// that is dropped (failure, exception) is removed.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace engine {

// Where the generator's text goes: line feeds as written, no translation.
class TextOutput {
  public:
    virtual void Write(const char* text, std::size_t length) = 0;

  protected:
    ~TextOutput() = default;
};

class OutputFile final : public TextOutput {
  public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for the target (a host path). False when no
    // file can be created there, or the target is a directory or a file that
    // may not be written.
    bool Create(const std::string& target);

    // Appends text; each line feed is stored as a carriage return and a line
    // feed. A failure is remembered and reported by Commit.
    void Write(const char* text, std::size_t length) override;

    // Flushes, syncs and closes the temporary file and renames it over the
    // target, which keeps an existing file's permissions and, where the
    // process may give them, its owner and group. False on any
    // failure; the temporary file is then removed and the target untouched.
    bool Commit();

    // Closes and removes the temporary file, if there is one.
    void Discard() noexcept;

    const std::string& temporary_path() const { return temp_path_; }

  private:
    bool Flush();

    std::string target_;
    std::string temp_path_;
    int fd_ = -1;
    bool failed_ = false;
    bool target_exists_ = false;
    unsigned target_mode_ = 0;
    uid_t target_uid_ = 0;
    gid_t target_gid_ = 0;
    std::size_t used_ = 0;
    char buffer_[8192];
};

}  // namespace engine
