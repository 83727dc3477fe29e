/*
 * Passes clip text to and from Qt's application-wide clipboard, which needs a running
 * QGuiApplication; nothing is kept here.
 */
#include "audio/editor/qt/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace audio::editor {

std::optional<std::string> DesktopClipboard::Text() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // Content without text, such as an image, gives nullopt.
  if (!data || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void DesktopClipboard::SetText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void DesktopClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace audio::editor
