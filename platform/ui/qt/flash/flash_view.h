// FlashView: the Flash control of the dialogs. A Qt WebEngine view plays the
// movie in Ruffle (the copy in the data folder's player core); the page, its
// scripts, Ruffle's files and the movie's folder are served by a URL-scheme
// handler of our own, and every other request is refused. The movie's
// fscommand calls come back as the FSCommand signal; SetVariable, GetVariable
// and CallLabel reach the movie through the external-interface callbacks our
// stand-in movies register ("plxSetVariable", "plxGetVariable",
// "plxCallLabel"; rendivex::StandInCallbacksScript). Variables set before the
// movie is loaded go in as its flash variables.
//
// When WebEngine or Ruffle is missing, or the movie is missing or no SWF, the
// view stays a blank placeholder, traces why and emits Failed. Under the
// offscreen and minimal Qt platforms it never starts WebEngine (dialog tests
// stay cheap): every Load fails that way.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QStackedLayout;
class QWebEngineView;

namespace plx {

namespace flash_detail {
class Bridge;
}

class FlashView : public QWidget {
  Q_OBJECT

 public:
  explicit FlashView(QWidget* parent = nullptr);
  ~FlashView() override;

  // WebEngine and Ruffle present (and a screen to draw on).
  static bool Available();
  // Why not, when Available() is false ("" when it is true).
  static QString WhyUnavailable();

  // Loads the movie asynchronously; flash variables are passed at load.
  // Without a site root only the movie's own folder is served, by bare name,
  // and the movie's addresses are relative to that folder. With one (a
  // folder holding the movie, as a published folder holds player/), every
  // plain file under the root is served by its path there, and the movie's
  // addresses are relative to the root, as from the folder's own page.
  void Load(const std::filesystem::path& movie,
            const std::vector<std::pair<std::string, std::string>>& flashVars = {},
            const std::filesystem::path& siteRoot = {});
  // Before the movie is loaded the value joins its flash variables; after, it
  // is set through the movie's plxSetVariable callback.
  void SetVariable(const QString& name, const QString& value);
  // done gets the variable's text ("" when unset, or when the movie fails or
  // is replaced first); never called after the view is destroyed.
  void GetVariable(const QString& name, std::function<void(QString)> done);
  // Runs the actions of the frame with that label.
  void CallLabel(const QString& label);

 signals:
  void FSCommand(const QString& command, const QString& args);
  void Loaded();
  void Failed(const QString& why);  // a blank placeholder is shown

 private:
  friend class flash_detail::Bridge;
  enum class State { Empty, Loading, Started, Ready, Failed };

  void Fail(const QString& why);
  void StartPage();
  // Called by the page.
  QVariantMap TakeStartConfig();
  void OnMovieLoaded();
  void OnVariable(int request, const QString& value);
  void Invoke(const QString& method, const QStringList& args);
  void AnswerPendingGets();

  QStackedLayout* stack_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QWebEngineView* web_ = nullptr;
  State state_ = State::Empty;
  bool pageReady_ = false;  // the page runs Ruffle and can take the next movie
  QString host_;            // this view's host name in our scheme
  std::filesystem::path movie_;
  std::string moviePath_;  // what the page asks for: a bare name, or a path under the site root
  bool site_ = false;
  std::vector<std::pair<std::string, std::string>> flashVars_;
  std::vector<std::pair<QString, QStringList>> queued_;  // calls made before the page started
  int nextRequest_ = 1;
  std::map<int, std::function<void(QString)>> gets_;
};

}  // namespace plx
