// SPDX-License-Identifier: MIT
#pragma once
// What the kernel itself serves as files: the pseudo-file systems of proc and
// sys, whose files are no user's data. Reading some of them takes data away
// from others (/proc/kmsg, a trace pipe), and /proc's links name open files
// and processes rather than paths, so that a path read out of one may lead to
// a file that was never meant (a deleted file's "NAME (deleted)").

namespace platform {

// True when the open descriptor (O_PATH will do) lies on proc, sys or one of
// the kernel's file systems mounted beneath /sys (debugfs, tracefs).
bool IsOnKernelFileSystem(int fd);

// True when the open directory lies on proc, whose links are not paths.
bool IsOnProc(int dir);

}  // namespace platform
