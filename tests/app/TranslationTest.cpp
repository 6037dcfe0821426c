#include "app/Translation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

#include "app/Dialogs.h"

namespace quorvane::app {
namespace {

// What a player reads in Qt's own boxes and menus, with the translation the program installs at start-up.
TEST(TranslationTest, QtsOwnWordsAreChinese) {
  ASSERT_TRUE(InstallQtTranslation(*QCoreApplication::instance()));
  const std::unique_ptr<QMessageBox> box(
      NewQuestionBox(nullptr, QStringLiteral("提示"), QStringLiteral("继续？")));
  EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
  EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));

  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList actions;
  for (const QAction* action : menu->actions()) actions << action->text();
  // Each with its shortcut after a tab.
  EXPECT_FALSE(actions.filter(QRegularExpression(QStringLiteral("^复制\\(&C\\)"))).isEmpty())
      << actions.join(QStringLiteral("|")).toStdString();
}

}  // namespace
}  // namespace quorvane::app
