// SPDX-License-Identifier: MIT
#include "platform/terminal/key_decoder.hpp"

#include <cwchar>
#include <utility>

#include "platform/core/cp437.hpp"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 64;  // a mouse report takes at most about 20

// Bytes of a control sequence (ESC [ ... or ESC O ...) after its
// introducer: parameters and intermediates, then one final byte.
bool IsSequenceMiddle(std::uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}
bool IsSequenceFinal(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

// The length of the UTF-8 character that a lead byte begins; 0 for a byte
// that begins none (a continuation byte, an overlong or out-of-range lead).
std::size_t Utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether a byte may follow the bytes of a character begun in `part`: the
// second byte is bounded so that no overlong form, surrogate or code point
// past U+10FFFF passes.
bool ContinuesCharacter(std::string_view part, std::uint8_t b) {
    if (b < 0x80 || b > 0xBF)
        return false;
    if (part.size() != 1)
        return true;
    switch (static_cast<std::uint8_t>(part[0])) {
        case 0xE0:
            return b >= 0xA0;
        case 0xED:
            return b <= 0x9F;
        case 0xF0:
            return b >= 0x90;
        case 0xF4:
            return b <= 0x8F;
        default:
            return true;
    }
}

char32_t Utf8Value(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    char32_t value = lead & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < bytes.size(); ++i)
        value = (value << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3F);
    return value;
}

}  // namespace

const std::vector<KeySequence>& StandardKeySequences() {
    static const std::vector<KeySequence> kSequences = {
        {"\x1b[A", Key::Up},      {"\x1b[B", Key::Down},      {"\x1b[C", Key::Right},
        {"\x1b[D", Key::Left},    {"\x1bOA", Key::Up},        {"\x1bOB", Key::Down},
        {"\x1bOC", Key::Right},   {"\x1bOD", Key::Left},      {"\x1b[H", Key::Home},
        {"\x1b[F", Key::End},     {"\x1bOH", Key::Home},      {"\x1bOF", Key::End},
        {"\x1b[1~", Key::Home},   {"\x1b[4~", Key::End},      {"\x1b[7~", Key::Home},
        {"\x1b[8~", Key::End},    {"\x1b[2~", Key::Insert},   {"\x1b[3~", Key::Delete},
        {"\x1b[5~", Key::PageUp}, {"\x1b[6~", Key::PageDown}, {"\x1bOM", Key::Enter},
        {"\x1b[Z", Key::BackTab}, {"\x1bOP", Key::F1},        {"\x1b[11~", Key::F1},
    };
    return kSequences;
}

KeyDecoder::KeyDecoder(Options options) : options_(std::move(options)) {
    std::erase_if(options_.sequences, [](const KeySequence& s) {
        return s.bytes.size() < 2 || static_cast<std::uint8_t>(s.bytes[0]) != kEsc;
    });
    const auto& standard = StandardKeySequences();
    options_.sequences.insert(options_.sequences.end(), standard.begin(), standard.end());
}

void KeyDecoder::feed(std::string_view bytes) {
    for (const char c : bytes)
        take(static_cast<std::uint8_t>(c));
}

std::optional<TerminalInput> KeyDecoder::next() {
    if (ready_.empty())
        return std::nullopt;
    const TerminalInput in = ready_.front();
    ready_.pop_front();
    return in;
}

void KeyDecoder::giveUpPart() {
    if (part_.size() == 1 && static_cast<std::uint8_t>(part_[0]) == kEsc)
        key(Key::Escape);
    part_.clear();
    overlong_ = false;
}

void KeyDecoder::take(std::uint8_t byte) {
    if (part_.empty()) {
        takeFirst(byte);
    } else if (static_cast<std::uint8_t>(part_[0]) == kEsc) {
        takeInSequence(byte);
    } else {
        takeInCharacter(byte);
    }
}

void KeyDecoder::takeFirst(std::uint8_t byte) {
    if (byte == kEsc) {
        part_.assign(1, static_cast<char>(byte));
    } else if (byte < 0x80) {
        if (static_cast<int>(byte) == options_.suspend_byte) {
            ready_.push_back({TerminalInput::Kind::Suspend, {}, {}});
        } else {
            character(byte);
        }
    } else if (!options_.utf8) {
        const wint_t wide = btowc(byte);
        if (wide != WEOF)
            character(static_cast<char32_t>(wide));
    } else if (const std::size_t length = Utf8Length(byte); length != 0) {
        part_.assign(1, static_cast<char>(byte));
        char_length_ = length;
    }
    // Any other byte makes no character: dropped.
}

