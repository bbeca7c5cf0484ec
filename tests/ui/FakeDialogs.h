// A scripted stand-in for the dialogs: answers file dialogs from a queue and
// records every message box and link, so no test ever blocks.
#pragma once

#include "ui/toolkit/Dialogs.h"

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

namespace quorvel::test {

class FakeDialogs : public ui::Dialogs {
public:
    struct Message {
        Icon icon;
        QString caption;
        QString text;
    };

    std::deque<std::optional<QString>> fileAnswers; // empty: cancel
    std::vector<ui::FileDialogRequest> fileRequests;  // as each dialog was asked
    std::vector<Message> messages;
    std::vector<QString> urls;
    // Runs once a file dialog has answered: what happens to the file between
    // the dialog and the command's reading it.
    std::function<void(const QString&)> afterAnswer;

    std::optional<QString> openFile(QWidget*, ui::FileDialogRequest& request) override { return answer(request); }
    std::optional<QString> saveFile(QWidget*, ui::FileDialogRequest& request) override { return answer(request); }
    void message(QWidget*, Icon icon, const QString& caption, const QString& text) override {
        messages.push_back({icon, caption, text});
    }
    void openUrl(const QString& url) override { urls.push_back(url); }
    // The work runs at once, here; with cancelProgress it runs as after a click on Cancel.
    bool cancelProgress = false;
    std::vector<QString> progressTexts;
    void runWithProgress(QWidget*, const QString& text, const std::function<void(const std::atomic<bool>&)>& work) override {
        progressTexts.push_back(text);
        const std::atomic<bool> cancelled{cancelProgress};
        work(cancelled);
    }

private:
    std::optional<QString> answer(ui::FileDialogRequest& request) {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        std::optional<QString> a = fileAnswers.front();
        fileAnswers.pop_front();
        if (a) request.fileName = *a;
        if (a && afterAnswer) afterAnswer(*a);
        return a;
    }
};

} // namespace quorvel::test
