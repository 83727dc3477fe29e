// The object model's enumerations, with the values the presentation program uses.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ppt {

// MsoTriState
enum MsoTriState : int { msoTrue = -1, msoFalse = 0, msoCTrue = 1, msoTriStateMixed = -2, msoTriStateToggle = -3 };

// MsoShapeType (Shape.Type)
enum MsoShapeType : int {
  // Unscoped enums put these names straight into namespace ppt, so an enumerator must be unique
  // across the whole header; that is why the "mixed" value has a different name in each enum even
  // where it is -2 throughout. They also convert to int silently, so the compiler accepts one kind
  // of number where another is meant: msoPlaceholder is 14 here, while ppPlaceholderHeader is 14
  // in PpPlaceholderType.
  msoShapeTypeMixed = -2, msoAutoShape = 1, msoCallout = 2, msoChart = 3, msoComment = 4,
  msoFreeform = 5, msoGroup = 6, msoEmbeddedOLEObject = 7, msoFormControl = 8, msoLine = 9,
  // msoPlaceholder says only that a shape is a placeholder; which one it is (title, body, chart
  // and so on) is a separate number from PpPlaceholderType.
  msoLinkedOLEObject = 10, msoLinkedPicture = 11, msoOLEControlObject = 12, msoPicture = 13,
  msoPlaceholder = 14, msoTextEffect = 15, msoMedia = 16, msoTextBox = 17, msoScriptAnchor = 18,
  // The positive values run from 1 to 24 without a gap. Zero is not among them, so a
  // zero-initialised field matches no enumerator.
  msoTable = 19, msoCanvas = 20, msoDiagram = 21, msoInk = 22, msoInkComment = 23, msoSmartArt = 24,
};

