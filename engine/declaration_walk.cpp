// SPDX-License-Identifier: MIT
#include "engine/declaration_walk.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

constexpr std::size_t kTokenCharacters = 255;  // a 256-byte token buffer's

// For each byte: kDelimiter when it is a delimiter of the set, kEndsRun when
// it ends a run (a delimiter, or the zero byte that ends the text).
using DelimiterSet = std::array<std::uint8_t, 256>;
constexpr std::uint8_t kDelimiter = 1;
constexpr std::uint8_t kEndsRun = 2;

constexpr DelimiterSet MakeSet(std::initializer_list<unsigned char> chars) {
    DelimiterSet set{};
    for (unsigned char c : chars)
        set[c] = kDelimiter | kEndsRun;
    set[0] = kEndsRun;
    return set;
}

constexpr DelimiterSet kKeywordSet = MakeSet({' ', '\t', '\n', '\r', '('});
constexpr DelimiterSet kNameSet = MakeSet({' ', '\t', ')'});
constexpr DelimiterSet kTypeSet = MakeSet({' ', '\t', ')', ','});

constexpr bool IsKeywordDelimiter(unsigned char c) {
    return (kKeywordSet[c] & kDelimiter) != 0;
}

// The ASCII letter c, or its other case, equals the lower-case letter.
constexpr bool IsLetterIgnoringCase(unsigned char c, char lower) {
    return (c | 0x20) == lower;
}

// Bytes at which the walk may change course: the start of a FUNC token, a
// comment mark, and the zero byte that ends the text.
constexpr std::array<bool, 256> MakeEventSet() {
    std::array<bool, 256> set{};
    set['F'] = set['f'] = set['!'] = set[0] = true;
    return set;
}
constexpr std::array<bool, 256> kEventSet = MakeEventSet();

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of every byte of x that is zero; above the lowest zero byte a
// byte may be marked falsely, so only the lowest mark is to be trusted.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    return (x - kOnes) & ~x & kHighBits;
}

// The first position at or after q that holds an "F", an "f", a "!" or the
// zero byte at `end`: eight bytes at a time while they lie before the end,
// where no zero byte stands, then one by one.
std::size_t NextEvent(const unsigned char* t, std::size_t q, std::size_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; q + 8 <= end; q += 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, t + q, sizeof bytes);
            const std::uint64_t hits = ZeroBytes((bytes | (kOnes * 0x20)) ^ (kOnes * 'f')) |
                                       ZeroBytes(bytes ^ (kOnes * '!'));
            if (hits != 0)
                return q + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        }
    }
    while (!kEventSet[t[q]])
        ++q;
    return q;
}

std::uint32_t HashIgnoringCase(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ platform::AsciiUpper(static_cast<unsigned char>(c))) * 16777619u;
    return hash;
}

}  // namespace

DeclarationWalk::DeclarationWalk(const char* text, std::size_t length)
    : text_(reinterpret_cast<const unsigned char*>(text)), end_(::strnlen(text, length)) {}

// Past the first token, the tokens of the keyword set are exactly the maximal
// runs of non-delimiters, and a "!" opens a comment only where the walk took
// up the keyword set or right after the delimiter that ended a run. So the
// walk need only stop at an "F", an "f" or a "!": every other character is
// passed by the token it belongs to, exactly as token by token.
bool DeclarationWalk::next() {
    if (stopped_)
        return false;
    const unsigned char* t = text_;
    std::size_t q = next_;
    while (true) {
        q = NextEvent(t, q, end_);
        if (q >= end_)
            break;
        if (t[q] == '!') {
            const bool at_token_boundary =
                q == start_ ||
                (q >= start_ + 2 && IsKeywordDelimiter(t[q - 1]) && !IsKeywordDelimiter(t[q - 2]));
            if (at_token_boundary) {
                // A comment: the walk goes on from the line feed.
                const void* line_feed = std::memchr(t + q, '\n', end_ - q);
                q = line_feed != nullptr
                        ? static_cast<std::size_t>(static_cast<const unsigned char*>(line_feed) - t)
                        : end_;
                start_ = q;
            } else {
                ++q;
            }
            continue;
        }
        const bool token_start = q == start_ || IsKeywordDelimiter(t[q - 1]);
        if (!(token_start && IsLetterIgnoringCase(t[q + 1], 'u') &&
              IsLetterIgnoringCase(t[q + 2], 'n') && IsLetterIgnoringCase(t[q + 3], 'c') &&
              (kKeywordSet[t[q + 4]] & kEndsRun) != 0)) {
            ++q;
            continue;
        }

        // FUNC: the first "(" after it, then the first letter. Without them
        // no search can find anything further on.
        const void* parenthesis = std::memchr(t + q + 4, '(', end_ - (q + 4));
        std::size_t p =
            parenthesis != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(parenthesis) - t)
                : end_;
        while (p < end_ && !platform::IsAsciiLetter(t[p]))
            ++p;
        if (p >= end_)
            break;
        name_ = p;
        while (!(kNameSet[t[p]] & kEndsRun))
            ++p;
        name_end_ = p;
        // A search whose name differs goes on after the character that ended
        // the name.
        next_ = start_ = p < end_ ? p + 1 : p;
        return true;
    }
    stopped_ = true;
    return false;
}

