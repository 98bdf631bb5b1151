// SPDX-License-Identifier: MIT
#pragma once
// Turns the bytes that the terminal sends into keys and mouse reports. Only
// decoding: what a key does is bound in platform/screen/key_bindings.
//
// A key's or a mouse report's escape sequence may arrive in pieces (ssh, a
// slow line): the decoder holds the start of a sequence, or of a UTF-8
// character, until its last byte comes, however many reads that takes. A
// sequence that names no key, and bytes that make no character, are
// dropped whole; no byte of a sequence ever becomes a typed character.
//
// Esc means nothing to the program. A lone Esc is told from the start of a
// sequence by the byte after it: '[' and 'O' begin one (and so do the first
// bytes of any other sequence of the table); anything else is a key of its
// own, so a letter typed right after Esc is typed as usual.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/terminal.hpp"
#include "platform/terminal/sgr_mouse.hpp"

namespace platform {

struct KeySequence {
    std::string bytes;  // starts with ESC
    Key key;
};

// The cursor and editing keys as xterm and its kin send them, in both
// cursor key modes (normal and application), with Shift-Tab and F1.
const std::vector<KeySequence>& StandardKeySequences();

struct TerminalInput {
    enum class Kind : std::uint8_t {
        Key,      // `key` holds it
        Mouse,    // `mouse` holds the report, in terminal rows and columns
        Suspend,  // the terminal's suspend character (Ctrl-Z)
    } kind = Kind::Key;
    Event key;
    SgrMouse mouse;
};

class KeyDecoder {
  public:
    struct Options {
        bool utf8 = true;       // the locale's characters are UTF-8; else one byte each
        int suspend_byte = -1;  // the suspend character, -1 for none
        // Sequences of the terminal's own description, besides the standard ones.
        std::vector<KeySequence> sequences;
    };
    explicit KeyDecoder(Options options);

    // Bytes as read from the terminal, in order.
    void feed(std::string_view bytes);
    // What the bytes fed so far have completed, first in first out.
    std::optional<TerminalInput> next();
    // Whether the start of a sequence or character waits for its rest.
    bool holdsPart() const { return !part_.empty(); }
    // The rest will not come: a lone Esc is given as Escape, any other part
    // is dropped.
    void giveUpPart();

  private:
    void take(std::uint8_t byte);
    void takeFirst(std::uint8_t byte);
    void takeInSequence(std::uint8_t byte);
    void takeInCharacter(std::uint8_t byte);
    void endSequence();  // the sequence in part_ is whole: its key, its report or nothing
    void character(char32_t code);
    void key(Key k);
    bool startsKnownSequence(std::string_view bytes) const;

    Options options_;
    std::string part_;            // an unfinished sequence (from ESC) or character
    std::size_t char_length_{0};  // the length of the UTF-8 character begun in part_
    bool overlong_ = false;       // the sequence in part_ went on past its longest
    std::deque<TerminalInput> ready_;
};

}  // namespace platform
