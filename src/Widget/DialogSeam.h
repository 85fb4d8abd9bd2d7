// DialogSeam: the one way the widgets show a modal message box or a file dialog.
//
// Every box is modal, built from an icon kind, a title and a text, with a single OK button and
// the window icon ":/MainFrame/Image/logo.ico", run with exec(); it is parentless unless the
// caller names the widget it belongs to. Titles and texts arrive already translated (callers pass
// tr(...)).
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
    QWidget* parent = nullptr;                     // the box's parent, when the caller gave one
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

// A message box with a single OK button.
void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
// The same, shown by (and centred on) `parent`.
void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                 const QString& text);

// A Yes/No question box (the given icon); true when the user chose Yes. `defaultYes` picks the
// default button.
bool AskYesNo(QMessageBox::Icon icon, const QString& title, const QString& text, bool defaultYes);

// File dialogs; an empty string when the user cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& directory);

}  // namespace DialogSeam
