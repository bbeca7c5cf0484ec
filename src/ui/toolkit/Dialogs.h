// Dialogs: the seam through which windows ask for files, show message boxes
// and hand links to the desktop. The program uses QtDialogs; tests a fake.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace quorvel::ui {

// A file dialog's settings, kept by the window between uses. The filter is
// written as pairs "description|pattern|description|pattern..."; filterIndex
// counts from 1. A confirmed dialog updates fileName and filterIndex.
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;
    QString defaultExtension;
};

// The filter as Qt's name filters: "description (patterns)", the patterns
// split at ";" and blanks; a description that already ends with its
// patterns in parentheses is not given them twice.
QStringList qtNameFilters(const QString& filter);

// The extension a name typed without one gets with filter line
// `filterIndex` (from 1) chosen: its first pattern's, when that is "*.ext";
// otherwise `fallback` (the request's default extension).
QString filterExtension(const QString& filter, int filterIndex, const QString& fallback);

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error };
    virtual ~Dialogs() = default;
    // The chosen full path, or nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, FileDialogRequest& request) = 0;
    // A message box with an OK button only.
    virtual void message(QWidget* parent, Icon icon, const QString& caption, const QString& text) = 0;
    // The desktop's "open" for a link; its answer is ignored.
    virtual void openUrl(const QString& url) = 0;
    // Runs `work` while a progress box shows `text` with a Cancel button,
    // which sets the flag `work` is given; returns once the work has ended,
    // throwing what it threw.
    virtual void runWithProgress(QWidget* parent, const QString& text,
                                 const std::function<void(const std::atomic<bool>& cancelled)>& work) = 0;
};

class QtDialogs : public Dialogs {
public:
    std::optional<QString> openFile(QWidget* parent, FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, FileDialogRequest& request) override;
    void message(QWidget* parent, Icon icon, const QString& caption, const QString& text) override;
    void openUrl(const QString& url) override;
    // The work on a thread of its own (on this one where none can start), the
    // box shown after half a second, the windows held meanwhile.
    void runWithProgress(QWidget* parent, const QString& text,
                         const std::function<void(const std::atomic<bool>& cancelled)>& work) override;
};

} // namespace quorvel::ui
