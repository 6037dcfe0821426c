// The running program: the table, the window, the workspace the handlers get, and start-up on the
// window's created event.
#pragma once

#include <QIcon>

#include <functional>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/WorkshopDiscovery.h"
#include "index/ModIndex.h"
#include "index/Workspace.h"

namespace quorvane::app {

// The folder that holds the running program, without a trailing separator.
text::Text ProgramDir();

// The program's icon, in every size it is drawn in.
QIcon ProgramIcon();

class Application {
 public:
  // endProcess ends the program when start-up refuses to go on; steamPlaces is where start-up looks for
  // Steam when the settings name no Workshop folder that exists (the tests replace both).
  Application(Dialogs& dialogs, text::Text programDir, std::function<void()> endProcess,
              SteamPlaces steamPlaces = index::ThisSystemsSteamPlaces);

  MainWindow& Window() { return window_; }
  index::Workspace& Workspace() { return workspace_; }
  // Shows the window; start-up runs once the event loop has it.
  void Launch();
  bool StartUpNow();

 private:
  index::ModIndex table_;
  MainWindow window_;
  index::Workspace workspace_;
  text::Text programDir_;
  std::function<void()> endProcess_;
  SteamPlaces steamPlaces_;
};

}  // namespace quorvane::app
