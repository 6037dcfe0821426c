/*
 * Shows the real Qt boxes behind the Dialogs interface. Each cancel comes back as an empty string
 * or false, and chosen paths come back with the platform's separators.
 */
#include "app/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

#include <memory>

namespace quorvane::app {

void QtDialogs::Message(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QMessageBox* NewQuestionBox(QWidget* parent, const QString& title, const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box->setDefaultButton(QMessageBox::Ok);
  // Escape and the close button answer Cancel.
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

bool QtDialogs::Question(QWidget* parent, const QString& title, const QString& text) {
  // The unique_ptr deletes the box when Question returns, so repeated questions leave no boxes
  // behind under the parent.
  const std::unique_ptr<QMessageBox> box(NewQuestionBox(parent, title, text));
  return box->exec() == QMessageBox::Ok;
}

QString QtDialogs::PickFolder(QWidget* parent, const QString& title) {
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, title, QDir::rootPath(), QFileDialog::ShowDirsOnly);
  // Qt returns forward slashes; on Windows C:/Games comes back as C:\Games.
  return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

QString QtDialogs::AskText(QWidget* parent, const QString& title, const QString& label) {
  bool ok = false;
  const QString typed = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
  // ok is false on Cancel, but OK on an empty line also gives the empty string, so callers see
  // both alike.
  return ok ? typed : QString();
}

QString QtDialogs::PickSaveFile(QWidget* parent, const QString& title, const QString& suggested) {
  const QString chosen = QFileDialog::getSaveFileName(
      parent, title, QDir(QDir::homePath()).filePath(suggested), QStringLiteral("CSV (*.csv)"));
  return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

void QtDialogs::OpenFolder(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogs::OpenAddress(const QString& address) {
  // Only a web address goes to the browser: a prefix edited into something else opens nothing.
  const QUrl url(address, QUrl::StrictMode);
  if (url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")))
    QDesktopServices::openUrl(url);
}

}  // namespace quorvane::app
