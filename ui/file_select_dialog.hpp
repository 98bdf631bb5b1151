// SPDX-License-Identifier: MIT
#pragma once
// The modal dialog in which the user picks a file by name from the files
// that match a mask.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/fields/list_box.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"

namespace ui {

// mask_text_: blank-padded to 13 characters, of which the field shows and
// accepts 12.
inline constexpr std::size_t kMaskTextLength = 13;

// The dialog's window, with the mask field bound to mask_text_ and the list to
// file_name_list_.
platform::WindowDef FileSelectDefinition(std::string* mask_text,
                                         const platform::Records* file_name_list);

// The pattern a mask text stands for: the text up to its first blank.
std::string_view SearchPattern(std::string_view mask_text);

// The open dialog: the window, mask_text_ and file_name_list_. The result goes to
// selected_file_name, which belongs to the caller and keeps its content between
// dialogs.
class FileSelection {
  public:
    // Sets the mask text, opens the window, lists the matching files and puts
    // the cursor on the first entry.
    FileSelection(platform::WindowStack& window_stack, std::string_view mask,
                  std::string& selected_file_name);
    FileSelection(const FileSelection&) = delete;
    FileSelection& operator=(const FileSelection&) = delete;

    // Acts on one accepted field; false when the dialog is to close.
    bool handleCompletion(const platform::Completion& done);

    std::string& maskText() { return mask_text_; }
    const platform::Records& fileNameList() const { return file_name_list_; }
    platform::Window& window() { return window_; }

  private:
    void fill();

    std::string& selected_file_name_;
    std::string mask_text_;
    platform::Records file_name_list_;  // bare names, as listed
    std::string listed_directory_;      // the directory of the mask that filled the list
    platform::Window window_;           // bound to the two above, so opened after them
};

// Runs the dialog over the screen until the user presses Continue. The
// result is left in selected_file_name: the entry last accepted, else the last
// name listed, else what it held before. A listed name comes back with the
// directory of the mask that listed it, as the mask wrote it ("libs\" for
// "libs\*.BIN"), so that it names the file the user chose.
void FileSelectDialog(platform::WindowStack& window_stack, std::string_view mask,
                      std::string& selected_file_name);

}  // namespace ui