// MsoAutoShapeType (Shape.AutoShapeType). 53…59 are the arrow callouts and
// 105…124 the callouts.
enum MsoAutoShapeType : int {
  // Both values lie outside the ranges the callout helpers below test: -2 is under 105 and 138 is
  // over 124. A mixed selection or a non-primitive shape therefore counts as no callout, without a
  // special case.
  msoShapeMixed = -2, msoShapeNotPrimitive = 138,
  // The numbers are part of the object model's interface, so a new shape takes its published
  // number rather than the next free one. Up to 64 the list has no holes; after that it has
  // several.
  msoShapeRectangle = 1, msoShapeParallelogram = 2, msoShapeTrapezoid = 3, msoShapeDiamond = 4,
  msoShapeRoundedRectangle = 5, msoShapeOctagon = 6, msoShapeIsoscelesTriangle = 7,
  msoShapeRightTriangle = 8, msoShapeOval = 9, msoShapeHexagon = 10, msoShapeCross = 11,
  msoShapeRegularPentagon = 12, msoShapeCan = 13, msoShapeCube = 14, msoShapeBevel = 15,
  msoShapeFoldedCorner = 16, msoShapeSmileyFace = 17, msoShapeDonut = 18, msoShapeNoSymbol = 19,
  msoShapeBlockArc = 20, msoShapeHeart = 21, msoShapeLightningBolt = 22, msoShapeSun = 23,
  msoShapeMoon = 24, msoShapeArc = 25, msoShapeDoubleBracket = 26, msoShapeDoubleBrace = 27,
  msoShapePlaque = 28, msoShapeLeftBracket = 29, msoShapeRightBracket = 30, msoShapeLeftBrace = 31,
  msoShapeRightBrace = 32, msoShapeRightArrow = 33, msoShapeLeftArrow = 34, msoShapeUpArrow = 35,
  msoShapeDownArrow = 36, msoShapeLeftRightArrow = 37, msoShapeUpDownArrow = 38,
  msoShapeQuadArrow = 39, msoShapeLeftRightUpArrow = 40, msoShapeBentArrow = 41,
  msoShapeUTurnArrow = 42, msoShapeLeftUpArrow = 43, msoShapeBentUpArrow = 44,
  msoShapeCurvedRightArrow = 45, msoShapeCurvedLeftArrow = 46, msoShapeCurvedUpArrow = 47,
  msoShapeCurvedDownArrow = 48, msoShapeStripedRightArrow = 49, msoShapeNotchedRightArrow = 50,
  msoShapePentagon = 51, msoShapeChevron = 52, msoShapeRightArrowCallout = 53,
  msoShapeLeftArrowCallout = 54, msoShapeUpArrowCallout = 55, msoShapeDownArrowCallout = 56,
  msoShapeLeftRightArrowCallout = 57, msoShapeUpDownArrowCallout = 58,
  msoShapeQuadArrowCallout = 59, msoShapeCircularArrow = 60, msoShapeFlowchartProcess = 61,
  msoShapeFlowchartAlternateProcess = 62, msoShapeFlowchartDecision = 63,
  // Here the numbering jumps from 64 to 73 and then to 89. Code that loops over shape types or
  // indexes a table by them must expect numbers with no enumerator.
  msoShapeFlowchartData = 64, msoShapeFlowchartConnector = 73, msoShapeExplosion1 = 89,
  msoShapeExplosion2 = 90, msoShape4pointStar = 91, msoShape5pointStar = 92,
  msoShape8pointStar = 93, msoShape16pointStar = 94, msoShape24pointStar = 95,
  msoShape32pointStar = 96, msoShapeUpRibbon = 97, msoShapeDownRibbon = 98,
  // From 105 on the order carries meaning: IsWedgeCallout takes 105 to 108 as one block, from the
  // rectangular callout to the cloud. The two waves at 103 and 104 stay outside it.
  msoShapeWave = 103, msoShapeDoubleWave = 104, msoShapeRectangularCallout = 105,
  msoShapeRoundedRectangularCallout = 106, msoShapeOvalCallout = 107, msoShapeCloudCallout = 108,
  // 109 is the base of the arithmetic in LineCalloutSegments. The sixteen values from here to 124
  // form four blocks of four; the block gives the border and accent bar, the place within the
  // block gives the number of segments.
  msoShapeLineCallout1 = 109, msoShapeLineCallout2 = 110, msoShapeLineCallout3 = 111,
  msoShapeLineCallout4 = 112, msoShapeLineCallout1AccentBar = 113,
  msoShapeLineCallout2AccentBar = 114, msoShapeLineCallout3AccentBar = 115,
  msoShapeLineCallout4AccentBar = 116, msoShapeLineCallout1NoBorder = 117,
  // Third block, 117 to 120: neither LineCalloutHasBorder nor LineCalloutHasAccentBar covers it,
  // so both return false and only the leader line distinguishes these shapes.
  msoShapeLineCallout2NoBorder = 118, msoShapeLineCallout3NoBorder = 119,
  msoShapeLineCallout4NoBorder = 120, msoShapeLineCallout1BorderandAccentBar = 121,
  msoShapeLineCallout2BorderandAccentBar = 122, msoShapeLineCallout3BorderandAccentBar = 123,
  msoShapeLineCallout4BorderandAccentBar = 124,
  // 125 follows directly on the last line callout, so the upper bound of 124 in the helpers is
  // exact; raising it by one would turn an action button into a callout.
  msoShapeActionButtonCustom = 125, msoShapeActionButtonHome = 126, msoShapeBalloon = 137,
};

// Callouts that point with a wedge (or a cloud's bubbles) at one point: 105…108.
constexpr bool IsWedgeCallout(int auto_shape_type) { return auto_shape_type >= 105 && auto_shape_type <= 108; }
// Line callouts: a box and a leader line through the points their adjustments
// place, in four kinds of four (with border; accent bar; no border; border and
// accent bar), the numbers 1…4 giving one, two, three and three segments.
constexpr bool IsLineCallout(int auto_shape_type) { return auto_shape_type >= 109 && auto_shape_type <= 124; }
// Number of straight pieces in the leader line, from 1 to 3, or 0 for a shape that is not a line
// callout. The wedge callouts 105 to 108 also give 0. Being constexpr, it can be used in constant
// expressions as well as at run time.
constexpr int LineCalloutSegments(int auto_shape_type) {
  // The offset from 109 modulo 4 is the place within a block, and adding 1 gives the callout's
  // number. 110 gives 1 % 4 + 1 = 2; 113 gives 4 % 4 + 1 = 1, as a new block starts; 124 gives 15
  // % 4 + 1 = 4, which std::min cuts to 3. The range test has to come first: below 109 the
  // remainder can be negative, so -2 would yield -2 segments instead of 0.
  return IsLineCallout(auto_shape_type) ? std::min((auto_shape_type - 109) % 4 + 1, 3) : 0;
}
// Answers for line callouts only. A rectangle or a wedge callout also gets false, which doesn't
// mean that it is drawn without an outline, so test IsLineCallout before drawing conclusions from
// a false result.
constexpr bool LineCalloutHasBorder(int auto_shape_type) {
  // First and fourth block. 112 and 121 give true; 113 to 120, the accent-bar and no-border blocks
  // between them, give false.
  return (auto_shape_type >= 109 && auto_shape_type <= 112) || (auto_shape_type >= 121 && auto_shape_type <= 124);
}
// Independent of the border test: 113 to 116 have the bar alone, 121 to 124 have both, and 109 to
// 112 the border alone. As there, false is also the answer for shapes that are no line callouts.
constexpr bool LineCalloutHasAccentBar(int auto_shape_type) {
  // Second and fourth block. The fourth appears in both helpers, so a change to its bounds must be
  // made in both, or a shape such as 121 would lose one of its two features.
  return (auto_shape_type >= 113 && auto_shape_type <= 116) || (auto_shape_type >= 121 && auto_shape_type <= 124);
}

