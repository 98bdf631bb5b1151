// SPDX-License-Identifier: MIT
#include "engine/output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/write_all.hpp"

namespace engine {
namespace {

struct PathParts {
    std::string dir;  // "." for a bare name
    std::string name;
};

PathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string("."), path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// A chain of symbolic links is followed to the name at its end, so that the
// module replaces the file the links name, or creates it, and the links stay,
// as writing through them would. A relative target is taken from the link's
// own directory. False for a loop (or a chain longer than the system would
// follow) and for a name that cannot be looked at; a name at the end that
// does not exist yet is fine, its directory is checked when the file is made.
bool FollowLinks(std::string& path) {
    constexpr int kMaxLinks = 40;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
            return false;
        std::string next(target, static_cast<std::size_t>(length));
        if (next.front() != '/')
            next = SplitPath(path).dir + "/" + next;
        path = std::move(next);
    }
    return false;
}

// Holds back every signal that can be caught while a hidden name is made and
// registered with the exit handler, so that no handler can run while the name
// exists unknown to it.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// Hidden names beside the target: ".NAME." and six random letters or digits.
class HiddenNames {
  public:
    HiddenNames(const std::string& dir, const std::string& name)
        : prefix_(dir + "/." + name + "."), random_(std::random_device{}()) {}

    std::string next() {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string candidate = prefix_;
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[random_() % (sizeof kLetters - 1)];
        return candidate;
    }

  private:
    std::string prefix_;
    std::minstd_rand random_;
};

constexpr int kNameAttempts = 100;

// Makes a new hidden name beside the target with make, which creates the
// entry and fails with EEXIST where the name is taken, trying others then.
// The name that was made goes to claimed and is registered with the exit
// handler, signals held meanwhile.
template <class Make>
bool ClaimHiddenName(const std::string& dir, const std::string& name, std::string& claimed,
                     Make make) {
    HiddenNames names(dir, name);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = names.next();
        const SignalsHeld held;
        if (make(candidate)) {
            claimed = std::move(candidate);
            platform::RegisterExitCleanup(claimed.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The errors by which a kernel or a file system says that it makes no files
// without a name; any other error would stop a named file as well.
bool UnnamedUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

bool OutputFile::create(const std::string& target) {
    discard();
    failed_ = false;
    target_exists_ = false;
    if (target.empty())
        return false;
    target_ = target;
    if (!FollowLinks(target_))
        return false;

    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        // Only a regular file that may be written is replaced.
        if (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0)
            return false;
        target_exists_ = true;
        target_mode_ = st.st_mode & 07777;
        target_uid_ = st.st_uid;
        target_gid_ = st.st_gid;
    }

    auto [dir, name] = SplitPath(target_);
    if (name.empty())
        return false;
    if (name.size() > 200)
        name.resize(200);
    dir_ = std::move(dir);
    name_ = std::move(name);

    // 0666 as fopen would use; the umask applies.
    if (kind_ == TemporaryKind::Unnamed) {
        const int fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Commit names the file through its entry in /proc; without /proc
            // it could not be put in place, so a named file is made instead.
            struct stat entry;
            if (::lstat(ProcPath(fd).c_str(), &entry) == 0) {
                fd_ = fd;
                unnamed_ = true;
                return true;
            }
            ::close(fd);
        } else if (!UnnamedUnsupported(errno)) {
            return false;
        }
    }

    return ClaimHiddenName(dir_, name_, temp_path_, [this](const std::string& candidate) {
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    });
}

bool OutputFile::giveName() {
    const std::string proc = ProcPath(fd_);
    return ClaimHiddenName(dir_, name_, temp_path_, [&](const std::string& candidate) {
        int linked =
            ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
        return linked == 0;
    });
}

void OutputFile::write(const char* text, std::size_t length) {
    if (fd_ < 0 || failed_)
        return;
    // Run by run: the text up to each line feed, then CR LF for it.
    const char* end = text + length;
    while (text < end) {
        const auto* line_feed =
            static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
        if (line_feed == nullptr) {
            module_.append(text, end);
            break;
        }
        module_.append(text, line_feed);
        module_.append("\r\n", 2);
        text = line_feed + 1;
    }
}

bool OutputFile::flush() {
    const bool written = platform::WriteAll(fd_, module_.data(), module_.size());
    module_.clear();
    if (!written)
        failed_ = true;
    return written;
}

bool OutputFile::commit(const std::function<void()>& before_rename) {
    if (fd_ < 0)
        return false;
    bool ok = !failed_ && flush();
    if (ok && target_exists_) {
        // The owner and group too, where the process may give them (root may,
        // others only a group they belong to); the mode after, since a change
        // of owner clears the set-id bits.
        [[maybe_unused]] const bool given = ::fchown(fd_, target_uid_, target_gid_) == 0 ||
                                            ::fchown(fd_, static_cast<uid_t>(-1), target_gid_) == 0;
        ok = ::fchmod(fd_, target_mode_) == 0;
    }
    if (ok)
        ok = ::fsync(fd_) == 0 || errno == EINVAL;
    // A file without a name gets its hidden name only now, complete and on
    // disk, for the moment until the rename.
    if (ok && unnamed_)
        ok = giveName();
    const int fd = fd_;
    fd_ = -1;
    unnamed_ = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && before_rename)
        before_rename();
    if (ok)
        ok = ::rename(temp_path_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    platform::UnregisterExitCleanup(temp_path_.c_str());
    temp_path_.clear();

    // Make the rename itself durable; a failure here loses nothing written.
    const int dir_fd = ::open(SplitPath(target_).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

void OutputFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        platform::UnregisterExitCleanup(temp_path_.c_str());
        temp_path_.clear();
    }
    module_.clear();
    module_.shrink_to_fit();
}

}  // namespace engine
