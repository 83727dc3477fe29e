// Answers the next modal dialog of one type from the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace authoring::library::testing {

// Runs act on the next modal dialog of type T (others are passed over).
template <typename T>
void AnswerModalOf(std::function<void(T*)> act, int timeoutMs = 5000) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), clock, poll, timeoutMs] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
      act(d);
      *poll = nullptr;
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      ADD_FAILURE() << "the dialog did not come";
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace authoring::library::testing