// MsoConnectorType
enum MsoConnectorType : int { msoConnectorTypeMixed = -2, msoConnectorStraight = 1, msoConnectorElbow = 2, msoConnectorCurve = 3 };

// MsoArrowheadStyle / Width / Length
enum MsoArrowheadStyle : int { msoArrowheadStyleMixed = -2, msoArrowheadNone = 1, msoArrowheadTriangle = 2, msoArrowheadOpen = 3, msoArrowheadStealth = 4, msoArrowheadDiamond = 5, msoArrowheadOval = 6 };
// The middle size is spelled msoArrowheadWidthMedium here and msoArrowheadLengthMedium in the next
// enum, because a shared short name would be defined twice in the namespace.
enum MsoArrowheadWidth : int { msoArrowheadWidthMixed = -2, msoArrowheadNarrow = 1, msoArrowheadWidthMedium = 2, msoArrowheadWide = 3 };
// Width and length use the same numbers 1 to 3 and -2, so swapped int arguments go unnoticed by
// the compiler: 3 is wide in one and long in the other.
enum MsoArrowheadLength : int { msoArrowheadLengthMixed = -2, msoArrowheadShort = 1, msoArrowheadLengthMedium = 2, msoArrowheadLong = 3 };

// MsoLineDashStyle
enum MsoLineDashStyle : int { msoLineDashStyleMixed = -2, msoLineSolid = 1, msoLineSquareDot = 2, msoLineRoundDot = 3, msoLineDash = 4, msoLineDashDot = 5, msoLineDashDotDot = 6, msoLineLongDash = 7, msoLineLongDashDot = 8 };

// MsoFillType
enum MsoFillType : int { msoFillMixed = -2, msoFillSolid = 1, msoFillPatterned = 2, msoFillGradient = 3, msoFillTextured = 4, msoFillBackground = 5, msoFillPicture = 6 };

// MsoGradientStyle (the direction of a two-colour gradient)
enum MsoGradientStyle : int { msoGradientMixed = -2, msoGradientHorizontal = 1, msoGradientVertical = 2, msoGradientDiagonalUp = 3, msoGradientDiagonalDown = 4, msoGradientFromCorner = 5, msoGradientFromTitle = 6, msoGradientFromCenter = 7 };

// MsoColorType
enum MsoColorType : int { msoColorTypeMixed = -2, msoColorTypeRGB = 1, msoColorTypeScheme = 2 };

// PpColorSchemeIndex
enum PpColorSchemeIndex : int { ppSchemeColorMixed = -2, ppNotSchemeColor = 0, ppBackground = 1, ppForeground = 2, ppShadow = 3, ppTitle = 4, ppFill = 5, ppAccent1 = 6, ppAccent2 = 7, ppAccent3 = 8 };

// MsoPictureColorType
enum MsoPictureColorType : int { msoPictureMixed = -2, msoPictureAutomatic = 1, msoPictureGrayscale = 2, msoPictureBlackAndWhite = 3, msoPictureWatermark = 4 };

// MsoTextOrientation (TextFrame.Orientation)
enum MsoTextOrientation : int { msoTextOrientationMixed = -2, msoTextOrientationHorizontal = 1, msoTextOrientationUpward = 2, msoTextOrientationDownward = 3, msoTextOrientationVerticalFarEast = 4, msoTextOrientationVertical = 5, msoTextOrientationHorizontalRotatedFarEast = 6 };

