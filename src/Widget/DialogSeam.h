// DialogSeam: the one way the widgets show a modal message box or a file dialog.
//
// Every box is modal, built from an icon kind, a title and a text, with a single OK button (or Yes
// and No for a question) and the window icon ":/MainFrame/Image/logo.ico", run with exec(). A box
// is parentless unless its caller names a parent (the window that asks before it closes, a panel
// whose deferred write failed); a parented box is centred on it and belongs to its window. Titles
// and texts arrive already translated (callers pass tr(...)).
//
// Tests install an answerer: every request then goes to it instead of a real dialog, so a modal
// box never blocks a test run, and the test sees exactly what a user would have been shown.
// GUI thread only.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

struct DialogRequest {
    enum class Kind { Message, Question, OpenFile, SaveFile, Directory };
    Kind kind = Kind::Message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;  // Message and Question
    QString title;                                 // box title or dialog caption
    QString text;                                  // box text
    QString directory;                             // file dialogs: the starting path
    QString filter;                                // file dialogs: the name filter
    QWidget* parent = nullptr;                     // the parent the dialog was given, if any
};

// What a test answers: `accepted` for a question (Yes), `path` for a file dialog (empty =
// cancelled). Ignored for a plain message.
struct DialogAnswer {
    bool accepted = false;
    QString path;
};

namespace DialogSeam {

using Answerer = std::function<DialogAnswer(const DialogRequest&)>;

// Test-only: route every request to `answerer`; an empty function restores the real dialogs.
void SetAnswererForTests(Answerer answerer);

// A message box with a single OK button; parentless unless `parent` is given.
void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                 QWidget* parent = nullptr);

// A Yes/No question box (the given icon); true when the user chose Yes. `defaultYes` picks the
// default button. Parentless unless `parent` is given.
bool AskYesNo(QMessageBox::Icon icon, const QString& title, const QString& text, bool defaultYes,
              QWidget* parent = nullptr);

// File dialogs; an empty string when the user cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);

}  // namespace DialogSeam
