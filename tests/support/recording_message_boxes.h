// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/message_boxes.h"

// Records every box the program shows instead of showing it.
class RecordingMessageBoxes : public app::MessageBoxes {
public:
    enum class Kind { Error, Information, Exception };
    struct Shown {
        Kind kind;
        std::string text;
        bool operator==(const Shown& other) const {
            return kind == other.kind && text == other.text;
        }
    };

    void ShowError(const std::string& text) override { Record(Kind::Error, text); }
    void ShowInformation(const std::string& text) override { Record(Kind::Information, text); }
    void ShowException(const std::string& text) override { Record(Kind::Exception, text); }

    // Runs while a box is "open", as the user's reaction would.
    std::function<void(const Shown&)> onShow;
    std::vector<Shown> shown;

private:
    void Record(Kind kind, const std::string& text) {
        shown.push_back({kind, text});
        if (onShow) {
            onShow(shown.back());
        }
    }
};

std::ostream& operator<<(std::ostream& out, const RecordingMessageBoxes::Shown& box);
