/*
 * Routes every modal message box, yes/no question and file dialog either to a test answerer or to
 * the real Qt dialog. Each public function first checks the function-local static answerer. When
 * one is installed, it packs its arguments into a DialogRequest and returns the matching field of
 * the answer; otherwise it builds and runs the real dialog. Message and question boxes share
 * makeBox, and the three file dialogs share askPath, which receives the real dialog as a lambda so
 * that it runs only when no answerer is set.
 */
#include "DialogSeam.h"

#include <QFileDialog>
#include <QIcon>

namespace {

// A function-local static, created on first use; an empty std::function means no answerer, so the
// real dialogs are shown.
DialogSeam::Answerer& answerer()
{
    static DialogSeam::Answerer s_answerer;
    return s_answerer;
}

QMessageBox* makeBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                     QWidget* parent = nullptr)
{
    // Built without buttons; AskYesNo sets Yes and No afterwards, ShowMessage adds none.
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setWindowIcon(QIcon(QStringLiteral(":/MainFrame/Image/logo.ico")));
    return box;
}

QString askPath(DialogRequest::Kind kind, const QString& caption, const QString& directory,
                const QString& filter, const std::function<QString()>& real)
{
    // Only the answer's path is used; an empty path stands for a cancelled dialog, just as the
    // real dialogs return.
    if (answerer()) {
        DialogRequest request;
        request.kind = kind;
        request.title = caption;
        request.directory = directory;
        request.filter = filter;
        return answerer()(request).path;
    }
    // The real dialog runs only here, so no native dialog opens while an answerer is installed.
    return real();
}

}  // namespace

namespace DialogSeam {

void SetAnswererForTests(Answerer a)
{
    // Moved into the static; passing an empty function switches every later call back to the real
    // dialogs.
    answerer() = std::move(a);
}

void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    ShowMessage(nullptr, icon, title, text);
}

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The answer is discarded: a message has nothing to return.
    if (answerer()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Message;
        request.icon = icon;
        request.title = title;
        request.text = text;
        request.parent = parent;
        answerer()(request);
        return;
    }
    // QScopedPointer deletes the box after exec returns, so parented boxes do not accumulate as
    // children of their parent.
    QScopedPointer<QMessageBox> box(makeBox(icon, title, text, parent));
    box->exec();
}

bool AskYesNo(QMessageBox::Icon icon, const QString& title, const QString& text, bool defaultYes)
{
    if (answerer()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Question;
        request.icon = icon;
        request.title = title;
        request.text = text;
        // The answerer gets no parent and no defaultYes; a default DialogAnswer has accepted
        // false, which reads as No.
        return answerer()(request).accepted;
    }
    QScopedPointer<QMessageBox> box(makeBox(icon, title, text));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Any ending other than the Yes button, such as Escape or closing the window, counts as No.
    return box->exec() == QMessageBox::Yes;
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    // The lambda captures the arguments by reference; askPath calls it synchronously, before they
    // go out of scope.
    return askPath(DialogRequest::Kind::OpenFile, caption, directory, filter, [&] {
        return QFileDialog::getOpenFileName(parent, caption, directory, filter);
    });
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter)
{
    return askPath(DialogRequest::Kind::SaveFile, caption, directory, filter, [&] {
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    });
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    // Directory requests carry an empty filter.
    return askPath(DialogRequest::Kind::Directory, caption, directory, QString(),
                   [&] { return QFileDialog::getExistingDirectory(parent, caption, directory); });
}

}  // namespace DialogSeam
