// SPDX-License-Identifier: MIT
// What the decoder makes of the bytes a terminal sends: the sequences of the
// keys and mouse reports, whole or in pieces, control characters, UTF-8 and
// bytes that make no character. It gives keys only; what they do is the key
// table's.

#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// What came out, one word each: a key's name, "'x'" for a typed character
// (its code page 437 byte in hex when not ASCII), "click R,C", "wheel-up R,C",
// "mouse-other", "suspend".
std::string Describe(const TerminalInput& in) {
    static constexpr const char* kKeys[] = {"Char",   "Enter",    "Tab",       "BackTab", "Up",
                                            "Down",   "Left",     "Right",     "Home",    "End",
                                            "PageUp", "PageDown", "Backspace", "Delete",  "Insert",
                                            "F1",     "Escape",   "CtrlC",     "Other"};
    switch (in.kind) {
        case TerminalInput::Kind::Suspend:
            return "suspend";
        case TerminalInput::Kind::Mouse: {
            const std::string at =
                std::to_string(in.mouse.row) + "," + std::to_string(in.mouse.col);
            switch (in.mouse.kind) {
                case SgrMouse::Kind::LeftPress:
                    return "click " + at;
                case SgrMouse::Kind::WheelUp:
                    return "wheel-up " + at;
                case SgrMouse::Kind::WheelDown:
                    return "wheel-down " + at;
                case SgrMouse::Kind::Other:
                    return "mouse-other";
            }
            return "?";
        }
        case TerminalInput::Kind::Key:
            break;
    }
    if (in.key.key != Key::Char)
        return kKeys[static_cast<int>(in.key.key)];
    if (in.key.ch >= 0x20 && in.key.ch < 0x7F)
        return std::string("'") + static_cast<char>(in.key.ch) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", in.key.ch);
    return hex;
}

using Words = std::vector<std::string>;

std::vector<std::string> Drain(KeyDecoder& d) {
    Words out;
    while (const auto in = d.next())
        out.push_back(Describe(*in));
    return out;
}

// Feeds the pieces one after the other, then gives up what is left held.
Words Decode(const std::vector<std::string>& pieces, KeyDecoder::Options options = {}) {
    KeyDecoder d(std::move(options));
    for (const std::string& p : pieces)
        d.feed(p);
    d.giveUpPart();
    return Drain(d);
}

struct Row {
    std::string name;
    std::string bytes;
    Words out;
};

