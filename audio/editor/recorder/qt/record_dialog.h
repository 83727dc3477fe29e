// The narration recorder's dialog " Record Sound" (Qt), bound to
// RecorderModel. The editor makes it over the document's format, calls
// FormInitilize, shows it modally when that answered true, and afterwards
// reads OkClicked and RecordFileName to insert the recording:
//
//   recorder::RecordDialog dialog(std::move(setup), window);
//   if (dialog.FormInitilize()) dialog.exec();
//   if (dialog.OkClicked()) InsertAudioFile(dialog.RecordFileName());
//
// The capture thread's "frames are waiting" call is posted to the dialog's
// thread, which handles them at once (Tick); while that thread is busy the
// capture ring keeps the sound.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <string>

#include "audio/editor/recorder/recorder_model.h"

namespace recorder {

// A level box: the level drawn as a filled box from the bottom edge.
class LevelBox final : public QWidget {
  Q_OBJECT
 public:
  explicit LevelBox(QWidget* parent = nullptr);
  void SetLevel(std::int32_t level, std::int32_t max);
  void SetActive(bool active);
  std::int32_t Level() const { return level_; }
  bool Active() const { return active_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t level_ = 0;
  std::int32_t max_ = 32767;
  bool active_ = true;
};

class RecordDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit RecordDialog(RecorderSetup setup, QWidget* parent = nullptr);
  ~RecordDialog() override;

  // Prepares the dialog and opens the device; false (after a message) when
  // it cannot be shown.
  bool FormInitilize();
  bool OkClicked() const { return model_.OkClicked(); }
  std::string RecordFileName() const { return model_.RecordFileName(); }
  RecorderModel& Model() { return model_; }

 public slots:
  void reject() override;

 private:
  void Refresh();
  void ScheduleTick();

  RecorderModel model_;
  std::atomic<bool> tick_pending_{false};
  LevelBox* left_ = nullptr;
  LevelBox* right_ = nullptr;
  QLabel* fmt_ = nullptr;
  QLabel* fmt_sup_ = nullptr;
  QLabel* dur_ = nullptr;
  QLabel* stat_ = nullptr;
  QLabel* lost_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* done_ = nullptr;
  QPushButton* source_ = nullptr;
};

}  // namespace recorder
