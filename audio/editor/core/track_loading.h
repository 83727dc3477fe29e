// Tracks brought to the project's format: LoadTrackFile opens a WAV or MP3
// file into a scratch document and converts its depth and rate;
// FitDocumentToDuration pads or cuts a document to a length in seconds;
// InsertDocumentAt puts a whole document into the editor's document,
// matching mono and stereo. The resamplers work on one channel each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/store/channel_list.h"
#include "audio/store/progress.h"
#include "audio/store/wave_document.h"
#include "platform/base/result.h"

namespace audio::editor {

class EditorSession;

// A new scratch document (IsTempObject) holding the file's audio at Bits
// bits and Freq Hz (0 keeps the file's own). A file that is not ".wav" or
// ".mp3" by its last three letters, that cannot be read, holds no audio or
// cannot be converted fails with the reason, naming the file (the readers
// show their messages through the store; the caller says the reason).
plx::Result<std::unique_ptr<FileMemoClass>> LoadTrackFile(EditorSession& session,
                                                          const std::string& FileName,
                                                          std::int32_t Freq, std::int32_t Bits);

// Rates going up, by cubic interpolation at a ratio (percent, target x 100 /
// source) moving from StartRatio at the first sample to EndRatio at the
// last. A channel of fewer than 3 samples is copied. Share: the part of the
// progress display this call fills.
void ResampleSpline(BlockCarrBuffClass& Src, std::int32_t Bits, double StartRatio, double EndRatio,
                    BlockCarrBuffClass& Dst, ProgressShower& progress, float Share);
// Rates going down, by the nearest source sample.
void ResampleNearest(BlockCarrBuffClass& Src, double Ratio, BlockCarrBuffClass& Dst,
                     ProgressShower& progress, float Share);

// Pads the document with silence at its end, or cuts its end, to Seconds x
// its rate samples (rounded); 0 samples or a rate of 0 does nothing. Fails
// with the edit's reason.
plx::Status FitDocumentToDuration(FileMemoClass& Document, float Seconds);

// Inserts the whole Source into Target at Position (raised to 1; at or
// beyond the end it is appended), as one undo step named UndoName: an empty
// Target takes Source's format (its undo store stays); a mono Source goes into both channels of a
// stereo Target; a stereo Source makes a mono Target stereo first.
plx::Status InsertDocumentAt(FileMemoClass& Target, FileMemoClass& Source, std::int32_t Position,
                             const std::string& UndoName = "");

}  // namespace audio::editor
