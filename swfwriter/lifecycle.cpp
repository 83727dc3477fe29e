// The movie builder's lifecycle: construction, OpenSwf, and CloseSwf with its
// steps, from the fonts to the file written beside its target and renamed
// over it.

#include <unistd.h>

#include <limits>
#include <map>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/workers.h"

namespace rendivex {

namespace {

// Stage sizes must keep the RECT field width within 31 bits.
constexpr int kMaxStageTwips = (1 << 30) - 1;

}  // namespace

// ---- construction -----------------------------------------------------------------

MovieBuilder::MovieBuilder() {
  effectFills.Add(SolidFillStyle(SwfColor(0, 0, 0, 255)));
  effectMorphFills.push_back({SwfColor(255, 255, 255, 255), SwfColor(255, 255, 255, 255)});
  effectMorphLines.push_back({20, 20, SwfColor(255, 255, 255, 0), SwfColor(255, 255, 255, 0)});
}

// A file still being written is waited for: no work outlives its builder.
MovieBuilder::~MovieBuilder() {
  try {
    WaitForFile();
  } catch (...) {
  }
}

void MovieBuilder::RequireOpenMovie(const char* operation) const {
  if (!IsOpen()) {
    throw ConversionException(std::string(operation) +
                              ": no movie is open (OpenSwf has not succeeded)");
  }
}

ByteStream& MovieBuilder::Body() {
  RequireOpenMovie("Adding a definition");
  return *body_;
}

SwfTag* MovieBuilder::KeepPlacedTag(std::unique_ptr<SwfTag> tag) {
  placedTags_.push_back(std::move(tag));
  return placedTags_.back().get();
}

void MovieBuilder::DiscardMovie() {
  body_.reset();
  deferred_.clear();
  target_.clear();
  openSprites_.clear();
  spritesOfTopLevel_.clear();
  pending_ = {};
  topLevel_.clear();
  animates_.clear();
  effects_.clear();
  scripts_.clear();
  placedTags_.clear();
  index_.clear();
  topLevelByName_.clear();
  indexValid_ = false;
  audio_.reset();
  ClearEffectCaches();
}

// ---- OpenSwf ------------------------------------------------------------------------

void MovieBuilder::OpenSwf(const MovieOptions& movie) {
  stopList_.clear();
  seekList_.clear();
  const std::filesystem::path target(movie.filename);
  std::error_code ec;
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const bool usable = !movie.filename.empty() && target.has_filename() &&
                      std::filesystem::is_directory(folder, ec) &&
                      ::access(folder.c_str(), W_OK | X_OK) == 0 &&
                      !std::filesystem::is_directory(target, ec) &&
                      (!std::filesystem::exists(target, ec) || ::access(target.c_str(), W_OK) == 0);
  if (!usable) throw ConversionException("Could not open output file");
  if (movie.width <= 0 || movie.height <= 0 || movie.width > kMaxStageTwips ||
      movie.height > kMaxStageTwips) {
    throw ConversionException("OpenSwf: the stage size must be positive and below 2^30 twips");
  }
  if (!(movie.frameRate > 0 && movie.frameRate < 256)) {
    throw ConversionException("OpenSwf: the frame rate must be above 0 and below 256");
  }
  if (IsOpen()) {
    TraceWriter("OpenSwf: the movie still open is discarded", target_.string());
    DiscardMovie();
  }
  BeginCharacterIdsOfMovie();
  target_ = target;
  compress_ = movie.compress;
  body_ = std::make_unique<ByteStream>();
  stageWidth_ = movie.width;
  stageHeight_ = movie.height;
  frameRate_ = movie.frameRate;
}

// ---- CloseSwf -------------------------------------------------------------------------

plx::Status MovieBuilder::CloseSwf() {
  RequireOpenMovie("CloseSwf");
  // Whatever happens below, the movie is over: a failed close leaves no file
  // and the object ready for another OpenSwf.
  auto discard = plx::ScopeExit([this] { DiscardMovie(); });
  TraceOpenSprites();

  // 1. Fonts, at the head of the movie.
  ByteStream head;
  WriteCachedFonts(head);
  // 2. The timeline pass: one block of placements per frame.
  std::vector<ByteStream> blocks = RunTimelinePass();
  // 3. Timeline audio; a track that cannot be used is left out of the movie.
  const plx::Result<std::unique_ptr<TimelineAudio>> audio = OpenTimelineAudio();
  // 4. The main timeline: scripts and sound ahead of each frame's block.
  MainTimeline timeline = BuildMainTimeline(std::move(blocks), audio ? audio->get() : nullptr);
  // 5, 6. Holder sprites, one per top-level sprite, after the definitions;
  // the timeline follows them.
  ByteStream holders = WriteHolderSprites(timeline);
  // 7 - 10. The stop and seek lists and the player functions at the head.
  WritePlayerFunctions(head);
  // 11 - 14. Header, data, compression; written to a temporary name beside
  // the target, renamed over it when complete (by a worker with background
  // work: every character id is taken by now).
  auto movie = std::make_shared<ClosedMovie>();
  *movie = ClosedMovie{target_,          compress_,          options_.durable,
                       stageWidth_,      stageHeight_,       frameRate_,
                       std::move(head),  std::move(*body_),  std::move(holders),
                       FinalFrame(),     std::move(deferred_), std::move(timeline)};
  if (options_.background) {
    // The movie before, if nobody waited for it: its answer is not kept.
    try {
      WaitForFile();
    } catch (const ConversionException&) {
    }
    pendingFile_ = InBackground([movie] { return WriteClosedMovie(*movie); });
  } else {
    WriteClosedMovie(*movie);
  }

  if (!audio) return plx::Failure{audio.Reason()};
  return {};
}

std::string MovieBuilder::WaitForFile() {
  if (!pendingFile_.valid()) return {};
  std::future<std::string> file = std::move(pendingFile_);
  return file.get();
}

void MovieBuilder::TraceOpenSprites() const {
  if (!openSprites_.empty()) {
    TraceWriter("CloseSwf: sprites still open are not written",
                std::to_string(openSprites_.size()));
  }
}

std::vector<ByteStream> MovieBuilder::RunTimelinePass() {
  const int L = LastUsedFrame();
  if (L > kMaxTimelineFrames - 2) {
    throw ConversionException("CloseSwf: the movie would have more than 65535 frames (last used frame " +
                              std::to_string(L) + ")");
  }
  return BuildTimeline(L);
}

// None when no audio is set or its start frame is never reached; the reason
// when the file cannot be used.
plx::Result<std::unique_ptr<TimelineAudio>> MovieBuilder::OpenTimelineAudio() {
  if (!audio_) return std::unique_ptr<TimelineAudio>();
  if (audio_->startFrame < 0) {
    TraceWriter("CloseSwf: timeline audio with a negative start frame is left out",
                std::to_string(audio_->startFrame));
    return std::unique_ptr<TimelineAudio>();
  }
  try {
    return LoadTimelineAudio(*audio_);
  } catch (const ConversionException& e) {
    const std::string reason = "CloseSwf: the movie is written without its timeline audio " +
                               audio_->path + ": " + e.Text();
    TraceWriter(reason);
    return plx::Failure{reason};
  }
}

// Frame i is what it carries ahead of its placements (scripts, sound), then
// block i of the pass, or a lone ShowFrame past the blocks; the frames go on
// while the streamed audio has blocks left. The leading parts are kept apart;
// the frames are put together only when the file is assembled.
MovieBuilder::MainTimeline MovieBuilder::BuildMainTimeline(std::vector<ByteStream> blocks,
                                                           TimelineAudio* audio) const {
  // Scripts by frame, in insertion order.
  std::map<int64_t, std::vector<const TimelineScriptRecord*>> scriptsAt;
  for (const auto& s : scripts_) scriptsAt[s.frame].push_back(&s);

  const int64_t N = static_cast<int64_t>(blocks.size());
  MainTimeline timeline;
  timeline.leads.reserve(static_cast<size_t>(N + 1));
  bool audioDone = audio == nullptr;
  for (int64_t i = 0; i <= N || !audioDone; ++i) {
    if (i >= kMaxTimelineFrames) {
      throw ConversionException(
          "CloseSwf: the movie would have more than 65535 frames (the timeline audio is too long "
          "or starts too late)");
    }
    ByteStream lead;
    if (auto it = scriptsAt.find(i); it != scriptsAt.end()) {
      for (const auto* s : it->second) WriteScriptDoAction(lead, s->script);
    }
    if (audio) {
      const int start = audio_->startFrame;
      if (!audio_->loop) {
        if (!audio->Finished()) {
          if (i == start) audio->WriteSoundStreamHead(lead);
          if (i >= start) audio->WriteSoundStreamBlock(lead);
        }
        audioDone = audio->Finished();
      } else if (i == start) {
        const uint16_t id = audio->WriteEventSound(lead);
        audio->WriteStartSound(lead, id);
        audioDone = true;
      }
    }
    if (i >= N) ShowFrame().Write(lead);
    timeline.leads.push_back(std::move(lead));
  }
  timeline.blocks = std::move(blocks);
  return timeline;
}

template <class Put>
void MovieBuilder::MainTimeline::ForEachPiece(Put&& put) const {
  for (size_t i = 0; i < leads.size(); ++i) {
    put(leads[i]);
    if (i < blocks.size()) put(blocks[i]);
  }
}

// Every holder gets ShowFrames up to the main timeline's length.
ByteStream MovieBuilder::WriteHolderSprites(const MainTimeline& timeline) {
  const int64_t N = static_cast<int64_t>(timeline.blocks.size());
  ByteStream holders;
  for (auto& t : topLevel_) {
    if (!t.holder) continue;
    for (int64_t k = N; k < timeline.Frames(); ++k) t.holder->AddTag(&showFrame_);
    t.holder->Write(holders);
    t.holder.reset();
  }
  return holders;
}

// spriteStop() stops the holder of every sprite with an effect, playerStop()
// that and the root; playerSeek(frame, play) sends those holders and the root
// to the frame.
void MovieBuilder::WritePlayerFunctions(ByteStream& head) {
  bool aliasNeeded = false;
  for (const auto& t : topLevel_) {
    if (!t.effect) continue;
    const std::string who = ScriptAddress(t.name);
    aliasNeeded = aliasNeeded || who != t.name;
    const std::string F = std::to_string(SpriteFirstFrame(t.name));
    stopList_ += who + ".stop();";
    seekList_ += "if( frame  > " + F + ") { " + " if(!play) { " + who + "." + "gotoAndStop(frame-" +
                 F + "); " + "\t} else { " + who + "." + "gotoAndPlay(frame-" + F + "); " +
                 " } } ";
  }
  seekList_ += "\n";
  seekList_ += " if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); }";

  std::string functions = "function spriteStop() { " + stopList_ +
                          " } function playerStop() { spriteStop(); stop(); }";
  if (aliasNeeded) functions = std::string(kTimelineAlias) + " = this; " + functions;
  WriteScriptDoAction(head, functions);
  WriteScriptDoAction(head, "function playerSeek(frame, play)\n{\t" + seekList_ + " }");
}

// The last frame stops everything; the End tag closes the movie.
ByteStream MovieBuilder::FinalFrame() {
  ByteStream ending;
  WriteScriptDoAction(ending, "playerStop();");
  ShowFrame().Write(ending);
  EndTag().Write(ending);
  return ending;
}

// The header, then the head (fonts and functions), the definitions (each
// deferred one at its place in the body), the holders, the timeline frame by
// frame and the final frame; all but the first eight bytes deflated for a
// compressed movie. The movie's parts are used up.
ByteStream MovieBuilder::AssembleFile(ClosedMovie& movie, const std::vector<ByteStream>& deferred) {
  const MainTimeline& timeline = movie.timeline;
  auto timelinePieces = [&](auto&& put) {
    timeline.ForEachPiece(put);
    put(movie.ending);
  };
  // The body in order: its bytes up to each deferred definition, the definition.
  auto bodyPieces = [&](auto&& put) {
    size_t from = 0;
    for (size_t i = 0; i < deferred.size(); ++i) {
      const size_t at = movie.deferred[i].at;
      put(movie.body.data() + from, at - from);
      put(deferred[i].data(), deferred[i].size());
      from = at;
    }
    put(movie.body.data() + from, movie.body.size() - from);
  };
  uint64_t bodyLength = uint64_t{movie.head.size()} + movie.body.size() + movie.holders.size();
  for (const ByteStream& d : deferred) bodyLength += d.size();
  timelinePieces([&](const ByteStream& piece) { bodyLength += piece.size(); });
  if (bodyLength > std::numeric_limits<uint32_t>::max() - 64) {
    throw ConversionException("CloseSwf: the movie is larger than 4 GB");
  }
  SwfHeader header(5, static_cast<uint32_t>(bodyLength), movie.stageWidth, movie.stageHeight,
                   movie.frameRate, static_cast<uint16_t>(timeline.Frames() + 2));
  header.compressed = movie.compress;
  ByteStream file;
  if (movie.compress) {
    header.Write(file);
    ByteStream frameFields;
    header.WriteFrameFields(frameFields);
    ZlibWriter packed(file);
    packed.Add(frameFields);
    packed.Add(movie.head);
    bodyPieces([&](const uint8_t* data, size_t count) { packed.Add(data, count); });
    packed.Add(movie.holders);
    timelinePieces([&](const ByteStream& piece) { packed.Add(piece); });
    if (!packed.Finish()) throw ConversionException("CloseSwf: the movie could not be compressed");
  } else if (deferred.empty()) {
    // The definitions stay in their buffer; header and head go in front of them.
    file.swap(movie.body);
    ByteStream front;
    header.Write(front);
    PutBytes(front, movie.head);
    file.reserve(header.FileLength());
    file.insert(file.begin(), front.begin(), front.end());
    PutBytes(file, movie.holders);
    timelinePieces([&](const ByteStream& piece) { PutBytes(file, piece); });
  } else {
    file.reserve(header.FileLength());
    header.Write(file);
    PutBytes(file, movie.head);
    bodyPieces([&](const uint8_t* data, size_t count) { PutBytes(file, data, count); });
    PutBytes(file, movie.holders);
    timelinePieces([&](const ByteStream& piece) { PutBytes(file, piece); });
  }
  movie.body = {};
  return file;
}

std::string MovieBuilder::WriteClosedMovie(ClosedMovie& movie) {
  std::string fallback;
  std::vector<ByteStream> deferred;
  for (DeferredDefinition& d : movie.deferred) {
    auto [bytes, why] = d.bytes.get();
    if (fallback.empty()) fallback = std::move(why);
    deferred.push_back(std::move(bytes));
  }
  const ByteStream file = AssembleFile(movie, deferred);
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  const plx::Status written = movie.durable ? plx::WriteFileAtomic(movie.target, bytes)
                                            : plx::WriteScratchFileAtomic(movie.target, bytes);
  if (!written) throw ConversionException("Could not write output file: " + written.Reason());
  return fallback;
}

}  // namespace rendivex