// PpAutoSize
enum PpAutoSize : int { ppAutoSizeMixed = -2, ppAutoSizeNone = 0, ppAutoSizeShapeToFitText = 1 };
// MsoTextCaps (Font2.Caps)
enum MsoTextCaps : int { msoCapsMixed = -2, msoNoCaps = 0, msoSmallCaps = 1, msoAllCaps = 2 };

// PpParagraphAlignment
enum PpParagraphAlignment : int { ppAlignmentMixed = -2, ppAlignLeft = 1, ppAlignCenter = 2, ppAlignRight = 3, ppAlignJustify = 4, ppAlignDistribute = 5, ppAlignThaiDistribute = 6, ppAlignJustifyLow = 7 };

// MsoVerticalAnchor
enum MsoVerticalAnchor : int { msoVerticalAnchorMixed = -2, msoAnchorTop = 1, msoAnchorTopBaseline = 2, msoAnchorMiddle = 3, msoAnchorBottom = 4, msoAnchorBottomBaseLine = 5 };

// PpBulletType
enum PpBulletType : int { ppBulletMixed = -2, ppBulletNone = 0, ppBulletUnnumbered = 1, ppBulletNumbered = 2, ppBulletPicture = 3 };

// PpSlideLayout
enum PpSlideLayout : int {
  // Layouts are numbered 1 to 32 without a gap, with -2 for mixed.
  ppLayoutMixed = -2, ppLayoutTitle = 1, ppLayoutText = 2, ppLayoutTwoColumnText = 3,
  ppLayoutTable = 4, ppLayoutTextAndChart = 5, ppLayoutChartAndText = 6, ppLayoutOrgchart = 7,
  ppLayoutChart = 8, ppLayoutTextAndClipart = 9, ppLayoutClipartAndText = 10,
  // Title-only and blank are layouts with numbers of their own, 11 and 12, not a zero or missing
  // layout.
  ppLayoutTitleOnly = 11, ppLayoutBlank = 12, ppLayoutTextAndObject = 13,
  ppLayoutObjectAndText = 14, ppLayoutLargeObject = 15, ppLayoutObject = 16,
  ppLayoutTextAndMediaClip = 17, ppLayoutMediaClipAndText = 18, ppLayoutObjectOverText = 19,
  ppLayoutTextOverObject = 20, ppLayoutTextAndTwoObjects = 21, ppLayoutTwoObjectsAndText = 22,
  ppLayoutTwoObjectsOverText = 23, ppLayoutFourObjects = 24, ppLayoutVerticalText = 25,
  ppLayoutClipArtAndVerticalText = 26, ppLayoutVerticalTitleAndText = 27,
  ppLayoutVerticalTitleAndTextOverChart = 28, ppLayoutTwoObjects = 29,
  ppLayoutObjectAndTwoObjects = 30, ppLayoutTwoObjectsAndObject = 31, ppLayoutCustom = 32,
};

// PpPlaceholderType
enum PpPlaceholderType : int {
  // Unrelated to the layout numbers, even where the names match: a table is 12 here and 4 in
  // PpSlideLayout, a chart 8 in both by coincidence of the two lists.
  ppPlaceholderMixed = -2, ppPlaceholderTitle = 1, ppPlaceholderBody = 2,
  ppPlaceholderCenterTitle = 3, ppPlaceholderSubtitle = 4, ppPlaceholderVerticalTitle = 5,
  ppPlaceholderVerticalBody = 6, ppPlaceholderObject = 7, ppPlaceholderChart = 8,
  ppPlaceholderBitmap = 9, ppPlaceholderMediaClip = 10, ppPlaceholderOrgChart = 11,
  ppPlaceholderTable = 12, ppPlaceholderSlideNumber = 13, ppPlaceholderHeader = 14,
  ppPlaceholderFooter = 15, ppPlaceholderDate = 16, ppPlaceholderVerticalObject = 17,
  ppPlaceholderPicture = 18,
};

// MsoOrientation (PageSetup.SlideOrientation)
enum MsoOrientation : int { msoOrientationMixed = -2, msoOrientationHorizontal = 1, msoOrientationVertical = 2 };

// PpSlideSizeType
enum PpSlideSizeType : int { ppSlideSizeOnScreen = 1, ppSlideSizeLetterPaper = 2, ppSlideSizeA4Paper = 3, ppSlideSize35MM = 4, ppSlideSizeOverhead = 5, ppSlideSizeBanner = 6, ppSlideSizeCustom = 7 };

