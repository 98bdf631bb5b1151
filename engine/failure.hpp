// SPDX-License-Identifier: MIT
#pragma once
// What a phase of a generation gives back: what it produced, or the Failure
// that stopped it, which the driver shows.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/messages.hpp"
#include "platform/core/system_reason.hpp"

namespace engine {

// What failed, and the names its message carries, in the order its text
// takes them.
struct Failure {
    Message message;
    std::string first = {};
    std::string second = {};
    // errno of the open, read or write that failed; 0 when the system gave none.
    int system_error = 0;
    // Line (from 1) of the prototype file where the parser stopped at a
    // declaration; 0 when it did not stop at one.
    std::size_t line = 0;
    // Where the binary ended before a header or descriptor was whole: the
    // bytes that it held.
    std::optional<std::size_t> ends_after = std::nullopt;

    MessageText text() const { return FormatMessage(message, first, second); }

    // Why, in the system's words or in the reader's, as it follows the text
    // in parentheses; empty when nothing is known beyond the text.
    std::string reason() const {
        if (system_error != 0)
            return platform::SystemReason(system_error);
        if (ends_after)
            return "the file ends after " + std::to_string(*ends_after) + " bytes";
        return {};
    }
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : outcome_(std::move(value)) {}
    Result(Failure failure) : outcome_(std::move(failure)) {}

    bool ok() const { return outcome_.index() == 0; }
    T& value() { return std::get<0>(outcome_); }
    const T& value() const { return std::get<0>(outcome_); }
    const Failure& failure() const { return std::get<1>(outcome_); }

  private:
    std::variant<T, Failure> outcome_;
};

}  // namespace engine
