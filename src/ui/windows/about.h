// TAboutBox: the About window, its fixed text and its two links.
#pragma once

#include "app/about_links.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Form.h"

class QLabel;
class QPushButton;
class QPlainTextEdit;
class QFrame;

namespace quorvel {

class TAboutBox : public ui::Form {
    Q_OBJECT
public:
    TAboutBox(ui::Dialogs& dialogs, AboutLinks links);

    void OnOKClick();
    void OnMailClick();
    void OnURLClick();

    // The 23 lines of the window's fixed text.
    static QStringList memoLines(const AboutLinks& links);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::Dialogs& dialogs_;
    AboutLinks links_;
    bool shownBefore_ = false;
    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* URLlabel;
    QPushButton* OKButton;
    QPlainTextEdit* Memo1;
};

} // namespace quorvel
