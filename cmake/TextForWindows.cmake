# SPDX-License-Identifier: MIT
# A text file as Windows' own tools show it: CR LF line ends, and without the
# overstrikes ("X<BS>X" bold, "_<BS>X" underline) that a manual page
# rendered for a terminal holds.
#   cmake -DIN=<file> -DOUT=<file> -P TextForWindows.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} text)
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
