// The dialogs' window services on Qt: the main window that stands for the
// presentation program's frame window, the watch a dialog puts on it
// (SubClassPPT with gSubclassedForm), the screen's resolution and paths
// shortened to a width.
#pragma once

#include <QString>
#include <QWidget>

#include "authoring/core/host.h"

namespace authoring {

// The presentation program's frame window (GetPPTWndHandle): the host's main
// window as a widget; nullptr when there is none.
QWidget* GetPPTWnd(const Host& host);

// SubClassPPT: watches the frame window with an event filter. While a dialog
// is set as the subclassed form (gSubclassedForm), activating the frame
// window or restoring it from the task bar brings that dialog back to its
// normal state. One watch per frame window: a second call keeps the first;
// UnSubClassPPT removes it (and changes nothing without one). A null window
// is passed over. Each step is traced as the watch goes.
void SubClassPPT(QWidget* frame);
void UnSubClassPPT(QWidget* frame);
// Whether the frame window is watched now.
bool IsSubClassedPPT(QWidget* frame);
// gSubclassedForm: the dialog the watch restores (nullptr: none). Kept with
// the watch of that frame window; forgotten when the dialog goes away.
void SetSubclassedForm(QWidget* frame, QWidget* form);
QWidget* SubclassedForm(QWidget* frame);

// The screen's horizontal logical dots per inch (96 on a standard screen);
// 96 when there is no screen. The dialogs show their header unscaled at
// exactly 96.
float GetScreenDPI();

// Makes the window that will hold the widget ready for a web page's view
// (a FlashView's) from the start; called while the widget is built, before
// its window is shown. A window shown without it is made anew when the first
// page's view comes in, and the new window loses its place on the screen (it
// sits at 0,0) and its modality (Escape then reaches the window behind a
// modal dialog). Only where a page can play (FlashView::Available()).
void ReadyWindowForWebPages(QWidget& widget);

// The path shortened in its middle with an ellipsis so that it fits the width
// in pixels in the application's font; a path that fits comes back as it is.
QString CompactPathToWidth(const QString& path, int widthPixels);

}  // namespace authoring