// Bytes as one read brings them.
TEST(KeyDecoder, SequencesAndCharactersBecomeKeys) {
    const std::vector<Row> rows = {
        // xterm's cursor keys in both modes, and its editing keys
        {"Up", "\x1b[A", {"Up"}},
        {"Down", "\x1b[B", {"Down"}},
        {"Right", "\x1b[C", {"Right"}},
        {"Left", "\x1b[D", {"Left"}},
        {"application Up", "\x1bOA", {"Up"}},
        {"application Down", "\x1bOB", {"Down"}},
        {"application Right", "\x1bOC", {"Right"}},
        {"application Left", "\x1bOD", {"Left"}},
        {"Home", "\x1b[H", {"Home"}},
        {"End", "\x1b[F", {"End"}},
        {"application Home", "\x1bOH", {"Home"}},
        {"application End", "\x1bOF", {"End"}},
        {"vt Home", "\x1b[1~", {"Home"}},
        {"vt End", "\x1b[4~", {"End"}},
        {"rxvt Home", "\x1b[7~", {"Home"}},
        {"rxvt End", "\x1b[8~", {"End"}},
        {"Insert", "\x1b[2~", {"Insert"}},
        {"Delete", "\x1b[3~", {"Delete"}},
        {"PgUp", "\x1b[5~", {"PageUp"}},
        {"PgDn", "\x1b[6~", {"PageDown"}},
        {"keypad Enter", "\x1bOM", {"Enter"}},
        {"Shift-Tab", "\x1b[Z", {"BackTab"}},
        {"F1", "\x1bOP", {"F1"}},
        {"vt F1", "\x1b[11~", {"F1"}},
        {"keys back to back", "\x1b[A\x1b[Z\x1bOPx", {"Up", "BackTab", "F1", "'x'"}},
        // mouse reports
        {"SGR press", "\x1b[<0;38;21M", {"click 21,38"}},
        {"SGR press with Control", "\x1b[<16;3;4M", {"click 4,3"}},
        {"SGR release", "\x1b[<0;38;21m", {"mouse-other"}},
        {"SGR wheel", "\x1b[<64;5;6M\x1b[<65;5;6M", {"wheel-up 6,5", "wheel-down 6,5"}},
        {"malformed SGR report", "\x1b[<0;38Mz", {"'z'"}},
        {"X10 press", "\x1b[M A5", {"click 21,33"}},
        {"X10 release", "\x1b[M#A5", {"mouse-other"}},
        {"X10 wheel down", "\x1b[MaA5", {"wheel-down 21,33"}},
        // sequences that name no key: dropped whole, the key after them kept
        {"Ctrl-Up", "\x1b[1;5Az", {"'z'"}},
        {"Shift-F1", "\x1bO2Pz", {"'z'"}},
        {"F12", "\x1b[24~z", {"'z'"}},
        {"bracketed paste start", "\x1b[200~z", {"'z'"}},
        {"focus in", "\x1b[Iz", {"'z'"}},
        {"CSI with intermediates", "\x1b[1 qz", {"'z'"}},
        {"a sequence past any key's length", "\x1b[<0;" + std::string(1000, '1') + ";5Mz", {"'z'"}},
        {"and the next one whole", "\x1b[" + std::string(100, '1') + "A\x1b[A", {"Up"}},
        // Esc alone: a key of its own, then whatever follows
        {"Esc then a letter", "\x1bz", {"Escape", "'z'"}},
        {"Esc then a digit",
         "\x1b"
         "5",
         {"Escape", "'5'"}},
        {"Esc then Esc", "\x1b\x1b", {"Escape", "Escape"}},
        {"Esc then a key's sequence", "\x1b\x1b[A", {"Escape", "Up"}},
        {"Esc then Tab", "\x1b\t", {"Escape", "Tab"}},
        {"Esc then Ctrl-C", "\x1b\x03", {"Escape", "CtrlC"}},
        {"Esc then a UTF-8 letter", "\x1b\xc3\xa9", {"Escape", "0x82"}},
        {"Esc held to the end", "\x1b", {"Escape"}},
        // a sequence broken off by a control key: dropped, the key acts
        {"Ctrl-C inside a sequence", "\x1b[1;\x03", {"CtrlC"}},
        {"Tab inside a sequence", "\x1bO\t", {"Tab"}},
        {"Enter inside a mouse report", "\x1b[<0;3\r", {"Enter"}},
        {"a sequence held to the end", "\x1b[<0;38;2", {}},
        // characters
        {"ASCII", "a Z~", {"'a'", "' '", "'Z'", "'~'"}},
        {"e acute", "\xc3\xa9", {"0x82"}},
        {"box drawing", "\xe2\x94\x80", {"0xC4"}},
        {"no code page 437 glyph", "\xe4\xb8\x80", {"Other"}},
        {"four bytes", "\xf0\x9f\x98\x80", {"Other"}},
        {"C1 control", "\xc2\x85", {"Other"}},
        // bytes that make no character: dropped, the byte that broke a
        // character off kept
        {"Latin-1 e acute", "CAF\xe9", {"'C'", "'A'", "'F'"}},
        {"lone continuation",
         "\x80"
         "a",
         {"'a'"}},
        {"broken pair", "\xc3\x28", {"'('"}},
        {"never in UTF-8", "\xff\xfe", {}},
        {"three-byte lead, then a letter", "\xe9\x41", {"'A'"}},
        {"overlong",
         "\xc0\xaf\xe0\x80\xaf"
         "b",
         {"'b'"}},
        {"surrogate",
         "\xed\xa0\x80"
         "b",
         {"'b'"}},
        {"past U+10FFFF",
         "\xf4\x90\x80\x80"
         "b",
         {"'b'"}},
        {"lead then Esc sequence", "\xe9\x1b[A", {"Up"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Decode({r.bytes}), r.out);
    }
}

// Ctrl-A to Ctrl-_: the few that are keys become those keys, the rest keys
// of no meaning. None is ever a typed character, and none starts anything
// that would hold the bytes after it.
TEST(KeyDecoder, ControlCharactersAreNeverTypedCharacters) {
    for (int code = 1; code < 0x20; ++code) {
        if (code == 0x1B)
            continue;  // Esc: above
        SCOPED_TRACE(code);
        const char* expected = code == 3                  ? "CtrlC"
                               : code == 9                ? "Tab"
                               : code == 10 || code == 13 ? "Enter"
                               : code == 8                ? "Backspace"
                                                          : "Other";
        KeyDecoder d({});
        d.feed(std::string(1, static_cast<char>(code)) + "q");
        EXPECT_FALSE(d.holdsPart());
        EXPECT_EQ(Drain(d), (Words{expected, "'q'"}));
    }
    EXPECT_EQ(Decode({"\x7f"}), Words{"Backspace"});
    EXPECT_EQ(Decode({"\x1a", "\x1c"}, {.suspend_byte = 0x1A, .sequences = {}}),
              (Words{"suspend", "Other"}));
}

// A sequence or a character split at any byte, with the decoder waiting in
// between, decodes as one: the pieces are never typed.
TEST(KeyDecoder, PiecesOfASequenceDecodeAsTheWhole) {
    const std::vector<Row> rows = {
        {"Up", "\x1b[A", {"Up"}},
        {"application Up", "\x1bOA", {"Up"}},
        {"Shift-Tab", "\x1b[Z", {"BackTab"}},
        {"Delete", "\x1b[3~", {"Delete"}},
        {"F1", "\x1b[11~", {"F1"}},
        {"click", "\x1b[<0;38;21M\x1b[<0;38;21m", {"click 21,38", "mouse-other"}},
        {"X10 click", "\x1b[M A5", {"click 21,33"}},
        {"Ctrl-Up", "\x1b[1;5A", {}},
        {"e acute", "\xc3\xa9", {"0x82"}},
        {"four bytes", "\xf0\x9f\x98\x80", {"Other"}},
    };
    for (const Row& r : rows) {
        for (std::size_t at = 1; at < r.bytes.size(); ++at) {
            SCOPED_TRACE(r.name + " split after byte " + std::to_string(at));
            KeyDecoder d({});
            d.feed(r.bytes.substr(0, at));
            const Words first = Drain(d);
            EXPECT_TRUE(d.holdsPart() || !first.empty());
            d.feed(r.bytes.substr(at));
            Words all = first;
            const Words rest = Drain(d);
            all.insert(all.end(), rest.begin(), rest.end());
            EXPECT_FALSE(d.holdsPart());
            EXPECT_EQ(all, r.out);
        }
        SCOPED_TRACE(r.name + " a byte at a time");
        std::vector<std::string> bytes;
        for (const char c : r.bytes)
            bytes.emplace_back(1, c);
        EXPECT_EQ(Decode(bytes), r.out);
    }
}

// A part given up (its rest came too late) is dropped, and what comes after
// is read afresh.
TEST(KeyDecoder, APartGivenUpIsDropped) {
    KeyDecoder d({});
    d.feed("\x1b[<0;3");
    EXPECT_TRUE(d.holdsPart());
    d.giveUpPart();
    EXPECT_FALSE(d.holdsPart());
    d.feed("x\xc3");
    d.giveUpPart();
    d.feed("y");
    EXPECT_EQ(Drain(d), (Words{"'x'", "'y'"}));
}

// The sequences of the terminal's own description count as well: the Linux
// console's F1 and Shift-Tab, which xterm's table does not know.
TEST(KeyDecoder, SequencesOfTheTerminalsDescription) {
    const KeyDecoder::Options linux_console{
        .sequences = {{"\x1b[[A", Key::F1}, {"\x1b\t", Key::BackTab}, {"x", Key::Up}}};
    EXPECT_EQ(Decode({"\x1b[[A", "\x1b\t", "x"}, linux_console), (Words{"F1", "BackTab", "'x'"}));
    EXPECT_EQ(Decode({"\x1b[", "[", "A"}, linux_console), Words{"F1"});
    // Without it, ESC [ [ is a whole sequence of no key.
    EXPECT_EQ(Decode({"\x1b[[Az"}), (Words{"'A'", "'z'"}));
}

// Without a UTF-8 locale each byte is a character of the locale's own: in
// the C locale a byte past ASCII is none, and is dropped alone.
TEST(KeyDecoder, WithoutUtf8EachByteStandsAlone) {
    EXPECT_EQ(Decode({"n\xc3\xa9.q"}, {.utf8 = false, .sequences = {}}),
              (Words{"'n'", "'.'", "'q'"}));
}

}  // namespace
}  // namespace platform
