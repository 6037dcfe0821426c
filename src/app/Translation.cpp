#include "app/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace quorvane::app {

bool InstallQtTranslation(QCoreApplication& application) {
  // Owned by the application, so that it lives as long as the words it translates.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral(":/translations/qtbase_zh_CN.qm"))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace quorvane::app
