// GBK text <-> QString, the only crossing between the text model and Qt.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

#include "text/Encoding.h"
#include "text/Text.h"

namespace quorvane::app {

inline QString ToQString(std::string_view gbk) {
  return QString::fromStdString(text::GbkToUtf8(gbk));
}

inline text::Text FromQString(const QString& value) {
  return text::Utf8ToGbkLenient(value.toUtf8().toStdString());
}

// Multi-line boxes show a line break where the texts hold "\r\n".
inline QString MultiLineDisplay(std::string_view gbk) {
  QString shown = ToQString(gbk);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

inline text::Text MultiLineText(const QString& shown) {
  QString value = shown;
  value.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  return FromQString(value);
}

// A path the system gave as a QString (a picked folder, the program's folder) as a native path, never
// throwing: a name holding half a UTF-16 pair, which NTFS allows, would make the conversion through UTF-8
// throw.
inline std::filesystem::path NativePathOf(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString QStringOf(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace quorvane::app