std::string_view DeclarationWalk::name() const {
    const std::size_t length = name_end_ - name_;
    return {reinterpret_cast<const char*>(text_ + name_),
            length < kTokenCharacters ? length : kTokenCharacters};
}

// The walk only goes forward, so the count goes on from where it last
// stopped. A CR ends a line unless a LF follows it, which then ends it.
std::size_t DeclarationWalk::lineOf(std::size_t position) {
    for (std::size_t q = counted_to_; q < position; ++q) {
        if (text_[q] == '\n' || (text_[q] == '\r' && text_[q + 1] != '\n'))
            ++counted_lines_;
    }
    counted_to_ = position;
    return counted_lines_;
}

DeclarationResult DeclarationWalk::conclusion() {
    std::size_t p = name_end_;
    if (p >= end_)
        return {DeclarationSearch::InvalidSyntax, TypeCode::None, lineOf(name_)};
    while (kTypeSet[text_[p]] & kDelimiter)
        ++p;
    const std::size_t word = p;
    while (!(kTypeSet[text_[p]] & kEndsRun))
        ++p;
    const std::string_view token(reinterpret_cast<const char*>(text_ + word), p - word);
    static constexpr std::pair<std::string_view, TypeCode> kWords[] = {{"STRING", TypeCode::String},
                                                                       {"WORD", TypeCode::Short},
                                                                       {"LONG", TypeCode::Long},
                                                                       {"REAL", TypeCode::Real}};
    for (const auto& [prefix, type] : kWords) {
        if (token.starts_with(prefix))
            return {DeclarationSearch::Found, type};
    }
    return {DeclarationSearch::InvalidReturnType, TypeCode::None, lineOf(name_)};
}

DeclarationTable::DeclarationTable(const char* text, std::size_t length,
                                   const std::vector<std::string_view>& names)
    : walk_(text, length) {
    std::size_t slots = 16;
    while (slots < 2 * names.size())
        slots *= 2;
    slots_.assign(slots, 0);
    entries_.reserve(names.size());
    for (std::string_view name : names) {
        // A name longer than a token can hold is never a candidate.
        if (name.size() > kTokenCharacters || lookup(name) != nullptr)
            continue;
        std::size_t slot = HashIgnoringCase(name) & (slots_.size() - 1);
        while (slots_[slot] != 0)
            slot = (slot + 1) & (slots_.size() - 1);
        entries_.push_back(Entry{name, false, {}});
        slots_[slot] = static_cast<std::uint32_t>(entries_.size());
        if (name.size() > longest_)
            longest_ = name.size();
        lengths_ |= std::uint64_t{1} << (name.size() < 63 ? name.size() : 63);
        if (!name.empty())
            first_letters_.set(platform::AsciiUpper(static_cast<unsigned char>(name[0])));
    }
}

DeclarationTable::Entry* DeclarationTable::lookup(std::string_view name) {
    // Most candidates of a text are names of other functions: what the names
    // sought cannot be is told apart before any hashing.
    if (name.size() > longest_ || entries_.empty() ||
        (lengths_ & (std::uint64_t{1} << (name.size() < 63 ? name.size() : 63))) == 0 ||
        (!name.empty() &&
         !first_letters_.test(platform::AsciiUpper(static_cast<unsigned char>(name[0])))))
        return nullptr;
    for (std::size_t slot = HashIgnoringCase(name) & (slots_.size() - 1); slots_[slot] != 0;
         slot = (slot + 1) & (slots_.size() - 1)) {
        Entry& entry = entries_[slots_[slot] - 1];
        if (platform::EqualsIgnoringAsciiCase(entry.name, name))
            return &entry;
    }
    return nullptr;
}

DeclarationResult DeclarationTable::find(std::string_view name) {
    Entry* sought = lookup(name);
    if (sought == nullptr)
        return {DeclarationSearch::NotDeclared, TypeCode::None};
    while (!sought->known && !walked_to_stop_) {
        if (!walk_.next()) {
            walked_to_stop_ = true;
            break;
        }
        // The first declaration of a name decides for it.
        Entry* named = lookup(walk_.name());
        if (named != nullptr && !named->known) {
            named->known = true;
            named->result = walk_.conclusion();
        }
    }
    return sought->known ? sought->result
                         : DeclarationResult{DeclarationSearch::NotDeclared, TypeCode::None};
}

DeclarationResult FindDeclaration(const char* text, std::size_t length, std::string_view name) {
    DeclarationTable table(text, length, {name});
    return table.find(name);
}

}  // namespace engine
