# SPDX-License-Identifier: MIT
# The manual page as a Windows user reads it: what it says of terminal
# types, locales, signals and DOS-style names on the host is said in
# Windows' terms instead.
#   cmake -DIN=<xpklink.1> -DOUT=<file> -P ManualForWindows.cmake
# Each passage must be found: a manual page whose text has changed stops the
# build here rather than leaving the Linux words in the ZIP.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} page)

function(replace_passage old new)
    string(FIND "${page}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${IN}: the passage to put in Windows' terms is not there:\n${old}")
    endif()
    string(REPLACE "${old}" "${new}" page "${page}")
    set(page "${page}" PARENT_SCOPE)
endfunction()

replace_passage("Names are typed DOS-style: \\e and / both separate directories, a drive
prefix such as C: is ignored, and a name that does not exist as typed is
found without regard to case. The terminal must be at least 80 columns by 24
rows: in one of exactly 24 rows the form shows without its row 24, which
holds only the background."
"Names are Windows names: \\e and / both separate directories, a drive
letter names the drive, and case does not matter. The console must be at
least 80 columns by 24 rows: in one of exactly 24 rows the form shows
without its row 24, which holds only the background.")
# No job control on the console.
replace_passage(".TP
.B Ctrl-Z
suspends the form and gives the terminal back as on exit;
.B fg
brings it back, drawn anew.
" "")
replace_passage("Arguments are read as UTF-8 and become the code page 437 characters the
form would hold:"
"Arguments become the code page 437 characters
the form would hold:")
replace_passage("On the host the names are UTF-8 again.
" "")

# The environment: the terminal type and the locale are Linux's.
string(REGEX MATCH "\n\\.SH ENVIRONMENT\n.*\n\\.SH EXIT STATUS\n" environment "${page}")
if(environment STREQUAL "")
    message(FATAL_ERROR "${IN}: no ENVIRONMENT section before EXIT STATUS")
endif()
replace_passage("${environment}" "
.SH ENVIRONMENT
On Windows
.B xpklink
reads no environment variable.
.SH EXIT STATUS
")

replace_passage("In both uses a signal that ends the program (such as Ctrl-C or
.BR SIGTERM )
ends it as that signal does, after giving the terminal back and removing
the temporary file; a shell reports this as 128 plus the signal's number,
130 for Ctrl-C."
"In both uses Ctrl-C, Ctrl-Break or closing the console window ends the
program after giving the console back and removing the temporary file;
its exit status is then 0xC000013A (\\-1073741510), as cmd and PowerShell
report it for a program that Ctrl-C ended.")
replace_passage("The binary and the prototype file must be regular files (a link to one
counts): a directory, device, terminal, pipe or socket is refused without
being read, and so is every file of the proc and sys file systems; a link
of /proc such as
.I /dev/stdin
counts as the file it leads to.
The module is refused before anything is read, and no file is made, where
it could never be put in place: in an append-only or immutable directory,
as an append-only or immutable file, as another user's file in a sticky
directory that is not the user's either, on the proc or sys file systems,
or reached through one of /proc's own links such as
.IR /dev/stdout ."
"The binary and the prototype file must be files on a disk: a device name
such as CON, NUL, AUX, COM1 or LPT1, with or without an extension, is
refused by its name before anything is opened, as an input or as the
module.
A read-only module is refused before anything is read.")
replace_passage("there is no terminal to run in," "there is no console to run in,")
replace_passage(".BR make (1),
.BR terminfo (5),
.BR locale (7)" ".BR make (1)")
file(WRITE ${OUT} "${page}")
