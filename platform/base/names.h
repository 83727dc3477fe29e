// Names shared by several subsystems: the settings application and sections,
// settings keys, presentation tags, environment variables and fixed captions.
// Add a line here when a second subsystem needs a name; keep one name per line,
// grouped, and spelled exactly as stored.
#pragma once

#include <array>
#include <string_view>

namespace plx::names {

// ---- Settings store ------------------------------------------------------------
inline constexpr std::string_view kApp = "Tessaly Plexivo";  // settings application

namespace section {
inline constexpr std::string_view kOptions = "Options";
inline constexpr std::string_view kPlaylists = "Playlists";
inline constexpr std::string_view kDynamic = "Dynamic";
}  // namespace section

namespace key {  // section "Options" unless noted
inline constexpr std::string_view kTrace = "Trace";                    // "1": engine writes Trace.log
inline constexpr std::string_view kFrameRate = "FrameRate";            // default "15"
inline constexpr std::string_view kDeliveryType = "DeliveryType";      // default "1"
inline constexpr std::string_view kBitRate = "BitRate";                // default "1"
// "-1": a narration WAV is made louder (when it is quiet) before it is encoded;
// off unless the author turns it on on the Options page.
inline constexpr std::string_view kAudioOptimize = "Audio Optimize";
inline constexpr std::string_view kAudioOptimizeDefault = "0";
inline constexpr std::string_view kPublishTitle = "PublishTitle";
inline constexpr std::string_view kLastPublishedFolder = "LastPublishedFolder";
inline constexpr std::string_view kLastPublishedType = "LastPublishedType";
inline constexpr std::string_view kLastUsedTemplate = "LastUsedTemplate";
// Section "Dynamic": "1" once the narration editor saved its project.
inline constexpr std::string_view kEditorState = "TAEState";
// Blanks per navigation level before a title in the slide grid (default "4").
inline constexpr std::string_view kIndentLevelSpace = "IndentLevelSpace";
// The slide grid's window: outer size in twips, "2" maximised, the Group By view.
inline constexpr std::string_view kSlideGridWidth = "SlideGridWidth";
inline constexpr std::string_view kSlideGridHeight = "SlideGridHeight";
inline constexpr std::string_view kSlideGridState = "SlideGridState";
inline constexpr std::string_view kSlideGridView = "SlideGridView";
// "1": templates name poweredby.swf instead of the built-in logo (default "0").
inline constexpr std::string_view kPoweredByCustomGUID = "PoweredByCustomGUID";
// The author's library root (absolute folder; empty: not yet made) and the
// flags saying the master templates and colour schemes were copied there.
inline constexpr std::string_view kAlternateLibrary = "AlternateLibrary";
inline constexpr std::string_view kAlternateLibraryTemplate = "AlternateLibraryTemplate";
inline constexpr std::string_view kAlternateLibraryCS = "AlternateLibraryCS";
// Stored passwords. FTPPWD and Password hold legacy scrambled forms that are
// read once and moved into the secret store; Username stays a plain setting.
inline constexpr std::string_view kFtpPassword = "FTPPWD";
inline constexpr std::string_view kRepositoryPassword = "Password";
inline constexpr std::string_view kRepositoryUsername = "Username";
// The document repository's server address (https://, or http:// to this
// computer) and the namespace of its legacy services.
inline constexpr std::string_view kRepositoryServer = "RepositoryServer";
inline constexpr std::string_view kRepositoryNamespace = "RepositoryNamespace";
// "1": the attachments and web-object dialogs offer the repository (default "0").
inline constexpr std::string_view kEnableServer = "EnableServerPLX7";
// The keys of the legacy scrambling, kept as settings.
inline constexpr std::string_view kFtpScrambleKey = "FTPScrambleKey";
inline constexpr std::string_view kRepositoryScrambleKey = "PasswordScrambleKey";
// The passwords file the author was told of (where no secret service runs).
inline constexpr std::string_view kPasswordFileTold = "PasswordFileTold";
// The Options pages' publishing settings, read by the publish: seconds a
// click step waits (default "5"); pictures lossless ("-1", the default, else
// JPEG at ImgQualityFactor, default "75"); the movies' frame rate (default
// "30"); "0": the player draws its pictures at best quality; "0" Western
// device fonts, "1" others.
inline constexpr std::string_view kMouseClickDelay = "MouseClickDelay";
inline constexpr std::string_view kImgNoLoss = "ImgNoLoss";
inline constexpr std::string_view kImgQualityFactor = "ImgQualityFactor";
inline constexpr std::string_view kDefaultFrameRate = "DefaultFrameRate";
inline constexpr std::string_view kPlayerImageQuality = "PlayerImageQuality";
inline constexpr std::string_view kDeviceFontType = "DeviceFontType";
// "1": a zip is replaced without asking; "1": a missing output folder is made
// without asking; "1": the finished output opens without asking; "1": the LMS
// list offers the hosting service (each "0" by default).
inline constexpr std::string_view kOverwriteZip = "OverwriteZip";
inline constexpr std::string_view kNoFolderExistPrompt = "NoFolderExistPrompt";
inline constexpr std::string_view kLaunchWithoutPrompt = "LaunchWithoutPrompt";
inline constexpr std::string_view kTessalyUploader = "TessalyUploader";
// "1": hidden shapes become sprites too (default "0").
inline constexpr std::string_view kProcessHiddenShapes = "ProcessHiddenShapes";
// The libraries' picks the Publish dialog reads: the presenter (card GUID) and
// logo (name) chosen last and made the default.
inline constexpr std::string_view kSelectedPresenterGuid = "SelectedPresenterGUID";
inline constexpr std::string_view kSelectedLogoGuid = "SelectedLogoGUID";
inline constexpr std::string_view kDefaultPresenterGuid = "DefaultPresenterGUID";
inline constexpr std::string_view kDefaultLogo = "DefaultLogo";
// The publish folder used when LastPublishedType is "1".
inline constexpr std::string_view kLastPublishedFolderServer = "LastPublishedFolderServer";
}  // namespace key

// Defaults of the legacy scrambling keys.
inline constexpr std::string_view kDefaultFtpScrambleKey = "Moxbury Felwick Dune";
inline constexpr std::string_view kDefaultRepositoryScrambleKey = "quorvelmandistep";

// Default namespace of the repository's legacy services.
inline constexpr std::string_view kDefaultRepositoryNamespace =
    "http://services.tessaly.example/webservices/legacy";

// Service and account names of the secrets in the secret store.
namespace secret {
inline constexpr std::string_view kService = "Tessaly Plexivo";
inline constexpr std::string_view kFtpPassword = "FTPPWD";
inline constexpr std::string_view kRepositoryPassword = "Password";
}  // namespace secret

// ---- Presentation tags -------------------------------------------------------------
namespace tag {
inline constexpr std::string_view kPublishTitle = "PUBLISH_TITLE";
// Slide: the times of its animation steps, "/"-joined seconds from the
// slide's start: the Click markers as the narration editor left them (read
// first), the clicks recorded while rehearsing, and the editor's Auto markers.
inline constexpr std::string_view kTimelineEdit = "TIMELINEEDIT";
inline constexpr std::string_view kTimeline = "TIMELINE";
inline constexpr std::string_view kTimelineAuto = "TIMELINEAUTO";
inline constexpr std::string_view kTessalyTemplate = "TESSALY_TEMPLATE";
inline constexpr std::string_view kLmsPublish = "LMS_PUBLISH";
// Presentation: the LMS entry the Publish dialog chose last (index from 0),
// the one plexivo publishes when it is given none.
inline constexpr std::string_view kTessalyLms = "TESSALY_LMS";
// Presentation: "1" once a decode without failures left every narration
// track's WAV master in place.
inline constexpr std::string_view kAudioDecoded = "TSY_AUDIO_DECODED";
// Slide: the id of a learning game's or quiz package's slide, for the LMS
// interactions.
inline constexpr std::string_view kInteractionId = "INTERACTION_ID";
inline constexpr std::string_view kLastPublished = "LastPublished";
inline constexpr std::string_view kPresentationPlaylistCount = "PRESENTATION_PLAYLIST_COUNT";
inline constexpr std::string_view kPresentationPlaylistPrefix = "PRESENTATION_PLAYLIST_";  // + n from 1
// Slide: the navigation title the author typed ("" or absent: the title text).
inline constexpr std::string_view kTessalyTitle = "TESSALY_TITLE_TAG";
// Slide properties the slide grid writes and the engine publishes: "1" waits
// for the user; outline level from 1; the slide-level presenter's name and
// card GUID; "1" hidden in the navigation; the playlist's name and its 0-based
// index into PRESENTATION_PLAYLIST_n ("-1" none); view "0", "1", "2" or "".
inline constexpr std::string_view kSlidePause = "TESSALY_SLIDE_PAUSE";
inline constexpr std::string_view kNavLevel = "TESSALY_NAV_LEVEL";
inline constexpr std::string_view kSlidePresenter = "TESSALY_SLIDE_PRESENTER";
inline constexpr std::string_view kSlidePresenterGuid = "TESSALY_SLIDE_PRESENTER_GUID";
inline constexpr std::string_view kHideSlide = "TESSALY_HIDE_SLIDE";
inline constexpr std::string_view kPlaylist = "TESSALY_PLAYLIST";
inline constexpr std::string_view kPlaylistId = "TESSALY_PLAYLIST_ID";
inline constexpr std::string_view kViewMode = "TESSALY_VIEW_MODE";
// Presentation: "1" when some slide has its own presenter (the Publish dialog
// then preselects slide-level presenters).
inline constexpr std::string_view kPresenterSlideLevel = "PRESENTATION_PRESENTER_SLIDE_LEVEL";
// Object types the wizards mark: shape "YES" (Flash movie, web object),
// slide "YES" (quiz package), slide "INTERACTION" (learning game).
inline constexpr std::string_view kOverrideSwf = "OVERRIDE_SWF";
inline constexpr std::string_view kOverrideWebObject = "OVERRIDE_WO";
inline constexpr std::string_view kOverrideQuiz = "OVERRIDE_EX";
inline constexpr std::string_view kOverride = "OVERRIDE";
// The name of an inserted movie's or quiz package's copy in the project
// folder, written only where it differs from the file's own name (another
// object of the deck had that name already); the publish takes the copy by it
// when the original is gone.
inline constexpr std::string_view kSwfMovieCopy = "SWF_MOVIE_COPY";
inline constexpr std::string_view kQuizPackageCopy = "EXZ_COPY";
// Web-object shapes: address, window width and height, verb (0 resume,
// 1 advance, 2 stop, 3 replay), size (1 none, 2 640x480, 3 800x600,
// 4 1024x768), window features (numbers, 0 = no) and trigger ("0": opens
// with its build step).
inline constexpr std::string_view kWebObjectUrl = "WOURL";
inline constexpr std::string_view kWebObjectWidth = "WOHRES";
inline constexpr std::string_view kWebObjectHeight = "WOVRES";
inline constexpr std::string_view kWebObjectVerb = "WOVERB";
inline constexpr std::string_view kWebObjectSize = "WOSIZE";
inline constexpr std::string_view kWebObjectMenuBar = "WOMBAR";
inline constexpr std::string_view kWebObjectStatusBar = "WOSBAR";
inline constexpr std::string_view kWebObjectAddressBar = "WOABAR";
inline constexpr std::string_view kWebObjectToolBar = "WOTBAR";
inline constexpr std::string_view kWebObjectResizable = "WORESIZE";
inline constexpr std::string_view kWebObjectScrollBars = "WOSCROLL";
inline constexpr std::string_view kWebObjectTrigger = "WOTRIGGER";
// Tags both the dialogs and the engine read or write: LMS packages (the
// presentation's), learning games and quiz packages (the slide's), Flash
// movies and web objects (the shape's), attachments (numbered from 1).
inline constexpr std::string_view kElapsedTime = "ELAPSEDTIME";
inline constexpr std::string_view kExzAdvanceMode = "EXZ_ADVANCE_MODE";
inline constexpr std::string_view kExzTrap = "EXZ_TRAP";
inline constexpr std::string_view kExzUrl = "EXZ_URL";
inline constexpr std::string_view kInteractionAnsPrefix = "INTERACTION_ANS_";
inline constexpr std::string_view kInteractionAudioEffects = "INTERACTION_AUDIO_EFFECTS";
inline constexpr std::string_view kInteractionFailFb = "INTERACTION_FAIL_FB";
inline constexpr std::string_view kInteractionNoOfQuestions = "INTERACTION_NO_OF_QUESTIONS";
inline constexpr std::string_view kInteractionPassingScore = "INTERACTION_PASSING_SCORE";
inline constexpr std::string_view kInteractionPassFb = "INTERACTION_PASS_FB";
inline constexpr std::string_view kInteractionQPrefix = "INTERACTION_Q_";
inline constexpr std::string_view kInteractionShowCustomInstruction =
    "INTERACTION_SHOW_CUSTOM_INSTRUCTION";
inline constexpr std::string_view kInteractionShowCustomInstructionText =
    "INTERACTION_SHOW_CUSTOM_INSTRUCTION_TEXT";
inline constexpr std::string_view kInteractionShowInstructions = "INTERACTION_SHOW_INSTRUCTIONS";
inline constexpr std::string_view kInteractionTimePrefix = "INTERACTION_TIME_";
inline constexpr std::string_view kInteractionTitle = "INTERACTION_TITLE";
inline constexpr std::string_view kInteractionTrap = "INTERACTION_TRAP";
inline constexpr std::string_view kInteractionType = "INTERACTION_TYPE";
inline constexpr std::string_view kLmsCompletionAiccId = "LMS_COMPLETION_AICC_ID";
inline constexpr std::string_view kLmsCompletionCreator = "LMS_COMPLETION_CREATOR";
inline constexpr std::string_view kLmsCompletionDesc = "LMS_COMPLETION_DESC";
inline constexpr std::string_view kLmsCompletionDuration = "LMS_COMPLETION_DURATION";
inline constexpr std::string_view kLmsCompletionId = "LMS_COMPLETION_ID";
inline constexpr std::string_view kLmsCompletionInteraction = "LMS_COMPLETION_INTERACTION";
inline constexpr std::string_view kLmsCompletionKeyword = "LMS_COMPLETION_KEYWORD";
inline constexpr std::string_view kLmsCompletionMethod = "LMS_COMPLETION_METHOD";
inline constexpr std::string_view kLmsCompletionScoId = "LMS_COMPLETION_SCO_ID";
inline constexpr std::string_view kLmsCompletionScoTitle = "LMS_COMPLETION_SCO_TITLE";
inline constexpr std::string_view kLmsCompletionSubject = "LMS_COMPLETION_SUBJECT";
inline constexpr std::string_view kLmsCompletionTarget = "LMS_COMPLETION_TARGET";
inline constexpr std::string_view kLmsCompletionTargetId = "LMS_COMPLETION_TARGET_ID";
inline constexpr std::string_view kLmsCompletionThreshold = "LMS_COMPLETION_THRESHOLD";
inline constexpr std::string_view kLmsCompletionTitle = "LMS_COMPLETION_TITLE";
inline constexpr std::string_view kLmsCompletionUrl = "LMS_COMPLETION_URL";
inline constexpr std::string_view kLmsCompletionVersion = "LMS_COMPLETION_VERSION";
inline constexpr std::string_view kLmsDataAicc = "LMS_DATA_AICC";
inline constexpr std::string_view kLmsDataScorm = "LMS_DATA_SCORM";
inline constexpr std::string_view kLmsProtocolMethod = "LMS_PROTOCOL_METHOD";
inline constexpr std::string_view kLmsProtocolVersion = "LMS_PROTOCOL_VERSION";
inline constexpr std::string_view kLmsReporting = "LMS_REPORTING";
inline constexpr std::string_view kLoaderBuffer = "LOADER_BUFFER";
inline constexpr std::string_view kPresentationTitle = "PRESENTATION_TITLE";
inline constexpr std::string_view kSwfMoviePath = "SWF_MOVIE_PATH";
inline constexpr std::string_view kTessalyLayerTiming = "TESSALY_LAYER_TIMING";
inline constexpr std::string_view kTessalyPlayerSeek = "TESSALY_PLAYER_SEEK";
inline constexpr std::string_view kTessalyReferencePrefix = "TESSALY_REFERENCE_";
inline constexpr std::string_view kTessalyReferenceCount = "TESSALY_REFERENCE_COUNT";
inline constexpr std::string_view kTessalyReferenceTitlePrefix = "TESSALY_REFERENCE_TITLE_";
inline constexpr std::string_view kTessalyReferenceTypePrefix = "TESSALY_REFERENCE_TYPE_";
inline constexpr std::string_view kTessalyScaleMode = "TESSALY_SCALE_MODE";
inline constexpr std::string_view kTsyPlayer = "TSY_PLAYER";
inline constexpr std::string_view kWindowSizeHeight = "WINDOW_SIZE_HEIGHT";
inline constexpr std::string_view kWindowSizeWidth = "WINDOW_SIZE_WIDTH";
}  // namespace tag

// The player's view modes, by their stored code (TESSALY_VIEW_MODE "0", "1",
// "2"; a template's modes in the same order): the one list of their names.
inline constexpr std::array<std::string_view, 3> kViewModeNames = {"Standard", "No sidebar",
                                                                   "Slide only"};

// The most questions a learning game's tags may count (INTERACTION_NO_OF_QUESTIONS);
// a larger count is a deck from elsewhere, read up to this many and traced.
inline constexpr int kMostGameQuestions = 1000;

// Custom document property holding the publishing base name.
inline constexpr std::string_view kTessalyPathProperty = "TessalyPath";

// ---- Player templates --------------------------------------------------------------
// The player's built-in powered-by logo, named in a template's poweredbypanel
// in place of a file; the player resolves it. Shared with the player files.
inline constexpr std::string_view kPoweredByGuid = "7C1E5A93-4B2D-4E68-A0F7-3D95B61C28E4";
// The maker's web site: its host name, printed in document footers, and the
// same as a link (templates' module authorlink and e-mail footer).
inline constexpr std::string_view kMakerWebHost = "www.tessaly.example";
inline constexpr std::string_view kMakerWebAddress = "http://www.tessaly.example";

// ---- LMS packages --------------------------------------------------------------------
// The sample AICC launch address the LMS dialog offers a new course: a
// placeholder for the author's own, never a place to launch from (a package
// given it names no address).
inline constexpr std::string_view kAiccSampleLaunchAddress =
    "http://lms.example.com/presentation/index_lms.html";

// ---- Files and folders ---------------------------------------------------------------
inline constexpr std::string_view kTraceLogFile = "Trace.log";
// The uploader, beside the programs that start it (the Publish dialog's and
// plexivo's hosting road).
inline constexpr std::string_view kUploaderProgram = "plexivo-uploader";
// What the uploader's exit code says, for the run that started it; its last
// line on standard error ("plexivo-uploader: ...") says it in words.
namespace uploader_exit {
inline constexpr int kUploaded = 0;
inline constexpr int kFailed = 1;           // the upload was tried and failed
inline constexpr int kNothingUploaded = 3;  // no account, no folder, an item kept
inline constexpr int kCancelled = 4;        // the user cancelled, before or during the upload
}  // namespace uploader_exit
// The switch that lets the uploader replace an item of the package's name
// without asking.
inline constexpr std::string_view kUploaderReplaceSwitch = "--replace";

// ---- Environment -------------------------------------------------------------------
inline constexpr std::string_view kEnvDataDir = "PLX_DATA_DIR";
inline constexpr std::string_view kEnvTraceSocket = "PLX_TRACE_SOCKET";
inline constexpr std::string_view kTraceSocketName = "tessaly-trace.sock";  // under XDG_RUNTIME_DIR

// ---- Captions ----------------------------------------------------------------------
inline constexpr std::string_view kMessageTitle = "Tessaly Plexivo";  // message boxes

}  // namespace plx::names
