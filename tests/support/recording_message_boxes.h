// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/common/message_boxes.h"

// Records every box the program shows instead of showing it.
class RecordingMessageBoxes : public app::MessageBoxes {
public:
    // The window's own boxes, titled "Error" and "Information", the further
    // actions' boxes, titled "Błąd" and "Informacja", and the exception box.
    enum class Kind { Error, Information, ActionError, ActionInformation, Exception };
    // A box as shown: its kind and text, which boxes compare by, and the
    // details of an error box, which tests look at themselves.
    struct Shown {
        Kind kind;
        std::string text;
        std::string details = {};
        bool operator==(const Shown& other) const {
            return kind == other.kind && text == other.text;
        }
    };

    void ShowError(const std::string& text) override { Record(Kind::Error, text); }
    void ShowErrorWithDetails(const std::string& text, const std::string& details) override {
        Record(Kind::Error, text, details);
    }
    void ShowInformation(const std::string& text) override { Record(Kind::Information, text); }
    void ShowActionError(const std::string& text) override { Record(Kind::ActionError, text); }
    void ShowActionInformation(const std::string& text) override {
        Record(Kind::ActionInformation, text);
    }
    void ShowException(const std::string& text) override { Record(Kind::Exception, text); }

    // Runs while a box is "open", as the user's reaction would.
    std::function<void(const Shown&)> onShow;
    std::vector<Shown> shown;

private:
    void Record(Kind kind, const std::string& text, const std::string& details = {}) {
        shown.push_back({kind, text, details});
        if (onShow) {
            onShow(shown.back());
        }
    }
};

std::ostream& operator<<(std::ostream& out, const RecordingMessageBoxes::Shown& box);