// PpActionType and PpMouseActivation
enum PpActionType : int {
  // ppActionNone is 0, so a zero-initialised action does nothing, while -2 stands for a selection
  // whose shapes differ.
  ppActionMixed = -2, ppActionNone = 0, ppActionNextSlide = 1, ppActionPreviousSlide = 2,
  // The last slide (4) is the end of the presentation; the last slide viewed (5) is the one shown
  // before the current one, so it depends on the course of the show.
  ppActionFirstSlide = 3, ppActionLastSlide = 4, ppActionLastSlideViewed = 5, ppActionEndShow = 6,
  ppActionHyperlink = 7, ppActionRunMacro = 8, ppActionRunProgram = 9, ppActionNamedSlideShow = 10,
  ppActionOLEVerb = 11, ppActionPlay = 12,
};
// Counted from 1 with no zero value, so an array holding one entry for each activation needs the
// value minus 1 as its index.
enum PpMouseActivation : int { ppMouseClick = 1, ppMouseOver = 2 };

// Legacy animation (AnimationSettings)
enum PpAdvanceMode : int { ppAdvanceModeMixed = -2, ppAdvanceOnClick = 1, ppAdvanceOnTime = 2 };
// The level values 1 to 5 equal the paragraph level, but "all levels" is 16, not 6. Handle it by
// name before treating the value as a depth.
enum PpTextLevelEffect : int { ppAnimateLevelMixed = -2, ppAnimateLevelNone = 0, ppAnimateByFirstLevel = 1, ppAnimateBySecondLevel = 2, ppAnimateByThirdLevel = 3, ppAnimateByFourthLevel = 4, ppAnimateByFifthLevel = 5, ppAnimateByAllLevels = 16 };
// Word is 1 and character is 2, the reverse of MsoAnimTextUnitEffect below, and mixed is -2 here
// but -1 there. Convert between the two case by case; a cast would turn words into characters.
enum PpTextUnitEffect : int { ppAnimateUnitMixed = -2, ppAnimateByParagraph = 0, ppAnimateByWord = 1, ppAnimateByCharacter = 2 };
// Hide is 1 and dim is 2, while MsoAnimAfterEffect has dim as 1 and hide as 2. Only 0 and 3 mean
// the same in both, so a cast between them swaps the two middle effects.
enum PpAfterEffect : int { ppAfterEffectMixed = -2, ppAfterEffectNothing = 0, ppAfterEffectHide = 1, ppAfterEffectDim = 2, ppAfterEffectHideOnClick = 3 };

// PpEntryEffect: legacy entry effects and slide transitions (a selection;
// any 32-bit value may be stored).
enum PpEntryEffect : int {
  // From ppEffectCut on, a value is a family number times 256 plus a variant counted from 1: 257
  // is 1 * 256 + 1, and 770 is 3 * 256 + 2. Since the underlying type is fixed as int, a stored
  // number without an enumerator is still a valid value of the enum, so a switch needs a default
  // branch.
  ppEffectMixed = -2, ppEffectNone = 0, ppEffectCut = 257, ppEffectCutThroughBlack = 258,
  ppEffectRandom = 513, ppEffectBlindsHorizontal = 769, ppEffectBlindsVertical = 770,
  // Cover counts left, up, right, down, and wipe below does the same. The order does not hold for
  // each family, so don't compute a direction by offset without checking.
  ppEffectCheckerboardAcross = 1025, ppEffectCheckerboardDown = 1026, ppEffectCoverLeft = 1281,
  ppEffectCoverUp = 1282, ppEffectCoverRight = 1283, ppEffectCoverDown = 1284,
  ppEffectDissolve = 1537, ppEffectFade = 1793, ppEffectUncoverLeft = 2049,
  ppEffectRandomBarsHorizontal = 2305, ppEffectRandomBarsVertical = 2306,
  ppEffectStripsUpLeft = 2561, ppEffectWipeLeft = 2817, ppEffectWipeUp = 2818,
  ppEffectWipeRight = 2819, ppEffectWipeDown = 2820, ppEffectBoxOut = 3073, ppEffectBoxIn = 3074,
  ppEffectFlyFromLeft = 3329, ppEffectFlyFromTop = 3330, ppEffectFlyFromRight = 3331,
  // The corners run top left, top right, bottom left, bottom right. MsoAnimDirection goes round
  // clockwise instead, with bottom right before bottom left.
  ppEffectFlyFromBottom = 3332, ppEffectFlyFromTopLeft = 3333, ppEffectFlyFromTopRight = 3334,
  ppEffectFlyFromBottomLeft = 3335, ppEffectFlyFromBottomRight = 3336,
  // Peek has down second and up fourth, whereas crawl, starting at 3341, has up second and down
  // fourth. Adding 4 to a peek value thus gives the right crawl only for left and right.
  ppEffectPeekFromLeft = 3337, ppEffectPeekFromDown = 3338, ppEffectPeekFromRight = 3339,
  ppEffectPeekFromUp = 3340, ppEffectCrawlFromLeft = 3341, ppEffectCrawlFromUp = 3342,
  ppEffectCrawlFromRight = 3343, ppEffectCrawlFromDown = 3344, ppEffectZoomIn = 3345,
  ppEffectZoomInSlightly = 3346, ppEffectZoomOut = 3347, ppEffectZoomOutSlightly = 3348,
  ppEffectZoomCenter = 3349, ppEffectZoomBottom = 3350, ppEffectStretchAcross = 3351,
  ppEffectStretchLeft = 3352, ppEffectStretchUp = 3353, ppEffectStretchRight = 3354,
  ppEffectStretchDown = 3355, ppEffectSwivel = 3356, ppEffectSpiral = 3357,
  // Out comes before in, as with the box effects; zoom has in first.
  ppEffectSplitHorizontalOut = 3585, ppEffectSplitHorizontalIn = 3586,
  ppEffectSplitVerticalOut = 3587, ppEffectSplitVerticalIn = 3588, ppEffectFlashOnceFast = 3841,
  // Appear shares the family number of the flash effects: 3844 is 15 * 256 + 4. Taking the family
  // alone would treat it as a flash.
  ppEffectFlashOnceMedium = 3842, ppEffectFlashOnceSlow = 3843, ppEffectAppear = 3844,
};

