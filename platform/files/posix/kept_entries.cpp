// SPDX-License-Identifier: MIT
#include "platform/files/posix/kept_entries.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "platform/files/file_descriptor.hpp"

namespace platform {

bool IsAppendOnlyOrImmutable(int dir, const char* name) {
    // statx tells without opening the file, where the file system reports
    // these attributes at all.
    struct statx attributes;
    if (::statx(dir, name, AT_SYMLINK_NOFOLLOW, 0, &attributes) != 0)
        return IsAppendOnlyOrImmutable(dir, name, std::nullopt);
    return IsAppendOnlyOrImmutable(
        dir, name, StatxAttributes{attributes.stx_attributes_mask, attributes.stx_attributes});
}

bool IsAppendOnlyOrImmutable(int dir, const char* name, std::optional<StatxAttributes> told) {
    constexpr std::uint64_t kKept = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    if (told && (told->known & kKept) == kKept)
        return (told->set & kKept) != 0;
    // Elsewhere the flags that chattr sets, from the file opened for reading
    // (which acts on no regular file or directory).
    const FileDescriptor file(
        ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    int flags = 0;
    if (!file || ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

}  // namespace platform
