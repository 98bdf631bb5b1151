// SPDX-License-Identifier: MIT
#pragma once
// Running the built program in a real terminal for the end-to-end tests.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tests/harness/terminal_session.hpp"

namespace ui_test {

#ifdef XPKLINK_PATH
inline const char* XpklinkPath() {
    return XPKLINK_PATH;
}
#endif

// Whether the text stands anywhere on the screen.
inline bool Shows(const harness::TerminalSession& t, std::string_view text) {
    return t.find(text).has_value();
}

// The form stands ready, found by what it shows: drawn to its last button,
// the cursor in the field of its first label, right of the label.
inline bool FormReady(const harness::TerminalSession& t) {
    constexpr std::string_view kFirstLabel = "XPK Binary File Name";
    const auto label = t.find(kFirstLabel);
    return label && Shows(t, " Continue ") && t.cursorRow() == label->row &&
           t.cursorCol() > label->col + static_cast<int>(kFirstLabel.size());
}

// The halt window and the file selection dialog, found by their titles.
inline bool HaltWindowShown(const harness::TerminalSession& t) {
    return Shows(t, "Application Halted By STOP Command");
}
inline bool DialogShown(const harness::TerminalSession& t) {
    return Shows(t, "File Selection Dialog");
}

// Starts a program whose form is the program's (the program itself, a shell
// that runs it, a test build of it) and waits until the form stands ready.
// Null when it did not come up in time; the screen it showed instead then
// goes to standard error.
inline std::unique_ptr<harness::TerminalSession> StartForm(
    const std::string& program, harness::SessionOptions options,
    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto session = std::make_unique<harness::TerminalSession>(program, std::move(options));
    if (session->waitFor(FormReady, timeout))
        return session;
    std::fprintf(stderr, "the form did not come up:\n%s", session->screenDump().c_str());
    return nullptr;
}

#ifdef XPKLINK_PATH
// Starts xpklink in a directory and waits until its form stands ready.
inline std::unique_ptr<harness::TerminalSession> StartXpklink(const std::string& cwd) {
    harness::SessionOptions options;
    options.cwd = cwd;
    return StartForm(XpklinkPath(), std::move(options));
}
#endif

// Types the three names into the form's fields, each left with Tab.
inline void TypeNames(harness::TerminalSession& t, std::string_view binary,
                      std::string_view prototype, std::string_view source) {
    for (const std::string_view name : {binary, prototype, source}) {
        t.send(name);
        t.send(harness::keys::kTab);
    }
}

}  // namespace ui_test
