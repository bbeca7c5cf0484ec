/*
 * Shows file dialogs and message boxes, hands links to the desktop, and runs long work behind a
 * box with a Cancel button. Opening and saving share runFileDialog, which starts a QFileDialog
 * from the request and writes the accepted name and filter line back into it. The
 * "description|pattern" string is read twice, once for Qt's filter list and once for the extension
 * a bare name gets, so both readings have to agree on the numbering of its lines. runWithProgress
 * shares two atomic flags with its worker thread.
 */
#include "ui/toolkit/Dialogs.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <thread>

namespace quorvel::ui {

// "Bitmap (*.bmp)|*.bmp|JPEG|*.jpg;*.jpeg" gives "Bitmap (*.bmp)" and "JPEG (*.jpg *.jpeg)". A
// last part without a partner is dropped, and an empty filter gives an empty list.
QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts);
        const QString joined = patterns.join(' ');
        if (description.endsWith("(" + joined + ")"))
            result << description;
        else
            result << description + " (" + joined + ")";
    }
    return result;
}

QString filterExtension(const QString& filter, int filterIndex, const QString& fallback) {
    const QStringList parts = filter.split('|');
    const qsizetype at = 2 * (static_cast<qsizetype>(filterIndex) - 1) + 1;
    if (filterIndex < 1 || at >= parts.size()) return fallback;
    const QStringList patterns = parts[at].split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts);
    // Exactly one extension after "*." passes, so "*.*" and "*.tar.gz" lead to the fallback.
    static const QRegularExpression plain("^\\*\\.([A-Za-z0-9_]+)$");
    const QRegularExpressionMatch match = patterns.isEmpty() ? QRegularExpressionMatch() : plain.match(patterns.front());
    return match.hasMatch() ? match.captured(1) : fallback;
}

namespace {

std::optional<QString> runFileDialog(QWidget* parent, FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(mode);
    // A typed name is accepted whether or not the file exists; the command
    // that asked decides what a missing file means.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = qtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    // A name typed without an extension gets the chosen filter's, so that
    // "photo" with "Bmp (*.bmp)" chosen is photo.bmp.
    const auto suffixFor = [&](int index) { return filterExtension(request.filter, index, request.defaultExtension); };
    // Set once by hand, because the connection below reports only filters picked later.
    dialog.setDefaultSuffix(suffixFor(request.filterIndex));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        dialog.setDefaultSuffix(suffixFor(static_cast<int>(filters.indexOf(chosen)) + 1));
    });
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // The detail view's columns as wide as what they hold, so a size reads
    // "32.1 KiB", not "32....KiB".
    if (auto* details = dialog.findChild<QTreeView*>("treeView"))
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Leaving here on a cancel keeps the request's name and filter line for the next use.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    request.fileName = dialog.selectedFiles().front();
    // indexOf gives -1 for a filter that is not in the list, which is stored as 0: runFileDialog
    // then preselects no line and filterExtension returns the fallback.
    request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return request.fileName;
}

} // namespace

std::optional<QString> QtDialogs::openFile(QWidget* parent, FileDialogRequest& request) {
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, FileDialogRequest& request) {
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

void QtDialogs::message(QWidget* parent, Icon icon, const QString& caption, const QString& text) {
    const QMessageBox::Icon qtIcon = icon == Icon::None          ? QMessageBox::NoIcon
                                     : icon == Icon::Information ? QMessageBox::Information
                                     : icon == Icon::Warning     ? QMessageBox::Warning
                                                                 : QMessageBox::Critical;
    QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// A web address may be written without its scheme, as it is shown.
void QtDialogs::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl::fromUserInput(url)); }

void QtDialogs::runWithProgress(QWidget* parent, const QString& text,
                                const std::function<void(const std::atomic<bool>& cancelled)>& work) {
    // The worker holds references to these locals, so it has to be joined before they go out of
    // scope.
    std::atomic<bool> cancelled{false}, done{false};
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            work(cancelled);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept here
            // and thrown again on the calling thread.
            failure = std::current_exception();
        }
        // Set last and also after a failure; otherwise the waiting loop would not end when the
        // work throws.
        done = true;
    };
    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (...) {
        run(); // no thread to spare: the work runs here, without the box
    }
    if (worker.joinable()) {
        // Minimum and maximum both 0 make a busy bar, as the work reports no progress.
        QProgressDialog box(text, "Cancel", 0, 0, parent);
        box.setWindowModality(Qt::ApplicationModal);
        box.setMinimumDuration(500);
        // Cancel only raises the flag: the loop below goes on waiting until the work itself
        // returns.
        QObject::connect(&box, &QProgressDialog::canceled, [&] { cancelled = true; });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done) loop.quit();
        });
        poll.start(20);
        // If the work ends between this test and exec(), the next tick of the timer, at most about
        // 20 ms later, still sees done and quits the loop.
        if (!done) loop.exec();
        // Besides ending the thread, the join makes its write to failure visible to the test
        // below.
        worker.join();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace quorvel::ui
