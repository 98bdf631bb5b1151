// SPDX-License-Identifier: MIT
#include "platform/files/file_replacement.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/write_all.hpp"
#include "platform/files/posix/kept_entries.hpp"
#include "platform/files/posix/kernel_files.hpp"

namespace platform {
namespace {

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

// Hidden names beside the target: ".NAME." and six random letters or digits,
// NAME cut so that the whole stays a name the system takes.
class HiddenNames {
  public:
    explicit HiddenNames(const std::string& name)
        : prefix_("." + name.substr(0, 200) + "."), random_(std::random_device{}()) {}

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

// Makes a new hidden name in the held directory with make, which creates the
// entry and fails with EEXIST where the name is taken, trying others then;
// the names are random ones unless a source is given. The name that was made
// goes to claimed and is registered with the exit handler, signals held
// meanwhile.
template <class Make>
bool ClaimHiddenName(const HeldName& target, const FileReplacement::NameSource& source,
                     std::string& claimed, Make make) {
    HiddenNames random(target.name);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = source ? source() : random.next();
        const SignalsHeld held;
        if (make(candidate)) {
            claimed = std::move(candidate);
            RegisterExitCleanup(target.dir.get(), claimed.c_str());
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

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// In a sticky directory only the file's owner, the directory's owner and a
// process that may act for any owner (root) may rename over a file.
bool StickyForbidsReplacing(int dir, const struct stat& file) {
    struct stat parent;
    if (::fstat(dir, &parent) != 0 || (parent.st_mode & S_ISVTX) == 0)
        return false;
    const uid_t me = ::geteuid();
    return me != 0 && file.st_uid != me && parent.st_uid != me;
}

}  // namespace

ReplacementStatus FileReplacement::fail(int error) {
    discard();
    target_ = {};
    return {ReplacementEnd::Failed, error};
}

ReplacementStatus FileReplacement::open(const std::string& host_path,
                                        std::span<const FileIdentity> protect) {
    discard();
    target_ = {};
    write_error_ = 0;
    target_exists_ = false;
    protected_.assign(protect.begin(), protect.end());
    if (const int error = HoldLastName(host_path, target_); error != 0)
        return fail(error);
    const int dir = target_.dir.get();
    const char* name = target_.name.c_str();
    // A directory of proc or sys holds the kernel's files, never a module.
    if (IsOnKernelFileSystem(dir))
        return fail(kNotRegularFile);

    struct stat st;
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (isProtected(IdentityOf(st))) {
            target_ = {};
            return {ReplacementEnd::IsProtected, 0};
        }
        // Only a regular file that may be written is replaced.
        if (!S_ISREG(st.st_mode))
            return fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
        if (::faccessat(dir, name, W_OK, AT_EACCESS) != 0)
            return fail(errno);
        if (StickyForbidsReplacing(dir, st))
            return fail(EPERM);
        // An append-only or immutable module can be written, but never
        // renamed over.
        if (IsAppendOnlyOrImmutable(dir, name))
            return fail(EPERM);
        target_exists_ = true;
        target_mode_ = st.st_mode & 07777;
        target_uid_ = st.st_uid;
        target_gid_ = st.st_gid;
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    // A directory that lets no name be renamed away would keep the
    // temporary file for good, and the module could not be put in place.
    if (IsAppendOnlyOrImmutable(dir, "."))
        return fail(EPERM);

    // 0666 as fopen would use; the umask applies.
    if (kind_ == TemporaryKind::Unnamed) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Commit names the file through its entry in /proc where it
            // cannot do so by the descriptor alone; without /proc a named
            // file is made instead.
            struct stat entry;
            if (::lstat(ProcPath(fd).c_str(), &entry) == 0) {
                fd_ = fd;
                unnamed_ = true;
                return {};
            }
            ::close(fd);
        } else if (!UnnamedUnsupported(errno)) {
            return fail(errno);
        }
    }
    const bool made =
        ClaimHiddenName(target_, names_, temp_name_, [&](const std::string& candidate) {
            fd_ = ::openat(dir, candidate.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd_ >= 0;
        });
    return made ? ReplacementStatus{} : fail(errno);
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0 || write_error_ != 0)
        return;
    if (!WriteAll(fd_, bytes.data(), bytes.size()))
        write_error_ = errno != 0 ? errno : EIO;
}

bool FileReplacement::giveName() {
    const std::string proc = ProcPath(fd_);
    return ClaimHiddenName(target_, names_, temp_name_, [&](const std::string& candidate) {
        int linked = ::linkat(AT_FDCWD, proc.c_str(), target_.dir.get(), candidate.c_str(),
                              AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(fd_, "", target_.dir.get(), candidate.c_str(), AT_EMPTY_PATH);
        return linked == 0;
    });
}

ReplacementStatus FileReplacement::commit(const std::function<void()>& before_rename) {
    if (fd_ < 0)
        return fail(EBADF);
    if (write_error_ != 0)
        return fail(write_error_);
    int error = 0;
    auto check = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
        return ok;
    };
    bool ok = true;
    if (target_exists_) {
        // The owner and group too, where the process may give them (root may,
        // others only a group they belong to); the mode after, since a change
        // of owner clears the set-id bits.
        [[maybe_unused]] const bool given = ::fchown(fd_, target_uid_, target_gid_) == 0 ||
                                            ::fchown(fd_, static_cast<uid_t>(-1), target_gid_) == 0;
        ok = check(::fchmod(fd_, target_mode_) == 0);
    }
    if (ok)
        ok = check(::fsync(fd_) == 0 || errno == EINVAL);
    // A file without a name gets its hidden name only now, complete and on
    // disk, for the moment until the rename.
    if (ok && unnamed_)
        ok = check(giveName());
    const int fd = fd_;
    fd_ = -1;
    unnamed_ = false;
    if (!check(::close(fd) == 0) || !ok)
        return fail(error);
    if (before_rename)
        before_rename();

    const int dir = target_.dir.get();
    struct stat st;
    if (::fstatat(dir, target_.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        isProtected(IdentityOf(st))) {
        discard();
        target_ = {};
        return {ReplacementEnd::IsProtected, 0};
    }
    if (::renameat(dir, temp_name_.c_str(), dir, target_.name.c_str()) != 0)
        return fail(errno);
    UnregisterExitCleanup(dir, temp_name_.c_str());
    temp_name_.clear();

    // Make the rename itself durable; a failure here loses nothing written.
    const int synced = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (synced >= 0) {
        ::fsync(synced);
        ::close(synced);
    }
    target_ = {};
    return {};
}

void FileReplacement::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    if (!temp_name_.empty()) {
        ::unlinkat(target_.dir.get(), temp_name_.c_str(), 0);
        UnregisterExitCleanup(target_.dir.get(), temp_name_.c_str());
        temp_name_.clear();
    }
}

}  // namespace platform