// Timeline animation: MsoAnimEffect (Effect.EffectType; a selection, any value may be stored)
enum MsoAnimEffect : int {
  // A numbering of its own, not that of PpEntryEffect: appear is 1 here and 3844 there, fade 10
  // against 1793. Zero means custom, not the absence of an effect.
  msoAnimEffectCustom = 0, msoAnimEffectAppear = 1, msoAnimEffectFly = 2, msoAnimEffectBlinds = 3,
  msoAnimEffectBox = 4, msoAnimEffectCheckerboard = 5, msoAnimEffectCircle = 6,
  msoAnimEffectCrawl = 7, msoAnimEffectDiamond = 8, msoAnimEffectDissolve = 9,
  msoAnimEffectFade = 10, msoAnimEffectFlashOnce = 11, msoAnimEffectPeek = 12,
  msoAnimEffectPlus = 13, msoAnimEffectRandomBars = 14, msoAnimEffectSpiral = 15,
  msoAnimEffectSplit = 16, msoAnimEffectStretch = 17, msoAnimEffectStrips = 18,
  msoAnimEffectSwivel = 19, msoAnimEffectWedge = 20, msoAnimEffectWheel = 21,
  msoAnimEffectWipe = 22, msoAnimEffectZoom = 23, msoAnimEffectRandomEffects = 24,
  msoAnimEffectBoomerang = 25, msoAnimEffectBounce = 26, msoAnimEffectColorReveal = 27,
  msoAnimEffectCredits = 28, msoAnimEffectEaseIn = 29, msoAnimEffectFloat = 30,
  msoAnimEffectGrowAndTurn = 31, msoAnimEffectLightSpeed = 32, msoAnimEffectPinwheel = 33,
  msoAnimEffectRiseUp = 34, msoAnimEffectSwish = 35, msoAnimEffectThinLine = 36,
  msoAnimEffectUnfold = 37, msoAnimEffectWhip = 38, msoAnimEffectAscend = 39,
  msoAnimEffectCenterRevolve = 40, msoAnimEffectFadedSwivel = 41, msoAnimEffectDescend = 42,
  msoAnimEffectSling = 43, msoAnimEffectSpinner = 44, msoAnimEffectStretchy = 45,
  msoAnimEffectZip = 46, msoAnimEffectArcUp = 47, msoAnimEffectFadedZoom = 48,
  msoAnimEffectGlide = 49, msoAnimEffectExpand = 50, msoAnimEffectFlip = 51,
  // The run without gaps ends at 54; from here on numbers are missing between the entries, so a
  // table indexed by effect needs a bounds check and a fallback.
  msoAnimEffectShimmer = 52, msoAnimEffectFold = 53, msoAnimEffectChangeFillColor = 54,
  msoAnimEffectGrowShrink = 59, msoAnimEffectSpin = 61, msoAnimEffectTransparency = 62,
  msoAnimEffectBlast = 64, msoAnimEffectBrushOnColor = 66, msoAnimEffectColorBlend = 68,
  msoAnimEffectColorWave = 69, msoAnimEffectDarken = 73, msoAnimEffectDesaturate = 74,
  msoAnimEffectFlashBulb = 75, msoAnimEffectFlicker = 76, msoAnimEffectGrowWithColor = 77,
  msoAnimEffectLighten = 78, msoAnimEffectTeeter = 80, msoAnimEffectVerticalGrow = 81,
  // Play, pause and stop for media are 83 to 85, in the same list as the visual effects.
  msoAnimEffectWave = 82, msoAnimEffectMediaPlay = 83, msoAnimEffectMediaPause = 84,
  msoAnimEffectMediaStop = 85, msoAnimEffectPathCircle = 86, msoAnimEffectBlink = 150,
};

