// SPDX-License-Identifier: MIT
#include "ui/file_select_dialog.hpp"

#include "platform/core/name_limit.hpp"
#include "platform/files/dir_search.hpp"
#include "platform/screen/glyphs.hpp"
#include "ui/colours.hpp"

namespace ui {

namespace {

using platform::Attr;
using platform::Paint;
using platform::Text;

// The ids the dialog's table gives its fields.
enum DialogField : platform::FieldId {
    NameList = 1,
    MaskEntry = 2,
    RedisplayButton = 3,
    ContinueButton = 4,
};

}  // namespace

std::string_view SearchPattern(std::string_view mask_text) {
    return mask_text.substr(0, mask_text.find(' '));
}

platform::WindowDef FileSelectDefinition(std::string* mask_text,
                                         const platform::Records* file_name_list) {
    using namespace platform::glyph;
    const Attr border = 0x71;
    std::string bottom(25, static_cast<char>(kLowerHalfBlock));
    bottom.front() = bottom.back() = static_cast<char>(kFullBlock);

    platform::WindowDef def{};
    def.row = 4;
    def.col = 28;
    def.rows = 20;
    def.cols = 25;
    def.paint = {
        Paint{2, 2, 20, 25, ' ', 0x17},           Paint{1, 1, 1, 2, kFullBlock, 0x70},
        Paint{1, 24, 1, 25, kFullBlock, 0x1F},    Paint{2, 1, 19, 1, kFullBlock, border},
        Paint{2, 25, 19, 25, kFullBlock, border},
    };
    def.texts = {
        Text{1, 3, "File Selection Dialog", border},
        Text{20, 1, bottom, border},
        Text{14, 4, "Mask :", 0x17},
    };
    def.fields = {
        platform::ListBox{.id = NameList,
                          .row = 3,
                          .col = 4,
                          .rows = 10,
                          .cols = 18,
                          .records = file_name_list,
                          .attr = colours::kList,
                          .highlight_attr = colours::kListHighlight},
        platform::EntryField{.id = MaskEntry,
                             .row = 14,
                             .col = 10,
                             .width = 12,
                             .value = mask_text,
                             .capacity = kMaskTextLength - 1,
                             .attr = colours::kEntry,
                             .focus_attr = colours::kEntryFocus},
        platform::Button{.id = RedisplayButton,
                         .row = 16,
                         .col = 5,
                         .caption = " Redisplay Mask |",
                         .attr = colours::kButton,
                         .focus_attr = colours::kButtonFocus,
                         .width = 16},
        platform::Button{.id = ContinueButton,
                         .row = 18,
                         .col = 8,
                         .caption = " Continue |",
                         .attr = colours::kButton,
                         .focus_attr = colours::kButtonFocus,
                         .width = 10},
    };
    return def;
}

namespace {

std::string MaskTextFor(std::string_view mask) {
    std::string text(mask.substr(0, kMaskTextLength));
    text.resize(kMaskTextLength, ' ');
    return text;
}

}  // namespace

FileSelection::FileSelection(platform::WindowStack& window_stack, std::string_view mask,
                             std::string& selected_file_name)
    : selected_file_name_(selected_file_name),
      mask_text_(MaskTextFor(mask)),
      window_(window_stack, FileSelectDefinition(&mask_text_, &file_name_list_)) {
    window_.expectFields({NameList, RedisplayButton, ContinueButton});
    fill();
    window_.redisplay();
    window_.moveTo(NameList);
    window_.highlight(NameList, 0);
}

// Appends the bare names of the files that match the mask. Each one, with
// the mask's directory as written in front of it, passes through
// selected_file_name on its way in, so that it holds the last one listed; when
// nothing matches it keeps what it held. A name that would not fit in 64
// characters with the directory is left out, since no field could take it
// whole.
void FileSelection::fill() {
    const std::string_view pattern = SearchPattern(mask_text_);
    listed_directory_ = platform::PatternDirectory(pattern);
    if (listed_directory_.size() >= platform::kMaxNameLength)
        return;
    for (std::string& name :
         platform::FindFiles(pattern, platform::kMaxNameLength - listed_directory_.size())) {
        selected_file_name_ = listed_directory_ + name;
        file_name_list_.push_back(std::move(name));
    }
}

bool FileSelection::handleCompletion(const platform::Completion& done) {
    switch (done.completed) {
        case NameList:
            // Leaving the list counts as accepting its highlighted entry; an
            // empty list has none to give.
            if (!file_name_list_.empty()) {
                selected_file_name_ =
                    listed_directory_ + file_name_list_.at(window_.highlighted(NameList));
            }
            return true;
        case RedisplayButton:
            file_name_list_.clear();
            fill();
            window_.redisplay();
            window_.moveTo(NameList);
            window_.highlight(NameList, 0);
            return true;
        case ContinueButton:
            file_name_list_.clear();
            return false;
        default:
            return true;  // the mask takes effect at the next Redisplay Mask
    }
}

void FileSelectDialog(platform::WindowStack& window_stack, std::string_view mask,
                      std::string& selected_file_name) {
    FileSelection dialog(window_stack, mask, selected_file_name);
    while (dialog.handleCompletion(dialog.window().run())) {
    }
}

}  // namespace ui
