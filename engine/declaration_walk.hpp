// SPDX-License-Identifier: MIT
#pragma once
// The FUNC declarations of a prototype text, found by one walk from its top.
//
// A search for one function's declaration walks the text token by token with
// the keyword delimiters until a token is FUNC, passes to the first letter
// after the next "(", and takes the candidate name. Up to there nothing
// depends on the name sought. A candidate that differs sends the search on
// from the character after the name's end, which does not depend on the name
// either; one that matches ends the search with what follows the name (a type
// word, or which syntax failure), which depends only on where the name ends.
// And every search stops, unanswered, at the same place: the end of the text
// (its first zero byte), or a FUNC with no "(" and letter after it. So every
// search is the same walk, cut off at the first declaration whose candidate
// is its name; one walk can serve all of them.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/routine_tables.hpp"

namespace engine {

// How the search for a function's declaration ended.
enum class DeclarationSearch {
    Found,              // return type set
    NotDeclared,        // "%s Does Not Declare Function %s"
    InvalidSyntax,      // nothing follows the name: "Function %s Has Invalid Syntax In %s"
    InvalidReturnType,  // "Function %s Has Invalid Return Type In %s"
};

struct DeclarationResult {
    DeclarationSearch outcome = DeclarationSearch::NotDeclared;
    TypeCode return_type = TypeCode::None;
    // Where a search that stopped at a declaration it cannot take stopped:
    // the line (from 1) of the declaration's name. 0 when the search found
    // its type or found no declaration. LF, CR LF and a lone CR each end a
    // line, as a text editor counts them.
    std::size_t line = 0;

    friend bool operator==(const DeclarationResult&, const DeclarationResult&) = default;
};

// The walk: the FUNC declarations of the text in order, one at a time. The
// text ends at `length` or at its first zero byte; text[length] must be a
// zero byte.
class DeclarationWalk {
  public:
    DeclarationWalk(const char* text, std::size_t length);

    // Goes on to the next declaration. False at the stop, after which no
    // declaration follows for any name.
    bool next();

    // The declaration's candidate name, as a 256-byte token buffer would
    // hold it: its first 255 characters.
    std::string_view name() const;

    // What a search whose name is the candidate concludes here.
    DeclarationResult conclusion();

  private:
    std::size_t lineOf(std::size_t position);

    const unsigned char* text_;
    std::size_t end_;
    std::size_t start_ = 0;  // where the walk last took up the keyword set
    std::size_t next_ = 0;   // where the walk goes on
    std::size_t name_ = 0;
    std::size_t name_end_ = 0;
    bool stopped_ = false;
    // The line count up to a place the walk has passed: lines are counted
    // only for failed declarations, and only as far as the last of them.
    std::size_t counted_to_ = 0;
    std::size_t counted_lines_ = 1;
};

// The declarations of a set of names, each the first declaration whose
// candidate is that name (compared without regard to ASCII case), found by
// one walk that goes only as far as the names asked for so far need. Only
// declarations of the given names are kept, so the memory held grows with
// the names, not with the text.
class DeclarationTable {
  public:
    // The text as for DeclarationWalk; it must outlive the table.
    DeclarationTable(const char* text, std::size_t length,
                     const std::vector<std::string_view>& names);

    // What the search for the name concludes; the name must be one of those
    // the table was made for.
    DeclarationResult find(std::string_view name);

  private:
    struct Entry {
        std::string_view name;
        bool known = false;
        DeclarationResult result;
    };
    Entry* lookup(std::string_view name);

    DeclarationWalk walk_;
    bool walked_to_stop_ = false;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // open addressing: entry index + 1, 0 empty
    std::size_t longest_ = 0;
    std::uint64_t lengths_ = 0;       // bit n: a name of n characters (63: of 63 or more)
    std::bitset<256> first_letters_;  // the names' first characters, upper-cased
};

// The search for one name.
DeclarationResult FindDeclaration(const char* text, std::size_t length, std::string_view name);

}  // namespace engine
