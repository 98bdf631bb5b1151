// SPDX-License-Identifier: MIT
#pragma once
// Running the built program in a real terminal for the end-to-end tests.

#include <memory>
#include <string>

#include "tests/harness/terminal_session.hpp"

namespace ui_test {

inline const char* XpklinkPath() {
    return XPKLINK_PATH;
}

// Starts xpklink in a directory and waits until its form stands ready, with
// the cursor in the first field. Null when it did not come up.
inline std::unique_ptr<harness::TerminalSession> StartXpklink(const std::string& cwd) {
    harness::SessionOptions options;
    options.cwd = cwd;
    auto session = std::make_unique<harness::TerminalSession>(XpklinkPath(), options);
    const bool ready = session->waitFor([](const harness::TerminalSession& t) {
        return t.text(21, 35, 10) == " Continue " && t.cursorRow() == 6 && t.cursorCol() == 45;
    });
    return ready ? std::move(session) : nullptr;
}

}  // namespace ui_test
