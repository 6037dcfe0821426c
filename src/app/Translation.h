// Qt's own words (the buttons of message boxes, the folder picker, the edit boxes' context menus) in
// Chinese, from Qt's translation carried in the program's resources.
#pragma once

class QCoreApplication;

namespace quorvane::app {

// Installs the translation into application; false when it could not be loaded (the words stay English).
bool InstallQtTranslation(QCoreApplication& application);

}  // namespace quorvane::app