void KeyDecoder::takeInCharacter(std::uint8_t byte) {
    if (!ContinuesCharacter(part_, byte)) {
        // The character breaks off: what came of it is dropped, and the byte
        // that broke it starts afresh.
        part_.clear();
        takeFirst(byte);
        return;
    }
    part_ += static_cast<char>(byte);
    if (part_.size() == char_length_) {
        const char32_t value = Utf8Value(part_);
        part_.clear();
        character(value);
    }
}

bool KeyDecoder::startsKnownSequence(std::string_view bytes) const {
    for (const KeySequence& s : options_.sequences) {
        if (s.bytes.size() > bytes.size() && s.bytes.starts_with(bytes))
            return true;
    }
    return false;
}

void KeyDecoder::takeInSequence(std::uint8_t byte) {
    // A mouse report of xterm's first encoding: ESC [ M and three bytes of
    // any value.
    if (part_.starts_with("\x1b[M")) {
        part_ += static_cast<char>(byte);
        if (part_.size() == 6)
            endSequence();
        return;
    }
    std::string grown = part_;
    grown += static_cast<char>(byte);
    for (const KeySequence& s : options_.sequences) {
        if (s.bytes == grown) {
            part_.clear();
            key(s.key);
            return;
        }
    }
    if (startsKnownSequence(grown)) {
        part_ = std::move(grown);
        return;
    }
    const auto second = part_.size() > 1 ? static_cast<std::uint8_t>(part_[1]) : byte;
    const bool control = second == '[' || second == 'O';
    if (part_.size() == 1 && !control) {
        // Esc on its own, and then another key: Esc, then that key afresh
        // (a second Esc begins a sequence of its own).
        part_.clear();
        key(Key::Escape);
        takeFirst(byte);
        return;
    }
    if (part_.size() == 1) {
        part_ = std::move(grown);  // ESC [ or ESC O
        return;
    }
    if (control && IsSequenceMiddle(byte)) {
        // A sequence longer than any key's is held no longer: the rest of it
        // is read, and dropped with it.
        if (part_.size() < kLongestSequence) {
            part_ = std::move(grown);
        } else {
            overlong_ = true;
        }
        return;
    }
    if (control && IsSequenceFinal(byte)) {
        part_ = std::move(grown);
        if (part_ == "\x1b[M")
            return;  // a mouse report's three bytes follow
        endSequence();
        return;
    }
    // A byte that no sequence holds (a control key, a byte of a character):
    // the sequence broke off and is dropped; the byte starts afresh.
    part_.clear();
    overlong_ = false;
    takeFirst(byte);
}

void KeyDecoder::endSequence() {
    const std::string sequence = std::move(part_);
    part_.clear();
    if (std::exchange(overlong_, false))
        return;
    std::optional<SgrMouse> report;
    if (sequence.starts_with("\x1b[<")) {
        report = ParseSgrMouse(std::string_view(sequence).substr(3));
    } else if (sequence.starts_with("\x1b[M") && sequence.size() == 6) {
        report = ParseX10Mouse(std::string_view(sequence).substr(3));
    }
    if (report)
        ready_.push_back({TerminalInput::Kind::Mouse, {}, *report});
    // Any other sequence names no key of the program: dropped whole.
}

void KeyDecoder::key(Key k) {
    ready_.push_back({TerminalInput::Kind::Key, Event::ofKey(k), {}});
}

// A character: the control characters that are keys, or a character of
// code page 437. Other control characters, and characters that code page
// 437 cannot show, are keys of no meaning: never typed into a field.
void KeyDecoder::character(char32_t code) {
    switch (code) {
        case 3:
            return key(Key::CtrlC);
        case '\t':
            return key(Key::Tab);
        case '\r':
        case '\n':
            return key(Key::Enter);
        case 8:
        case 127:
            return key(Key::Backspace);
        default:
            break;
    }
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (const auto byte = UnicodeToCp437(code); byte && !control) {
        ready_.push_back({TerminalInput::Kind::Key, Event::ofChar(*byte), {}});
        return;
    }
    key(Key::Other);
}

}  // namespace platform