// MsoAnimDirection (EffectParameters.Direction)
enum MsoAnimDirection : int {
  // The four sides go clockwise from up, unlike the left, up, right, down of the legacy cover and
  // wipe effects. Value 5 takes a place in the sequence, so the diagonals start at 6; used as a
  // bit mask it would not keep the sides apart, as 2 & 5 is 0.
  msoAnimDirectionNone = 0, msoAnimDirectionUp = 1, msoAnimDirectionRight = 2,
  msoAnimDirectionDown = 3, msoAnimDirectionLeft = 4, msoAnimDirectionOrdinalMask = 5,
  msoAnimDirectionUpLeft = 6, msoAnimDirectionUpRight = 7, msoAnimDirectionDownRight = 8,
  msoAnimDirectionDownLeft = 9, msoAnimDirectionTop = 10, msoAnimDirectionBottom = 11,
  // The corners 12 to 15 repeat the clockwise order of the diagonals 6 to 9, each 6 higher: up
  // left is 6 and top left 12. They remain distinct values, as do up (1) and top (10).
  msoAnimDirectionTopLeft = 12, msoAnimDirectionTopRight = 13, msoAnimDirectionBottomRight = 14,
  msoAnimDirectionBottomLeft = 15, msoAnimDirectionHorizontal = 16, msoAnimDirectionVertical = 17,
  msoAnimDirectionAcross = 18, msoAnimDirectionIn = 19, msoAnimDirectionOut = 20,
  msoAnimDirectionClockwise = 21, msoAnimDirectionCounterclockwise = 22,
  // In precedes out here, the reverse of the legacy split effects, where the out variant has the
  // lower number.
  msoAnimDirectionHorizontalIn = 23, msoAnimDirectionHorizontalOut = 24,
  msoAnimDirectionVerticalIn = 25, msoAnimDirectionVerticalOut = 26,
  msoAnimDirectionSlightly = 27, msoAnimDirectionCenter = 28, msoAnimDirectionInSlightly = 29,
  msoAnimDirectionInCenter = 30, msoAnimDirectionInBottom = 31, msoAnimDirectionOutSlightly = 32,
  // Values 35 to 40 name font attributes rather than directions, so code that turns this enum into
  // an angle or offset must leave them out.
  msoAnimDirectionOutCenter = 33, msoAnimDirectionOutBottom = 34, msoAnimDirectionFontBold = 35,
  msoAnimDirectionFontItalic = 36, msoAnimDirectionFontUnderline = 37,
  msoAnimDirectionFontStrikethru = 38, msoAnimDirectionFontShadow = 39,
  msoAnimDirectionFontAllCaps = 40, msoAnimDirectionInstant = 41, msoAnimDirectionGradual = 42,
  msoAnimDirectionCycleClockwise = 43, msoAnimDirectionCycleCounterclockwise = 44,
};

// MsoAnimTriggerType (Timing.TriggerType)
enum MsoAnimTriggerType : int { msoAnimTriggerMixed = -1, msoAnimTriggerNone = 0, msoAnimTriggerOnPageClick = 1, msoAnimTriggerWithPrevious = 2, msoAnimTriggerAfterPrevious = 3, msoAnimTriggerOnShapeClick = 4 };

// MsoAnimAfterEffect (EffectInformation.AfterEffect)
enum MsoAnimAfterEffect : int { msoAnimAfterEffectMixed = -1, msoAnimAfterEffectNone = 0, msoAnimAfterEffectDim = 1, msoAnimAfterEffectHide = 2, msoAnimAfterEffectHideOnNextClick = 3 };

