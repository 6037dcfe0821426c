#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "app/Application.h"
#include "app/Translation.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  quorvane::app::InstallQtTranslation(qt);
  // Every window of the program, its boxes too, and the task bar show the program's icon.
  QApplication::setWindowIcon(quorvane::app::ProgramIcon());
  // Whatever start-up meets (an odd program folder, memory exhausted) ends in a box, never in terminate().
  try {
    quorvane::app::QtDialogs dialogs;
    quorvane::app::Application application(dialogs, quorvane::app::ProgramDir(),
                                           [] { QCoreApplication::exit(0); });
    application.Launch();
    qt.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("信息："),
                          QStringLiteral("程序因意外错误而退出（%1）").arg(QString::fromUtf8(error.what())));
    return 1;
  }
  return 0;
}
