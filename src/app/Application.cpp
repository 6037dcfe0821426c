/*
 * Builds the program from one table, one window and a workspace over both. Launch shows the window
 * and queues StartUpNow, which runs StartUp and then flushes the list.
 */
#include "app/Application.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>

#include "app/ModListView.h"
#include "app/QtText.h"
#include "app/StartUp.h"

namespace quorvane::app {

text::Text ProgramDir() {
  return text::FromNativePath(NativePathOf(QCoreApplication::applicationDirPath()));
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icon/quorvane-%1.png").arg(size), QSize(size, size));
  return icon;
}

// Members are built in declaration order, table_ and window_ before workspace_, so the references
// the workspace takes already point at built objects.
Application::Application(Dialogs& dialogs, text::Text programDir, std::function<void()> endProcess,
                         SteamPlaces steamPlaces)
    : window_(dialogs),
      workspace_{table_, window_.List(), window_, {}},
      programDir_(std::move(programDir)),
      endProcess_(std::move(endProcess)),
      steamPlaces_(std::move(steamPlaces)) {
  window_.AttachWorkspace(&workspace_);
  window_.setWindowIcon(ProgramIcon());
}

void Application::Launch() {
  window_.show();
  QTimer::singleShot(0, &window_, [this] { StartUpNow(); });
}

bool Application::StartUpNow() {
  const bool started = StartUp(workspace_, programDir_, endProcess_, steamPlaces_);
  // The list is flushed whether or not start-up went on.
  window_.List().Flush();
  return started;
}

}  // namespace quorvane::app