// MsoAnimTextUnitEffect (EffectInformation.TextUnitEffect)
enum MsoAnimTextUnitEffect : int { msoAnimTextUnitEffectMixed = -1, msoAnimTextUnitEffectByParagraph = 0, msoAnimTextUnitEffectByCharacter = 1, msoAnimTextUnitEffectByWord = 2 };

// MsoAnimCommandType (CommandEffect.Type)
enum MsoAnimCommandType : int { msoAnimCommandTypeEvent = 0, msoAnimCommandTypeCall = 1, msoAnimCommandTypeVerb = 2 };

// MsoAnimType (Behavior.Type)
enum MsoAnimType : int { msoAnimTypeMixed = -2, msoAnimTypeNone = 0, msoAnimTypeMotion = 1, msoAnimTypeColor = 2, msoAnimTypeScale = 3, msoAnimTypeRotation = 4, msoAnimTypeProperty = 5, msoAnimTypeCommand = 6, msoAnimTypeFilter = 7, msoAnimTypeSet = 8 };

// PpViewType and PpSelectionType
enum PpViewType : int {
  // No mixed and no zero value: the views count from 1 to 12.
  ppViewSlide = 1, ppViewSlideMaster = 2, ppViewNotesPage = 3, ppViewHandoutMaster = 4,
  ppViewNotesMaster = 5, ppViewOutline = 6, ppViewSlideSorter = 7, ppViewTitleMaster = 8,
  ppViewNormal = 9, ppViewPrintPreview = 10, ppViewThumbnails = 11, ppViewMasterThumbnails = 12,
};
// Zero is a real state here, nothing selected, so the value can be tested as a condition for
// "something is selected".
enum PpSelectionType : int { ppSelectionNone = 0, ppSelectionSlides = 1, ppSelectionShapes = 2, ppSelectionText = 3 };

// MsoAutomationSecurity
enum MsoAutomationSecurity : int { msoAutomationSecurityLow = 1, msoAutomationSecurityByUI = 2, msoAutomationSecurityForceDisable = 3 };

// MsoZOrderCmd
enum MsoZOrderCmd : int { msoBringToFront = 0, msoSendToBack = 1, msoBringForward = 2, msoSendBackward = 3, msoBringInFrontOfText = 4, msoSendBehindText = 5 };

// PpShapeFormat (the filter of Shape.Export)
enum PpShapeFormat : int { ppShapeFormatGIF = 0, ppShapeFormatJPG = 1, ppShapeFormatPNG = 2, ppShapeFormatBMP = 3, ppShapeFormatWMF = 4, ppShapeFormatEMF = 5 };

// PpExportMode (Shape.Export)
enum PpExportMode : int { ppRelativeToSlide = 1, ppClipRelativeToSlide = 2, ppScaleToFit = 3, ppScaleXY = 4 };

// PpMediaType
enum PpMediaType : int { ppMediaTypeMixed = -2, ppMediaTypeOther = 1, ppMediaTypeSound = 2, ppMediaTypeMovie = 3 };

// MsoDocProperties (DocumentProperty.Type)
enum MsoDocProperties : int { msoPropertyTypeNumber = 1, msoPropertyTypeBoolean = 2, msoPropertyTypeDate = 3, msoPropertyTypeString = 4, msoPropertyTypeFloat = 5 };

// PpSlideShowType / PpSlideShowRangeType / PpSlideShowAdvanceMode
enum PpSlideShowType : int { ppShowTypeSpeaker = 1, ppShowTypeWindow = 2, ppShowTypeKiosk = 3 };
// Tells which slides a show runs through: the whole presentation, a range, or a named show.
enum PpSlideShowRangeType : int { ppShowAll = 1, ppShowSlideRange = 2, ppShowNamedSlideShow = 3 };
// Values 1 and 2 parallel click and time in PpAdvanceMode, but that enum describes a single
// shape's animation and has no counterpart for 3, rehearsing new timings.
enum PpSlideShowAdvanceMode : int { ppSlideShowManualAdvance = 1, ppSlideShowUseSlideTimings = 2, ppSlideShowRehearseNewTimings = 3 };

// PpDateTimeFormat (a selection)
enum PpDateTimeFormat : int { ppDateTimeFormatMixed = -2, ppDateTimeMdyy = 1 };

}  // namespace ppt
