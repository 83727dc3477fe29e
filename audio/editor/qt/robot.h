// A test hook of the editor program: when the environment variable
// PLX_EDITOR_ROBOT names a script file, the editor runs the script's steps in
// its own process against its real widgets, with mouse and key input as a
// user gives it (QTest), and writes each step's outcome to standard error
// ("editor-robot: <n> <step>: ok" or ": FAILED <why>"). A failed step ends
// the script; the window stays for the caller to close.
//
// Script lines (blank lines and lines starting with "#" are skipped):
//   drag-boundary SLIDE SECONDS    drag slide SLIDE's start on the marker strip
//                                  by SECONDS (negative: to the left)
//   select-slide SLIDE             choose the slide in the slide list
//   add-marker click|auto SECONDS  right click on the strip SECONDS into the
//                                  current slide, then "Add Click"/"Add Auto"
//   cursor-at-slide-start SLIDE    click the wave view at the slide's start
//   record SECONDS [cursor|slide-start|slide-end]
//                                  Insert, Recording: Start, SECONDS of sound,
//                                  Stop, Done, then the insert position
//   select FROM TO                 drag on the wave view from FROM to TO
//                                  (seconds from the start of the narration)
//   cursor-at SECONDS              click the wave view at SECONDS
//   copy | cut | paste             Edit, Copy / Cut / Paste (copy and cut
//                                  must leave a clip on the clipboard, paste
//                                  and cut must change the length)
//   touch PATH                     make the file PATH (a signal to a test)
//   wait-for-file PATH             wait until the file PATH exists
//   save                           File, Save (a message box fails the step)
//   close                          File, Exit
//   expect-slides N                the slide list holds N slides
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace audio::editor {

class WaveEditorWindow;

class EditorRobot : public QObject {
  Q_OBJECT
 public:
  // Reads the script; false (with the reason on standard error) when it
  // cannot be read or a line is not understood.
  EditorRobot(WaveEditorWindow& window, const std::string& scriptFile);
  bool Ok() const { return ok_; }
  // Runs the steps one after the other from the event loop.
  void Start();
  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }

 private:
  // A step polls until it is done: true done, false not yet; a failure
  // throws std::runtime_error with the reason.
  using Poll = std::function<bool()>;
  void Parse(const std::vector<std::string>& words, int line);
  void Tick();
  void Report(const std::string& outcome);
  QWidget* Modal(const char* name) const;

  WaveEditorWindow* window_;
  struct Step {
    std::string text;
    std::vector<Poll> phases;
  };
  std::vector<Step> steps_;
  std::size_t step_ = 0, phase_ = 0;
  int waited_ = 0;
  QTimer timer_;
  bool ok_ = true, finished_ = false, failed_ = false;
  std::int32_t mark_ = 0;  // a step's remembered position
};

// PLX_EDITOR_ROBOT's script started on the window, when the variable is set.
void StartRobotFromEnvironment(WaveEditorWindow& window);

}  // namespace audio::editor
