/*
 * Collects string constants for the widget families, one namespace per family, with inner groups
 * such as Attributes, Signals and Slots. The inner groups let one identifier carry different
 * texts, so the group chosen at the point of use matters as much as the name. A few texts live in
 * SharedFamilies and are aliased by the families; most repeated texts are separate literals that
 * must be changed one by one. The constants are plain character pointers, so code must compare
 * their text and not their addresses. Two families also hold a pair of rotations that undo each
 * other.
 */
#pragma once
// The names of the widget families built on the basic widgets (keyboards,
// lists and layout, samples, playlists, curve and envelope editors,
// specialised controls, meters, effect screens and cables, tutorials), by
// the same rules as WidgetNames.h: one table per family, exact matching.

#include <array>

namespace Quarvin::JuceQuarvinLib::Names
{

// A turn about a pivot given as fractions of the size, with a scale.
struct SRotation
{
    // In radians, as the values of about a quarter of pi used below show.
    float angle;
    // A fraction, not a pixel position: 0.5 on a widget 200 wide puts the pivot at 100, and it
    // stays in the middle when the widget is resized.
    float pivotX;
    float pivotY;
    // 1 keeps distances from the pivot. The rotation pairs below use factors whose product is 1 to
    // within float rounding, so going there and back restores the distance.
    float scale;
};

namespace SharedFamilies
{
// SCList aliases this text and the next two, so an edit here changes the attribute names of that
// family as well.
inline constexpr const char* kAllowEmptySelection = "allow-empty-selection";
inline constexpr const char* kAllowMultipleSelection = "allow-multiple-selection";
inline constexpr const char* kMultiSelectOrder = "multi-select-order";
// The two submenu texts are aliased by CableManager, where they serve as attribute names; its
// slots spell the word as SubMenu and are separate literals.
inline constexpr const char* kInputSubmenu = "input-submenu";
inline constexpr const char* kOutputSubmenu = "output-submenu";
// Written like a slot name and aliased as one by BasicMultiPointEnvelopEditor, whereas the other
// texts in this group are aliased as attributes.
inline constexpr const char* kUpdatingParamBlock = "UpdatingParamBlock";
// An attribute name in spite of its wording: DynaList aliases it in its Attributes group and has
// no Signals group.
inline constexpr const char* kSignals = "signals";
}  // namespace SharedFamilies

// Keyboard, SoftKeyboard
namespace Keyboard
{
namespace Attributes
{
// The four key-image names exist twice, here with hyphens and in ImageKeys in camel case. Both are
// const char*, so taking the wrong group still compiles and fails only when the text is matched.
inline constexpr const char* kWhitePressed = "white-pressed";
inline constexpr const char* kWhiteReleased = "white-released";
inline constexpr const char* kBlackPressed = "black-pressed";
inline constexpr const char* kBlackReleased = "black-released";
// Two different keys: the text of the next one has "active" in the middle, so neither is a prefix
// of the other.
inline constexpr const char* kFirstMidiNote = "first-midi-note";
inline constexpr const char* kFirstActiveMidiNote = "first-active-midi-note";
// Begins the text of the next key, so a comparison by prefix would take "nb-keys-handled" for this
// one. KeyboardSelector has its own literal of the same text.
inline constexpr const char* kNbKeys = "nb-keys";
inline constexpr const char* kNbKeysHandled = "nb-keys-handled";
inline constexpr const char* kWhiteMargin = "white-margin";
inline constexpr const char* kStartNoteOffset = "start-note-offset";
}  // namespace Attributes
namespace Slots
{
// The slot counterpart of the attribute "start-note-offset": same words, but with a Set prefix and
// in camel case.
inline constexpr const char* kSetStartNoteOffset = "SetStartNoteOffset";
}  // namespace Slots
namespace ImageKeys
{
// Same identifiers as in Attributes with other texts: "WhitePressed" here, "white-pressed" there.
// Qualify the group at the point of use rather than importing both.
inline constexpr const char* kWhitePressed = "WhitePressed";
inline constexpr const char* kWhiteReleased = "WhiteReleased";
inline constexpr const char* kBlackPressed = "BlackPressed";
inline constexpr const char* kBlackReleased = "BlackReleased";
}  // namespace ImageKeys
}  // namespace Keyboard

// MessageManager, MessageManagerControlled
namespace MessageManager
{
namespace Attributes
{
// The slot further down has the same identifier and the text "ShowDescription"; the two are not
// interchangeable under exact matching.
inline constexpr const char* kShowDescription = "show-description";
// Differs from "text-popup-active" below only by the leading word, so a search for the shorter
// text finds both.
inline constexpr const char* kPopupActive = "popup-active";
inline constexpr const char* kPopupBgColor = "popup-bg-color";
inline constexpr const char* kPopupTextColor = "popup-text-color";
inline constexpr const char* kTextPopupActive = "text-popup-active";
// The two show-msg keys are independent texts, so the window and the notification can be named
// separately in one element.
inline constexpr const char* kShowMsgWindow = "show-msg-window";
inline constexpr const char* kShowMsgNotif = "show-msg-notif";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kShowDescription = "ShowDescription";
}  // namespace Slots
}  // namespace MessageManager

// ResizableCornerComponent
namespace ResizableCornerComponent
{
namespace Attributes
{
// Written with an underscore, unlike the hyphenated names beside it. ZoomableComponent has the
// same text as a literal of its own.
inline constexpr const char* kAttachedComp = "attached_comp";
inline constexpr const char* kMode = "mode";
inline constexpr const char* kMinWidth = "min-width";
inline constexpr const char* kMinHeight = "min-height";
// This group names a maximum height but no maximum width; ZoomableComponent has keys for both.
inline constexpr const char* kMaxHeight = "max-height";
}  // namespace Attributes
}  // namespace ResizableCornerComponent

// Ribbon
namespace Ribbon
{
namespace Attributes
{
// The same text is declared separately in MareltoWaveDrawer, Led and Joystick, so renaming it here
// leaves those families as they are.
inline constexpr const char* kImage = "image";
}  // namespace Attributes
}  // namespace Ribbon

// SCList
namespace SCList
{
namespace Attributes
{
inline constexpr const char* kFitOnChildResize = "fit-on-child-resize";
// Aliased instead of retyped, so the family keeps in step with SharedFamilies; the alias has the
// same pointer as its source.
inline constexpr const char* kAllowEmptySelection = SharedFamilies::kAllowEmptySelection;
inline constexpr const char* kAllowMultipleSelection = SharedFamilies::kAllowMultipleSelection;
// Not shared although CopyIcon and VoiceModulator use the same text: each of them has its own
// literal.
inline constexpr const char* kActiveColor = "active-color";
inline constexpr const char* kMultiSelectOrder = SharedFamilies::kMultiSelectOrder;
}  // namespace Attributes
namespace Signals
{
// The family prefix and its underscore are part of the text. The slot below adds Update after the
// prefix, so this signal and that slot do not have equal names.
inline constexpr const char* kSCListLastActive = "SCList_LastActive";
inline constexpr const char* kSCListCleanItem = "SCList_CleanItem";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSCListUpdateLastActive = "SCList_UpdateLastActive";
}  // namespace Slots
namespace ComponentNames
{
// Component names are capitalised words here, unlike the lower-case attribute names, and case
// counts in an exact match.
inline constexpr const char* kItem = "Item";
inline constexpr const char* kClean = "Clean";
}  // namespace ComponentNames
}  // namespace SCList

// StatusBarControlled, StatusBar, ProgressBar, CircularStatusBar
namespace StatusBarControlled
{
namespace Attributes
{
// This family covers several widgets: the inner group called Attributes holds this key, and the
// progress bar and the circular bar have groups of their own below.
inline constexpr const char* kTimeToHide = "time-to-hide";
}  // namespace Attributes
namespace ProgressBarAttributes
{
// Kept outside the family's Attributes group, so code must name ProgressBarAttributes to reach it.
inline constexpr const char* kConcatenatePercentAndStatus = "concatenate-percent-and-status";
inline constexpr const char* kFullHide = "full-hide";
}  // namespace ProgressBarAttributes
namespace CircularStatusBarAttributes
{
// Shadower declares the same text for itself; the two constants are unrelated.
inline constexpr const char* kRadius = "radius";
inline constexpr const char* kThickness = "thickness";
}  // namespace CircularStatusBarAttributes
}  // namespace StatusBarControlled

// WebBrowser
namespace WebBrowser
{
namespace Attributes
{
// The whole of this text begins the next one, so "newurlfinished" would pass a prefix test for
// "newurl". Compare the full length.
inline constexpr const char* kNewurl = "newurl";
inline constexpr const char* kNewurlfinished = "newurlfinished";
}  // namespace Attributes
}  // namespace WebBrowser

// ZoomableComponent
namespace ZoomableComponent
{
namespace Attributes
{
// The first two keys use an underscore, the later ones hyphens. A key built by rule from the
// identifier would miss one of the two styles.
inline constexpr const char* kAttachedComp = "attached_comp";
inline constexpr const char* kControllerComp = "controller_comp";
inline constexpr const char* kZooming = "zooming";
inline constexpr const char* kStretchWidth = "stretch-width";
inline constexpr const char* kShowScrollbar = "show-scrollbar";
// Vertical and horizontal are two keys and not two values of one key, so an element can carry
// both, one or neither.
inline constexpr const char* kVertical = "vertical";
inline constexpr const char* kHorizontal = "horizontal";
// ResultList declares the same text on its own, so a rename has to be made in both places.
inline constexpr const char* kScrollbarWidth = "scrollbar-width";
inline constexpr const char* kButtonCombos = "button-combos";
// The key holds the axis as a single letter between hyphens; it has no counterpart for the other
// axis in this group.
inline constexpr const char* kScrollXOnDrag = "scroll-x-on-drag";
inline constexpr const char* kUseKeyboard = "use-keyboard";
inline constexpr const char* kScrollWithoutBar = "scroll-without-bar";
// Height and width each have an adapt key and a maximum key. Flex uses one key ending in "length"
// instead, which does not match either of these.
inline constexpr const char* kAdaptToChildrenHeight = "adapt-to-children-height";
inline constexpr const char* kMaxHeight = "max-height";
inline constexpr const char* kAdaptToChildrenWidth = "adapt-to-children-width";
inline constexpr const char* kMaxWidth = "max-width";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kChildDraggedY = "ChildDraggedY";
// The three ScrollTo slots share a prefix but none is a prefix of another, so full names tell them
// apart in any order of tests.
inline constexpr const char* kScrollToTopLeft = "ScrollToTopLeft";
inline constexpr const char* kScrollToBottomRight = "ScrollToBottomRight";
inline constexpr const char* kScrollToProportion = "ScrollToProportion";
}  // namespace Slots
}  // namespace ZoomableComponent

// MareltoWaveDrawer
namespace MareltoWaveDrawer
{
namespace Attributes
{
// A literal of its own with the same text as in Ribbon, Led and Joystick.
inline constexpr const char* kImage = "image";
inline constexpr const char* kNbSliders = "nb-sliders";
}  // namespace Attributes
}  // namespace MareltoWaveDrawer

// Led
namespace Led
{
namespace Attributes
{
inline constexpr const char* kImage = "image";
}  // namespace Attributes
}  // namespace Led

// Debug::DebugController, Debug::SmartComponentParamEditor
namespace DebugController
{
namespace Attributes
{
// GraduationComponent uses the same text; both are literals, with nothing in SharedFamilies behind
// them.
inline constexpr const char* kParam = "param";
inline constexpr const char* kVal = "val";
// The underscore makes it differ from keys such as "display-mode" in more than the last word:
// "display-name" would not match.
inline constexpr const char* kDisplayName = "display_name";
}  // namespace Attributes
namespace ComponentNames
{
// Capitalised and joined by an underscore, so neither the attribute style nor the camel case of
// the slots reproduces it.
inline constexpr const char* kRebuildButton = "Rebuild_Button";
}  // namespace ComponentNames
}  // namespace DebugController

// DeclarativeUI::Flex
namespace Flex
{
namespace Attributes
{
// Direction and the reverse key further down are separate texts, so the reversal is not written as
// part of the direction's name.
inline constexpr const char* kDirection = "direction";
// The two align keys start with the axis, whereas "align-items" starts with the verb; neither word
// order stands in for the other.
inline constexpr const char* kHorizontalAlign = "horizontal-align";
inline constexpr const char* kVerticalAlign = "vertical-align";
inline constexpr const char* kAlignItems = "align-items";
inline constexpr const char* kWrap = "wrap";
inline constexpr const char* kReverse = "reverse";
// The next key differs only by "own" in the middle. They are separate switches, and reading one
// does not cover the other.
inline constexpr const char* kIgnoreVisibleState = "ignore-visible-state";
inline constexpr const char* kIgnoreOwnVisibleState = "ignore-own-visible-state";
inline constexpr const char* kForceScaleResize = "force-scale-resize";
// A single key for the length, where ZoomableComponent has one for the height and one for the
// width.
inline constexpr const char* kAdaptToChildrenLength = "adapt-to-children-length";
// The switch starts with "animate", the duration and the frame rate with "animation", and the
// easing key with neither, so the four cannot be collected by a common prefix.
inline constexpr const char* kAnimateResize = "animate-resize";
inline constexpr const char* kAnimationDuration = "animation-duration";
inline constexpr const char* kEasingType = "easing-type";
// The unit is spelt out in the name: frames per second, so a larger number means shorter steps.
// The duration key above names no unit.
inline constexpr const char* kAnimationFramesPerSecond = "animation-frames-per-second";
}  // namespace Attributes
}  // namespace Flex

// LocalPresetComboboxBrowser, LocalPresetComboboxBrowserControlled, LocalPresetManager::GuiHandler
namespace LocalPresetComboboxBrowser
{
namespace Attributes
{
// Begins "target-id-offset", the last key of this group, so the two must be told apart by their
// full length.
inline constexpr const char* kTargetId = "target-id";
inline constexpr const char* kBrowserHeader = "browser-header";
// The browser text and hover colours have the same texts in MsegPresetBrowser, as separate
// literals.
inline constexpr const char* kBrowserTextColor = "browser-text-color";
inline constexpr const char* kBrowserHoverColor = "browser-hover-color";
inline constexpr const char* kShowPresetName = "show-preset-name";
inline constexpr const char* kShowSave = "show-save";
inline constexpr const char* kNoneText = "none-text";
// The signal that goes with this word is "CustomItemClicked", in camel case and in the Signals
// group.
inline constexpr const char* kCustomItem = "custom-item";
inline constexpr const char* kDisplayDropDown = "display-drop-down";
inline constexpr const char* kDropDownColor = "drop-down-color";
// Here "dropdown" is one word, while the four neighbours with the same word write "drop-down".
// Both spellings are needed for an exact match.
inline constexpr const char* kCustomDropdownIcon = "custom-dropdown-icon";
inline constexpr const char* kDropDownSize = "drop-down-size";
inline constexpr const char* kDropDownFont = "drop-down-font";
inline constexpr const char* kTargetIdOffset = "target-id-offset";
}  // namespace Attributes
namespace Signals
{
// Outgoing name, kept apart from the incoming ones in Slots below; the compiler does not tell the
// two kinds apart.
inline constexpr const char* kCustomItemClicked = "CustomItemClicked";
}  // namespace Signals
namespace Slots
{
// The three slots have no text in common with the attributes above, so none of them can be derived
// from an attribute name.
inline constexpr const char* kUnselectPreset = "UnselectPreset";
inline constexpr const char* kCloseSavePopup = "CloseSavePopup";
inline constexpr const char* kReloadCurrentPreset = "ReloadCurrentPreset";
}  // namespace Slots
}  // namespace LocalPresetComboboxBrowser

// ResultList, ResultListHeader
namespace ResultList
{
namespace Attributes
{
// The matching slot is "SetTitleColor". The header and bar colours that follow have attributes but
// no setter slot in this group.
inline constexpr const char* kTitleColor = "title-color";
inline constexpr const char* kHeaderColor = "header-color";
inline constexpr const char* kBarColor = "bar-color";
// The font and its size are two keys, and the size key writes "fontsize" as one word before the
// hyphen.
inline constexpr const char* kFontTitle = "font-title";
inline constexpr const char* kFontsizeTitle = "fontsize-title";
inline constexpr const char* kScrollbarWidth = "scrollbar-width";
inline constexpr const char* kRowHeight = "row-height";
// Hover and active exist for both background and text, four keys in all. The background hover
// colour is the one of the four without a setter slot below.
inline constexpr const char* kBgHoverColor = "bg-hover-color";
inline constexpr const char* kBgActiveColor = "bg-active-color";
inline constexpr const char* kTextHoverColor = "text-hover-color";
// The order of the words matters: PlaylistViewBase uses "text-color-active", which is a different
// key.
inline constexpr const char* kTextActiveColor = "text-active-color";
// Starts like "text-color-active" of the playlist family but names a fixed variant; the two share
// no constant.
inline constexpr const char* kTextColorGrey = "text-color-grey";
inline constexpr const char* kPaddingX = "padding-x";
inline constexpr const char* kNonClickableIcon = "non-clickable-icon";
inline constexpr const char* kDisplayTitle = "display-title";
}  // namespace Attributes
namespace Signals
{
// The two signals differ after the common word List, so a prefix test on that word would not
// separate a change from a double click.
inline constexpr const char* kListChanged = "ListChanged";
inline constexpr const char* kListDoubleClicked = "ListDoubleClicked";
}  // namespace Signals
namespace Slots
{
// Slot names follow the attribute texts with Set in front and camel case: "text-hover-color"
// becomes "SetTextHoverColor".
inline constexpr const char* kSetTextHoverColor = "SetTextHoverColor";
inline constexpr const char* kSetTextActiveColor = "SetTextActiveColor";
inline constexpr const char* kSetBgActiveColor = "SetBgActiveColor";
inline constexpr const char* kSetTitleColor = "SetTitleColor";
}  // namespace Slots
}  // namespace ResultList

// FileDropTarget
namespace FileDropTarget
{
namespace Attributes
{
// Files, folders and multiple items are three separate keys, so accepting a folder is not implied
// by the name of the file key.
inline constexpr const char* kAcceptFile = "accept-file";
inline constexpr const char* kAcceptFolder = "accept-folder";
inline constexpr const char* kAcceptMultiple = "accept-multiple";
inline constexpr const char* kFgColorDrag = "fg-color-drag";
// Wildcard and regex are different keys because the same pattern means different things: "*.wav"
// is a usual wildcard but not a well-formed regular expression in common grammars.
inline constexpr const char* kWildcard = "wildcard";
inline constexpr const char* kRegex = "regex";
inline constexpr const char* kDragText = "drag-text";
// Says whether a background colour is used and holds no colour by its name, unlike "fg-color-drag"
// above.
inline constexpr const char* kUseBgColor = "use-bg-color";
}  // namespace Attributes
namespace Signals
{
// Begins two of the other three signals, "FileDroppedCoords" and "FileDroppedVoid". A test by
// prefix would mix them up; "MultipleFilesDropped" starts differently.
inline constexpr const char* kFileDropped = "FileDropped";
inline constexpr const char* kFileDroppedCoords = "FileDroppedCoords";
inline constexpr const char* kFileDroppedVoid = "FileDroppedVoid";
inline constexpr const char* kMultipleFilesDropped = "MultipleFilesDropped";
}  // namespace Signals
}  // namespace FileDropTarget

// DynaList
namespace DynaList
{
namespace Attributes
{
// Names a template component; the count key below ends in "nb-elem", with the prefix "nb" moved to
// the middle of the text.
inline constexpr const char* kTemplateComp = "template-comp";
inline constexpr const char* kPadding = "padding";
inline constexpr const char* kInitialNbElem = "initial-nb-elem";
inline constexpr const char* kDisplay = "display";
// Reads "signals" through the shared constant, although it is grouped as an attribute.
inline constexpr const char* kSignals = SharedFamilies::kSignals;
}  // namespace Attributes
namespace Slots
{
// A bare verb without a family prefix, so outside this namespace the text alone does not tell
// which widget it belongs to.
inline constexpr const char* kResize = "Resize";
inline constexpr const char* kEmplaceBack = "EmplaceBack";
inline constexpr const char* kDeleteBack = "DeleteBack";
}  // namespace Slots
// Index 0 is "vertical" and index 1 is "grid". The size is fixed at 2: a third entry without a new
// size does not compile, while a missing one would leave a null pointer at the end.
inline constexpr std::array<const char*, 2> kNameList = {"vertical", "grid"};
}  // namespace DynaList

// WaveformDisplay
namespace WaveformDisplay
{
namespace Attributes
{
// StepSequencer has the same text as its own literal.
inline constexpr const char* kAxisColor = "axis-color";
inline constexpr const char* kWaveColor = "wave-color";
inline constexpr const char* kCentered = "centered";
}  // namespace Attributes
namespace Other
{
// Capital F inside the word, unlike the namespace name around it; "Waveform" would be a different
// text.
inline constexpr const char* kWaveForm = "WaveForm";
inline constexpr const char* kPhase = "Phase";
}  // namespace Other
}  // namespace WaveformDisplay

// ISampleLoader
namespace ISampleLoader
{
namespace Attributes
{
// Maximum and minimum are two keys without a unit in their names, whereas other keys in these
// tables carry "ms" in the text.
inline constexpr const char* kMaxDuration = "max-duration";
inline constexpr const char* kMinDuration = "min-duration";
inline constexpr const char* kShowMessagePopup = "show-message-popup";
}  // namespace Attributes
namespace Signals
{
// The next signal is this text plus "NoExt", so a full comparison is needed. "SampleLoaded" lacks
// the word Name and is a third, separate signal.
inline constexpr const char* kSampleNameLoaded = "SampleNameLoaded";
inline constexpr const char* kSampleNameLoadedNoExt = "SampleNameLoadedNoExt";
inline constexpr const char* kSampleLoaded = "SampleLoaded";
}  // namespace Signals
namespace Slots
{
// Begins "FileSelectedChecked", so connecting by prefix would reach the wrong one of the two
// slots.
inline constexpr const char* kFileSelected = "FileSelected";
inline constexpr const char* kFileSelectedChecked = "FileSelectedChecked";
inline constexpr const char* kFileDeleted = "FileDeleted";
// The four clear slots combine two choices: Current or Any, and with or without Folder at the end.
// Each Folder name starts with the full text of its plain form.
inline constexpr const char* kClearIfMatchCurrent = "ClearIfMatchCurrent";
inline constexpr const char* kClearIfMatchAny = "ClearIfMatchAny";
inline constexpr const char* kClearIfMatchCurrentFolder = "ClearIfMatchCurrentFolder";
inline constexpr const char* kClearIfMatchAnyFolder = "ClearIfMatchAnyFolder";
}  // namespace Slots
// Hyphenated like attribute names but kept outside the Attributes group. Index 0 is
// "sample-object", index 1 "sample-short-name"; code that uses positions depends on this order.
inline constexpr std::array<const char*, 2> kNameList = {"sample-object", "sample-short-name"};
}  // namespace ISampleLoader

// SampleMarker
namespace SampleMarker
{
namespace Attributes
{
// The sample and loop markers have separate colours, and the hover colour further down has one key
// with no marker kind in it.
inline constexpr const char* kSampleMarkerColor = "sample-marker-color";
inline constexpr const char* kLoopMarkerColor = "loop-marker-color";
inline constexpr const char* kMarkerHeightRatio = "marker-height-ratio";
// The next key adds "-in-ms" to this text, so the two must not be confused: only the longer one
// states a unit.
inline constexpr const char* kMinLoopW = "min-loop-w";
inline constexpr const char* kMinLoopWInMs = "min-loop-w-in-ms";
// Filling outside the markers and the loop fill colour are different keys; neither text contains
// the other.
inline constexpr const char* kFillOutsideMarkers = "fill-outside-markers";
// The text says "unactive", not "inactive" as the KeyboardSelector keys do. Exact matching needs
// the spelling as it stands.
inline constexpr const char* kHideLoopMarkersWhenUnactive = "hide-loop-markers-when-unactive";
inline constexpr const char* kMarkerHoverColor = "marker-hover-color";
inline constexpr const char* kPreserveLoopSize = "preserve-loop-size";
inline constexpr const char* kWithBottomLine = "with-bottom-line";
inline constexpr const char* kLoopFillColor = "loop-fill-color";
inline constexpr const char* kLoopMarkersShape = "loop-markers-shape";
}  // namespace Attributes
namespace Signals
{
// The signal and the slot "SendOptimalZoom" differ by the verb: one carries the value out, the
// other is the request's name.
inline constexpr const char* kOptimalZoom = "OptimalZoom";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kMarkerChanged = "MarkerChanged";
// Three other families have a "NewZoom" slot too: SampleWaveformViewer, ZoomRuler and TimeRuler.
// Each holds its own literal.
inline constexpr const char* kNewZoom = "NewZoom";
// The four hover slots cover start and end of trim and loop; "NoHover" below is the fifth name,
// for the state without any of them.
inline constexpr const char* kTrimStartHover = "TrimStartHover";
inline constexpr const char* kTrimEndHover = "TrimEndHover";
inline constexpr const char* kLoopStartHover = "LoopStartHover";
inline constexpr const char* kLoopEndHover = "LoopEndHover";
inline constexpr const char* kNoHover = "NoHover";
inline constexpr const char* kLockUpdate = "LockUpdate";
// SampleWaveformViewer has a signal with the same text, and the same holds for the next line. The
// pairs are not tied together in code, so a rename on one side leaves the other behind.
inline constexpr const char* kSampleLength = "SampleLength";
inline constexpr const char* kSampleLengthAndSR = "SampleLengthAndSR";
inline constexpr const char* kSendOptimalZoom = "SendOptimalZoom";
// Two slots without a shared start, instead of one that takes a flag: "Activate" is not a prefix
// of "Deactivate".
inline constexpr const char* kActivateConstraints = "ActivateConstraints";
inline constexpr const char* kDeactivateConstraints = "DeactivateConstraints";
}  // namespace Slots
}  // namespace SampleMarker

// SampleWaveformViewer
namespace SampleWaveformViewer
{
namespace Attributes
{
// CircularBandsViewer uses the same text for its own curve colour key.
inline constexpr const char* kCurveColor = "curve-color";
inline constexpr const char* kGlowColor = "glow-color";
}  // namespace Attributes
namespace Signals
{
// ZoomRuler and TimeRuler declare a signal with this text as well, each as a separate literal.
inline constexpr const char* kZoomChanged = "ZoomChanged";
inline constexpr const char* kLengthChanged = "LengthChanged";
// Same identifiers and texts as two slots of SampleMarker, but listed as signals here. Code that
// imports both groups would find the name ambiguous.
inline constexpr const char* kSampleLength = "SampleLength";
inline constexpr const char* kSampleLengthAndSR = "SampleLengthAndSR";
// Two different signals: this one names the empty state, the next a click made on it.
inline constexpr const char* kEmptySample = "EmptySample";
inline constexpr const char* kClickOnEmptyWaveform = "ClickOnEmptyWaveform";
}  // namespace Signals
namespace Slots
{
// Reads like the reverse direction of "ZoomChanged" above; the words differ, so signal and slot
// cannot be matched by equal names.
inline constexpr const char* kNewZoom = "NewZoom";
}  // namespace Slots
}  // namespace SampleWaveformViewer

// MultiSampleMemory
namespace MultiSampleMemory
{
namespace Other
{
// Ends in a hyphen, so it is the start of a key and not a whole one. Text appended directly gives
// the full name: adding 3 makes "sample-path-3".
inline constexpr const char* kSamplePath = "sample-path-";
}  // namespace Other
}  // namespace MultiSampleMemory

// ZoomRuler
namespace ZoomRuler
{
namespace Attributes
{
// Hyphenated, while TimeRuler's key for its maximum is "max_time", with another word and an
// underscore.
inline constexpr const char* kMaxValue = "max-value";
// This text and the next one also appear in TimeRuler as literals of their own.
inline constexpr const char* kMaxZoomFactor = "max-zoom-factor";
inline constexpr const char* kDisplayMouse = "display-mouse";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kZoomChanged = "ZoomChanged";
}  // namespace Signals
namespace Slots
{
// The slots of this group are found in TimeRuler too, with the same texts. TimeRuler adds
// "SetMaxValueInt" and "AutoZoom".
inline constexpr const char* kSetMaxValue = "SetMaxValue";
inline constexpr const char* kNewZoom = "NewZoom";
inline constexpr const char* kResetZoom = "ResetZoom";
}  // namespace Slots
}  // namespace ZoomRuler

// PlaylistViewBase, PlaylistComponent
namespace PlaylistViewBase
{
namespace Attributes
{
// Spelt out as "minimum", where other families shorten the word to "min", as in "min-height".
inline constexpr const char* kMinimumHeightComponent = "minimum-height-component";
inline constexpr const char* kItemHoverColor = "item-hover-color";
// Here "active" comes last; ResultList writes "text-active-color". Copying a key from one family
// to the other would not match.
inline constexpr const char* kTextColorActive = "text-color-active";
inline constexpr const char* kSeparatorColor = "separator-color";
inline constexpr const char* kChildrenOffsetX = "children-offset-x";
// The two resize keys put the dimension first, so they do not share a prefix.
inline constexpr const char* kWidthResize = "width-resize";
inline constexpr const char* kHeightResize = "height-resize";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kSelectionChanged = "SelectionChanged";
}  // namespace Signals
namespace Slots
{
// Filtering and resetting the selection are separate slots; the names give no sign that one
// includes the other.
inline constexpr const char* kFilterPlaylist = "FilterPlaylist";
inline constexpr const char* kResetSelection = "ResetSelection";
}  // namespace Slots
}  // namespace PlaylistViewBase

// BasicCurveEditor, VelocityCurveEditor
namespace BasicCurveEditor
{
namespace Attributes
{
// The three axis keys run their words together without separators, while "gap-size" has a hyphen.
// DeprecatedVelocityCurveEditor repeats these four texts as literals.
inline constexpr const char* kSeqxaxisconstraint = "seqxaxisconstraint";
// First and last have a key each, so one end can be fixed without the other.
inline constexpr const char* kFirstxaxisfixed = "firstxaxisfixed";
inline constexpr const char* kLastxaxisfixed = "lastxaxisfixed";
inline constexpr const char* kGapSize = "gap-size";
}  // namespace Attributes
}  // namespace BasicCurveEditor

// CurveEditor
namespace CurveEditor
{
namespace Attributes
{
inline constexpr const char* kGlowSize = "glow-size";
inline constexpr const char* kAlphaValue = "alpha-value";
// A generic text that SoftVuMeter, MatrixHighlight, ParamEQ, DeprecatedParamEQ and ReverbScreen
// also declare; only the family namespace keeps them apart.
inline constexpr const char* kColor = "color";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kSetActive = "SetActive";
// Undo and redo are two slots without any argument in their names; the text is the bare verb in
// both cases.
inline constexpr const char* kUndo = "Undo";
inline constexpr const char* kRedo = "Redo";
}  // namespace Slots
}  // namespace CurveEditor

// CurveSmallView
namespace CurveSmallView
{
namespace Other
{
// Capitalised, so it is not equal to the keyword "curve" of Spectrum.
inline constexpr const char* kCurve = "Curve";
inline constexpr const char* kRemanence = "Remanence";
inline constexpr const char* kTracking = "Tracking";
// The same word stands at index 3 of MultiBandEQ's name list, as a separate literal.
inline constexpr const char* kActive = "Active";
inline constexpr const char* kQuantization = "Quantization";
}  // namespace Other
}  // namespace CurveSmallView

// EnvelopeEditor
namespace EnvelopeEditor
{
namespace Attributes
{
inline constexpr const char* kLineColor = "line-color";
// Begins the next key, "mouse-precision-finetune". EnvelopeMixer repeats both texts.
inline constexpr const char* kMousePrecision = "mouse-precision";
inline constexpr const char* kMousePrecisionFinetune = "mouse-precision-finetune";
// The digit belongs to the text, with no separator before it: "y-5-locked" would not match.
inline constexpr const char* kY5Locked = "y5-locked";
}  // namespace Attributes
}  // namespace EnvelopeEditor

// EnvelopeMixer
namespace EnvelopeMixer
{
namespace Attributes
{
// MatrixLine has the same text as its own literal.
inline constexpr const char* kImgPath = "img-path";
inline constexpr const char* kMousePrecision = "mouse-precision";
inline constexpr const char* kMousePrecisionFinetune = "mouse-precision-finetune";
inline constexpr const char* kComputeCoeff = "compute-coeff";
// The highlighted colour puts "hl" in front, while the segment keys below put it at the end. The
// position of "hl" is not uniform even within this group.
inline constexpr const char* kLineColor = "line-color";
inline constexpr const char* kHlLineColor = "hl-line-color";
// The segment number sits in the middle, so a loop has to join three pieces: "segment-", the
// number from 1 to 4, and "-hl" or "-no-hl".
inline constexpr const char* kSegment1Hl = "segment-1-hl";
inline constexpr const char* kSegment2Hl = "segment-2-hl";
inline constexpr const char* kSegment3Hl = "segment-3-hl";
inline constexpr const char* kSegment4Hl = "segment-4-hl";
// The plain counterpart of "segment-1-hl". Both end in "-hl", so a test on the ending would not
// tell them apart.
inline constexpr const char* kSegment1NoHl = "segment-1-no-hl";
inline constexpr const char* kSegment2NoHl = "segment-2-no-hl";
inline constexpr const char* kSegment3NoHl = "segment-3-no-hl";
inline constexpr const char* kSegment4NoHl = "segment-4-no-hl";
}  // namespace Attributes
// Turn of a position about the centre and back (the angle is not exactly pi/4).
inline constexpr SRotation kRotation{-0.785379f, 0.5f, 0.5f, 0.70710677f};
// Exact opposite angle to kRotation, so the turns cancel: replacing just one by the true pi/4,
// 0.785398, would leave about 0.00002 radians over. The scales cancel too: 100 from the centre
// becomes 70.71 and then 100 again.
inline constexpr SRotation kInverseRotation{0.785379f, 0.5f, 0.5f, 1.4142135f};
}  // namespace EnvelopeMixer

// GraduationComponent
namespace GraduationComponent
{
namespace Attributes
{
// DynaList declares the same text for itself.
inline constexpr const char* kPadding = "padding";
// Joystick calls its counterpart just "mapping"; the three keys after this one have equal texts in
// both families.
inline constexpr const char* kMappingType = "mapping-type";
inline constexpr const char* kMappingMin = "mapping-min";
inline constexpr const char* kMappingMax = "mapping-max";
inline constexpr const char* kMappingPrecision = "mapping-precision";
// Equal to the key of DebugController, but a separate literal.
inline constexpr const char* kParam = "param";
inline constexpr const char* kMinDistance = "min-distance";
// The step and the line width carry the family word in their texts, whereas "factor" and "style"
// do not and are only unique within this namespace.
inline constexpr const char* kGraduationStep = "graduation-step";
inline constexpr const char* kGraduationLineWidth = "graduation-line-width";
inline constexpr const char* kFactor = "factor";
inline constexpr const char* kStyle = "style";
inline constexpr const char* kDrawText = "draw-text";
}  // namespace Attributes
namespace Keywords
{
// Four words in two opposite pairs. They are complete keywords with both ends named, so swapping
// the ends gives the reverse direction, not an alias.
inline constexpr const char* kBottomToTop = "bottom-to-top";
inline constexpr const char* kTopToBottom = "top-to-bottom";
inline constexpr const char* kLeftToRight = "left-to-right";
inline constexpr const char* kRightToLeft = "right-to-left";
}  // namespace Keywords
}  // namespace GraduationComponent

// ModulationCurve
namespace ModulationCurve
{
namespace Attributes
{
inline constexpr const char* kLineColor = "line-color";
// Written out in full, while other families shorten the word, as in "popup-bg-color" and
// "use-bg-color".
inline constexpr const char* kBackgroundColor = "background-color";
inline constexpr const char* kArrowColor = "arrow-color";
}  // namespace Attributes
}  // namespace ModulationCurve

// NoteCurveEditor
namespace NoteCurveEditor
{
namespace Attributes
{
// The single key of this family; it has no matching signal or slot name here.
inline constexpr const char* kSendToProcessor = "send-to-processor";
}  // namespace Attributes
}  // namespace NoteCurveEditor

// ADSREnvelope
namespace ADSREnvelope
{
namespace Attributes
{
// The same short text is declared in BasicMultiPointEnvelopEditor, CopyIcon and
// CopyBlockComponent.
inline constexpr const char* kIndex = "index";
inline constexpr const char* kSustainStyle = "sustain-style";
inline constexpr const char* kSustainSize = "sustain-size";
// Rates and linear time are two separate keys, so a reader must handle an element that carries
// both.
inline constexpr const char* kUsingRates = "using-rates";
inline constexpr const char* kLinearTime = "linear-time";
inline constexpr const char* kDefaultColor = "default-color";
// Several families use this text for a highlight colour key; here the plain colour beside it is
// "default-color".
inline constexpr const char* kHlColor = "hl-color";
inline constexpr const char* kDrawGlow = "draw-glow";
inline constexpr const char* kFillBelow = "fill-below";
// IMultiPointEnvelopeEditor repeats this text and that of the glow key, but its fill key is
// "fill-bottom" and not "fill-below".
inline constexpr const char* kPrettyAlpha = "pretty-alpha";
inline constexpr const char* kShiftDragEnable = "shift-drag-enable";
inline constexpr const char* kBipolar = "bipolar";
inline constexpr const char* kFakeDecayReleaseCurve = "fake-decay-release-curve";
// Joined by an underscore and in lower case throughout, so the hyphen style of the keys above does
// not reproduce it.
inline constexpr const char* kAdsrenvelopeStatus = "adsrenvelope_status";
}  // namespace Attributes
namespace Signals
{
// Pairs by wording with the slot "LastPtPositionAsked": one name for the request, one for the
// answer. BasicMultiPointEnvelopEditor has the same two texts.
inline constexpr const char* kSendLastPtPosition = "SendLastPtPosition";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kLastPtPositionAsked = "LastPtPositionAsked";
}  // namespace Slots
// Positions 0 to 3 are attack, decay, sustain and release; 5 to 7 are three curve names. Spelling
// is mixed, "att_curve" beside "initialPeak", so names cannot be built by rule. A new entry in the
// middle shifts the positions of all later ones.
inline constexpr std::array<const char*, 14> kNameList = {"attack", "decay", "sustain", "release", "delay", "att_curve", "dec_curve", "rel_curve", "peak", "initialPeak", "releaseLevel", "feedback_current_phase", "feedback_phase_position", "edited_point"};
}  // namespace ADSREnvelope

// PointStyle
namespace PointStyle
{
namespace Attributes
{
// The common mark "pt" stands first in some keys and in the middle or at the end of others, as in
// "circled-pt", so it is no usable prefix for the group.
inline constexpr const char* kPtShape = "pt-shape";
// Begins "pt-fill-color"; the shorter text names the fill and the longer one its colour.
inline constexpr const char* kPtFill = "pt-fill";
inline constexpr const char* kPtColor = "pt-color";
inline constexpr const char* kPtFillColor = "pt-fill-color";
inline constexpr const char* kCircledPt = "circled-pt";
inline constexpr const char* kPtImg = "pt-img";
inline constexpr const char* kDiplayPtImg = "diplay-pt-img";
inline constexpr const char* kDisplayPtOnHover = "display-pt-on-hover";
// Separate from the hover key above: the shadow and the showing on hover are two texts that differ
// only after "display-pt-".
inline constexpr const char* kDisplayPtShadow = "display-pt-shadow";
inline constexpr const char* kFlatDesign = "flat-design";
}  // namespace Attributes
}  // namespace PointStyle

// TimeRuler, SyncedTimeRuler
namespace TimeRuler
{
namespace Attributes
{
// The first five keys use underscores and the last four hyphens. Keep the style of each line when
// copying a key.
inline constexpr const char* kMaxTime = "max_time";
inline constexpr const char* kRulerHeight = "ruler_height";
// Found again inside the next key, "auto_zoom_reset", so a search for this text within a longer
// string hits both.
inline constexpr const char* kZoomReset = "zoom_reset";
inline constexpr const char* kAutoZoomReset = "auto_zoom_reset";
inline constexpr const char* kDefaultZoom = "default_zoom";
inline constexpr const char* kMaxZoomFactor = "max-zoom-factor";
inline constexpr const char* kMinTimeInterval = "min-time-interval";
inline constexpr const char* kDisplayMouse = "display-mouse";
inline constexpr const char* kSpecificZoomLevels = "specific-zoom-levels";
}  // namespace Attributes
namespace Signals
{
// Same identifier as the attribute above, but the text is "AutoZoomReset" instead of
// "auto_zoom_reset". The group decides which one the code gets.
inline constexpr const char* kAutoZoomReset = "AutoZoomReset";
inline constexpr const char* kZoomChanged = "ZoomChanged";
}  // namespace Signals
namespace Slots
{
// Begins "SetMaxValueInt", the variant whose name carries the integer type. Select by the full
// text.
inline constexpr const char* kSetMaxValue = "SetMaxValue";
inline constexpr const char* kSetMaxValueInt = "SetMaxValueInt";
// The signal "AutoZoomReset" starts with this slot's whole text; they are in different groups and
// mean different directions.
inline constexpr const char* kAutoZoom = "AutoZoom";
inline constexpr const char* kNewZoom = "NewZoom";
inline constexpr const char* kResetZoom = "ResetZoom";
}  // namespace Slots
}  // namespace TimeRuler

// SyncedTimeRuler
namespace SyncedTimeRuler
{
namespace Attributes
{
// These three keys are in a namespace of their own, so they can be used beside the TimeRuler keys
// without a clash.
inline constexpr const char* kLength = "length";
inline constexpr const char* kResolution = "resolution";
// Not a variant of "max-zoom-factor" by prefix: the words after "max-" differ.
inline constexpr const char* kMaxSyncedZoom = "max-synced-zoom";
}  // namespace Attributes
}  // namespace SyncedTimeRuler

// IMultiPointEnvelopeEditor
namespace IMultiPointEnvelopeEditor
{
namespace Attributes
{
// Colour and thickness are both tied to the segment by their first word; the bipolar line has a
// colour key but no thickness key here.
inline constexpr const char* kSegmentColor = "segment-color";
inline constexpr const char* kBipolarLineColor = "bipolar-line-color";
inline constexpr const char* kSegmentThickness = "segment-thickness";
// Upper and lower bound of the number of points are two keys, so a reader has to cope with either
// being absent or with a minimum above the maximum.
inline constexpr const char* kMaxPoints = "max-points";
inline constexpr const char* kMinPoints = "min-points";
inline constexpr const char* kMaxTension = "max-tension";
// Names a constraint on the last point only; the keys for linking or zeroing first and last points
// are in BasicMultiPointEnvelopEditor.
inline constexpr const char* kConstrainedLastPoint = "constrained-last-point";
inline constexpr const char* kDrawAlpha = "draw-alpha";
inline constexpr const char* kPrettyAlpha = "pretty-alpha";
inline constexpr const char* kDrawGlow = "draw-glow";
inline constexpr const char* kFillBottom = "fill-bottom";
inline constexpr const char* kBipolar = "bipolar";
inline constexpr const char* kWidgetsScale = "widgets-scale";
// The one key here that names a moment, the release of the mouse button; "PointMoved" below is a
// signal and not its counterpart by name.
inline constexpr const char* kSetValueOnMouseUp = "set-value-on-mouse-up";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kPointMoved = "PointMoved";
}  // namespace Signals
namespace Other
{
// Spelt "Envelop", as in several namespace names of this group, and not "Envelope"; the match
// needs it as it stands.
inline constexpr const char* kEnvelopLastActivePointIndex = "EnvelopLastActivePointIndex";
}  // namespace Other
}  // namespace IMultiPointEnvelopeEditor

// BasicMultiPointEnvelopEditor
namespace BasicMultiPointEnvelopEditor
{
namespace Attributes
{
// A separate literal from the one in ADSREnvelope, with the same text.
inline constexpr const char* kIndex = "index";
inline constexpr const char* kSustainPointImg = "sustain-point-img";
inline constexpr const char* kDisplayColor = "display-color";
inline constexpr const char* kHlColor = "hl-color";
inline constexpr const char* kHasTension = "has-tension";
// Linking and zeroing the two end points are separate keys with the same ending "first-last".
inline constexpr const char* kLinkFirstLast = "link-first-last";
inline constexpr const char* kZeroFirstLast = "zero-first-last";
// Concerns the last point alone and names an axis, while "zero-first-last" names both points and
// no axis.
inline constexpr const char* kZeroLastY = "zero-last-y";
inline constexpr const char* kInvertLinkParam = "invert-link-param";
// The slot below has the same identifier with the text "ShowRandom"; choosing the wrong group
// compiles but does not match.
inline constexpr const char* kShowRandom = "show-random";
inline constexpr const char* kDisplayFeedbackLine = "display-feedback-line";
// Begins "grid-size-y". Only the second key names its axis, and the single slot "SetGridSize"
// follows the first one.
inline constexpr const char* kGridSize = "grid-size";
inline constexpr const char* kGridSizeY = "grid-size-y";
inline constexpr const char* kDisplayGrid = "display-grid";
inline constexpr const char* kMagnetism = "magnetism";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kSendLastPtPosition = "SendLastPtPosition";
}  // namespace Signals
namespace Slots
{
// The request side of the pair with "SendLastPtPosition"; ADSREnvelope spells both in the same
// way.
inline constexpr const char* kLastPtPositionAsked = "LastPtPositionAsked";
inline constexpr const char* kShowRandom = "ShowRandom";
inline constexpr const char* kStatus = "Status";
inline constexpr const char* kSetGridSize = "SetGridSize";
inline constexpr const char* kResetEditedPoint = "ResetEditedPoint";
// Taken from SharedFamilies, so its text changes with the shared constant; the other slots here
// are plain literals.
inline constexpr const char* kUpdatingParamBlock = SharedFamilies::kUpdatingParamBlock;
}  // namespace Slots
}  // namespace BasicMultiPointEnvelopEditor

// LoopableMultipointEnvelopEditor
namespace LoopableMultipointEnvelopEditor
{
namespace Attributes
{
// Pins have a colour and a size, the loop a colour only. These keys come in addition to those of
// the other envelope families and repeat none of them.
inline constexpr const char* kPinColor = "pin-color";
inline constexpr const char* kPinSize = "pin-size";
inline constexpr const char* kLoopColor = "loop-color";
inline constexpr const char* kSupportEmptyLoop = "support-empty-loop";
}  // namespace Attributes
}  // namespace LoopableMultipointEnvelopEditor

// MsegPresetBrowser, BrowsableVelocityEditor
namespace MsegPresetBrowser
{
namespace Attributes
{
// A step for scrolling, with no unit in the name.
inline constexpr const char* kScrollStep = "scroll-step";
inline constexpr const char* kIndexAtZero = "index-at-zero";
// This text and the next are also in LocalPresetComboboxBrowser; the other keys of the group are
// not.
inline constexpr const char* kBrowserTextColor = "browser-text-color";
inline constexpr const char* kBrowserHoverColor = "browser-hover-color";
inline constexpr const char* kVelocityCurvePoint = "velocity-curve-point";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kPresetLoaded = "PresetLoaded";
}  // namespace Signals
namespace Other
{
// A relative path that ends in a slash, so a file name can be added directly: "a.txt" gives
// "resources/vel_profiles/a.txt". Without the slash, the folder and file names would run together.
inline constexpr const char* kResourcesVelProfiles = "resources/vel_profiles/";
// Contains spaces, which belong to the name; hyphens or camel case would not match.
inline constexpr const char* kVelocityCurveBrowserItem = "Velocity Curve Browser Item";
inline constexpr const char* kSaveAs = "Save As";
}  // namespace Other
}  // namespace MsegPresetBrowser

// DeprecatedVelocityCurveEditor
namespace DeprecatedVelocityCurveEditor
{
namespace Attributes
{
// Repeats the four texts of BasicCurveEditor as literals. A change in one family does not reach
// the other, so each can keep its own spelling.
inline constexpr const char* kSeqxaxisconstraint = "seqxaxisconstraint";
inline constexpr const char* kFirstxaxisfixed = "firstxaxisfixed";
inline constexpr const char* kLastxaxisfixed = "lastxaxisfixed";
inline constexpr const char* kGapSize = "gap-size";
}  // namespace Attributes
}  // namespace DeprecatedVelocityCurveEditor

// Joystick
namespace Joystick
{
namespace Attributes
{
inline constexpr const char* kImage = "image";
// Word order as in VuMeter and ImageVuMeter: "image-nb", whereas counts elsewhere put "nb" first,
// as in "nb-keys".
inline constexpr const char* kImageNb = "image-nb";
// Begins the three keys that follow, so the mapping itself must be looked up by its full text.
inline constexpr const char* kMapping = "mapping";
inline constexpr const char* kMappingMin = "mapping-min";
inline constexpr const char* kMappingMax = "mapping-max";
inline constexpr const char* kMappingPrecision = "mapping-precision";
// A key that names the turn; the numbers of the turn are the two constants at the end of this
// family.
inline constexpr const char* kRotate = "rotate";
}  // namespace Attributes
// Turn of a position about the centre and back (the angle is not exactly pi/4).
inline constexpr SRotation kRotation{-0.785379f, 0.5f, 0.5f, 0.70710677f};
// Undoes kRotation. On a 100 by 100 square a corner is 70.7 from the centre; the 0.7071 scale
// brings it to 50, and 1.4142 takes it back to 70.7. Change both constants together.
inline constexpr SRotation kInverseRotation{0.785379f, 0.5f, 0.5f, 1.4142135f};
}  // namespace Joystick

// RangeSelector
namespace RangeSelector
{
namespace Attributes
{
// A single colour key; the two ends of the range have no keys of their own here.
inline constexpr const char* kSelectorColor = "selector-color";
}  // namespace Attributes
}  // namespace RangeSelector

// StepSequencer
namespace StepSequencer
{
namespace Attributes
{
// Singular "step" in both bounds, while PianoRoll uses "steps-count"; the two families do not
// share a key for the number of steps.
inline constexpr const char* kMaxStep = "max-step";
inline constexpr const char* kMinStep = "min-step";
// The bare key "accent" further down is a prefix of this one, so matching needs the whole text.
inline constexpr const char* kAccentColor = "accent-color";
inline constexpr const char* kCurrentColor = "current-color";
inline constexpr const char* kAxisColor = "axis-color";
inline constexpr const char* kGlowOnAxis = "glow-on-axis";
inline constexpr const char* kDrawGradient = "draw-gradient";
// Separate from "draw-gradient": one names the drawing, the other the alpha, and neither is a
// prefix of the other.
inline constexpr const char* kGradientAlpha = "gradient-alpha";
inline constexpr const char* kLink = "link";
inline constexpr const char* kAccent = "accent";
inline constexpr const char* kUniformStepsColor = "uniform-steps-color";
}  // namespace Attributes
namespace Slots
{
// Selecting a tool, erasing and randomising are plain slot names; Histogram names its own tool
// slot "SwitchTool".
inline constexpr const char* kSelectCurrentTool = "SelectCurrentTool";
inline constexpr const char* kEraseAll = "EraseAll";
inline constexpr const char* kRandomize = "Randomize";
}  // namespace Slots
}  // namespace StepSequencer

// Histogram
namespace Histogram
{
namespace Attributes
{
// The count comes last and the noun is plural, unlike the keys of other families that begin with
// "nb-".
inline constexpr const char* kBarsCount = "bars-count";
inline constexpr const char* kSigned = "signed";
inline constexpr const char* kShift = "shift";
inline constexpr const char* kFeedbackMode = "feedback-mode";
inline constexpr const char* kTooltipText = "tooltip-text";
}  // namespace Attributes
namespace Signals
{
// The outgoing name; the slot "Animate" is the incoming one and is not a prefix of it.
inline constexpr const char* kAnimationTriggered = "AnimationTriggered";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSwitchTool = "SwitchTool";
inline constexpr const char* kSwitchRestriction = "SwitchRestriction";
inline constexpr const char* kReset = "Reset";
// Four wave shapes have a Harmonics slot, but only the triangle also has a Phases slot, so a loop
// over shapes cannot build a Phases name for each of them.
inline constexpr const char* kSineHarmonics = "SineHarmonics";
inline constexpr const char* kSawtoothHarmonics = "SawtoothHarmonics";
inline constexpr const char* kTriangleHarmonics = "TriangleHarmonics";
inline constexpr const char* kTrianglePhases = "TrianglePhases";
inline constexpr const char* kSquareHarmonics = "SquareHarmonics";
inline constexpr const char* kAnimate = "Animate";
}  // namespace Slots
}  // namespace Histogram

// ParamLabel
namespace ParamLabel
{
namespace Attributes
{
inline constexpr const char* kUnit = "unit";
// Ends in "val", not "value": the ruler family's "max-value" is a different key.
inline constexpr const char* kMinVal = "min-val";
inline constexpr const char* kMaxVal = "max-val";
}  // namespace Attributes
}  // namespace ParamLabel

// HoverableSlider
namespace HoverableSlider
{
namespace Attributes
{
// An image for the hover state; the group has no key for the normal image.
inline constexpr const char* kHoverImage = "hover-image";
inline constexpr const char* kHitRadius = "hit-radius";
}  // namespace Attributes
}  // namespace HoverableSlider

// Spinner
namespace Spinner
{
namespace Attributes
{
// The slot "SetSpinning" below is the same word with Set in front.
inline constexpr const char* kSpinning = "spinning";
// No unit in the name, unlike "pull-period-ms" of Spectrum.
inline constexpr const char* kPeriod = "period";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kSetSpinning = "SetSpinning";
}  // namespace Slots
}  // namespace Spinner

// PartialSelector
namespace PartialSelector
{
namespace Attributes
{
inline constexpr const char* kNbPartial = "nb-partial";
inline constexpr const char* kFlashPartial = "flash-partial";
inline constexpr const char* kUsesAlphas = "uses-alphas";
// Colours exist for default, hover, selected and active. The images below cover default, selected,
// disabled and active, so the two sets do not line up one to one.
inline constexpr const char* kPartialDefaultColor = "partial-default-color";
inline constexpr const char* kPartialHoverColor = "partial-hover-color";
inline constexpr const char* kPartialSelectedColor = "partial-selected-color";
inline constexpr const char* kPartialActiveColor = "partial-active-color";
// A path key that stands beside the four image keys; it ends in "img-path", they end in "img".
inline constexpr const char* kPartialImgPath = "partial-img-path";
inline constexpr const char* kPartialDefaultImg = "partial-default-img";
inline constexpr const char* kPartialSelectedImg = "partial-selected-img";
inline constexpr const char* kPartialDisabledImg = "partial-disabled-img";
inline constexpr const char* kPartialActiveImg = "partial-active-img";
}  // namespace Attributes
namespace Signals
{
// Only the ending Signal separates this text from the slot "PartialSelect_LastActive". The prefix
// is "PartialSelect_", shorter than the namespace name.
inline constexpr const char* kPartialSelectLastActiveSignal = "PartialSelect_LastActiveSignal";
inline constexpr const char* kPartialSelectItemStatus = "PartialSelect_ItemStatus";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kPartialSelectLastActive = "PartialSelect_LastActive";
// Begins "PartialSelect_BlinkActive", so these two slots need a comparison of the full text.
inline constexpr const char* kPartialSelectBlink = "PartialSelect_Blink";
inline constexpr const char* kPartialSelectBlinkActive = "PartialSelect_BlinkActive";
// The signal has "ItemStatus" without the verb; Update marks the incoming side.
inline constexpr const char* kPartialSelectUpdateItemStatus = "PartialSelect_UpdateItemStatus";
inline constexpr const char* kPartialSelectSendAllStatus = "PartialSelect_SendAllStatus";
}  // namespace Slots
}  // namespace PartialSelector

// CopyIcon
namespace CopyIcon
{
namespace Attributes
{
// Default, selected and active each have a colour, but the circle has keys for active and default
// only.
inline constexpr const char* kDefaultColor = "default-color";
inline constexpr const char* kSelectedColor = "selected-color";
inline constexpr const char* kActiveColor = "active-color";
inline constexpr const char* kActiveCircleColor = "active-circle-color";
inline constexpr const char* kDefaultCircleColor = "default-circle-color";
inline constexpr const char* kShowOnCopy = "show-on-copy";
inline constexpr const char* kScStyle = "sc-style";
// Copy and paste have separate tooltip keys, so both texts can be given on one element.
inline constexpr const char* kTooltipCopy = "tooltip-copy";
inline constexpr const char* kTooltipPaste = "tooltip-paste";
inline constexpr const char* kHover = "hover";
inline constexpr const char* kIndex = "index";
}  // namespace Attributes
namespace Slots
{
// Incoming name without a matching signal in this family.
inline constexpr const char* kUpdateStatus = "UpdateStatus";
}  // namespace Slots
}  // namespace CopyIcon

// OpenGLSlider
namespace OpenGLSlider
{
namespace Attributes
{
// Underscore, while the identical idea of a colour key is hyphenated in the other families shown
// here.
inline constexpr const char* kDiscColor = "disc_color";
inline constexpr const char* kBipolar = "bipolar";
}  // namespace Attributes
}  // namespace OpenGLSlider

// PianoRoll
namespace PianoRoll
{
namespace Attributes
{
// Rows and steps put "count" last, as Histogram does with its bars.
inline constexpr const char* kRowsCount = "rows-count";
inline constexpr const char* kStepsCount = "steps-count";
inline constexpr const char* kEdit = "edit";
// Dark and light backgrounds are two keys without "color" in the text, although the colour keys
// below carry it.
inline constexpr const char* kBgDark = "bg-dark";
inline constexpr const char* kBgLight = "bg-light";
inline constexpr const char* kColInactiveColor = "col-inactive-color";
inline constexpr const char* kLinesColor = "lines-color";
inline constexpr const char* kStepsColor = "steps-color";
inline constexpr const char* kEditedNoteColor = "edited-note-color";
inline constexpr const char* kTrackLengthColor = "track-length-color";
inline constexpr const char* kPlaybackLineColor = "playback-line-color";
inline constexpr const char* kEnableStepEdit = "enable-step-edit";
inline constexpr const char* kShowParamInStep = "show-param-in-step";
inline constexpr const char* kShowSelectedStep = "show-selected-step";
// The parameter number is attached without a hyphen, "param1", in all keys of this group that
// mention a parameter number.
inline constexpr const char* kShowParam1AsNote = "show-param1-as-note";
inline constexpr const char* kShowParam2AsVelocity = "show-param2-as-velocity";
inline constexpr const char* kMaxStepsPerColumn = "max-steps-per-column";
inline constexpr const char* kColorKeyRows = "color-key-rows";
// Adds "-offset" to the key before it; a prefix test would mistake one for the other.
inline constexpr const char* kColorKeyRowsOffset = "color-key-rows-offset";
// Default and sensitivity exist for both parameters, four keys formed from the number 1 or 2 and
// one of two endings.
inline constexpr const char* kParam1DefaultVal = "param1-default-val";
inline constexpr const char* kParam2DefaultVal = "param2-default-val";
inline constexpr const char* kParam1Sensitivity = "param1-sensitivity";
inline constexpr const char* kParam2Sensitivity = "param2-sensitivity";
// The unit is part of the name: half steps, so a length of 3 under this reading is one and a half
// steps.
inline constexpr const char* kLengthInHalfSteps = "length-in-half-steps";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kCurrentStepChanged = "CurrentStepChanged";
// This signal and "CurrentEditedStepInfo" have no slot counterpart below; the length and the two
// parameters have one.
inline constexpr const char* kCurrentEditedNoteOn = "CurrentEditedNoteOn";
inline constexpr const char* kCurrentEditedLength = "CurrentEditedLength";
inline constexpr const char* kCurrentEditedParam1 = "CurrentEditedParam1";
inline constexpr const char* kCurrentEditedParam2 = "CurrentEditedParam2";
inline constexpr const char* kCurrentEditedStepInfo = "CurrentEditedStepInfo";
}  // namespace Signals
namespace Slots
{
// The slot is the signal's text plus "Changed". The signal is therefore a full prefix of its slot,
// and only exact matching keeps the two apart.
inline constexpr const char* kCurrentEditedLengthChanged = "CurrentEditedLengthChanged";
inline constexpr const char* kCurrentEditedParam1Changed = "CurrentEditedParam1Changed";
inline constexpr const char* kCurrentEditedParam2Changed = "CurrentEditedParam2Changed";
}  // namespace Slots
namespace Other
{
inline constexpr const char* kParam1TrackChanged = "Param1TrackChanged";
}  // namespace Other
// Nine names in a fixed order, from "IsRunning" at 0 to "OnOff" at 8. Code that relies on
// positions must be changed with the list, and so must the 9: extra entries fail to compile,
// missing ones become null pointers.
inline constexpr std::array<const char*, 9> kNameList = {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState", "SequencerParam1State", "SequencerParam2State", "TrackLength", "SequencerPolyrhythm", "OnOff"};
}  // namespace PianoRoll

// KeyboardSelector
namespace KeyboardSelector
{
namespace Attributes
{
// White and black keys each have four state texts, made of pressed or not and inactive or active.
// The root has only the two without "pressed".
inline constexpr const char* kWhiteInactive = "white-inactive";
inline constexpr const char* kWhiteActive = "white-active";
inline constexpr const char* kBlackInactive = "black-inactive";
inline constexpr const char* kBlackActive = "black-active";
inline constexpr const char* kWhitePressedInactive = "white-pressed-inactive";
inline constexpr const char* kWhitePressedActive = "white-pressed-active";
inline constexpr const char* kBlackPressedInactive = "black-pressed-inactive";
inline constexpr const char* kBlackPressedActive = "black-pressed-active";
inline constexpr const char* kRootInactive = "root-inactive";
inline constexpr const char* kRootActive = "root-active";
// Not the same as "black-h-reduc" below, which shortens the word; both are separate keys.
inline constexpr const char* kBlackHeight = "black-height";
inline constexpr const char* kBlackWidth = "black-width";
// Ends in the plural "notes", while the key's neighbours say only "black".
inline constexpr const char* kFillBlackNotes = "fill-black-notes";
inline constexpr const char* kBlackActiveContour = "black-active-contour";
// The same text as in Keyboard, as a literal of its own. The first key is named differently there:
// "first-midi-note", here "first-key".
inline constexpr const char* kNbKeys = "nb-keys";
inline constexpr const char* kFirstKey = "first-key";
inline constexpr const char* kIsRealKbd = "is-real-kbd";
inline constexpr const char* kCBorderColor = "c-border-color";
inline constexpr const char* kFadingColor = "fading-color";
inline constexpr const char* kFadingBarColor = "fading-bar-color";
// Camel case inside a group of hyphenated keys; converting it to the usual style would break the
// match.
inline constexpr const char* kDontDisplayIfAllRangeAvailable = "dontDisplayIfAllRangeAvailable";
inline constexpr const char* kBlackHReduc = "black-h-reduc";
inline constexpr const char* kSelectorMouseInteraction = "selector-mouse-interaction";
inline constexpr const char* kConstantSpacedNotes = "constant-spaced-notes";
}  // namespace Attributes
namespace Signals
{
// Dragging the zone or the root note gives two signals, while the slots below set a zone or a
// note.
inline constexpr const char* kActiveZoneDragged = "ActiveZoneDragged";
inline constexpr const char* kRootNoteDragged = "RootNoteDragged";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSetActiveZone = "SetActiveZone";
inline constexpr const char* kSetActiveNote = "SetActiveNote";
// The active colour has one setter for black and one for white; the pressed colour has a single
// setter for all keys.
inline constexpr const char* kSetBlackActiveColor = "SetBlackActiveColor";
inline constexpr const char* kSetWhiteActiveColor = "SetWhiteActiveColor";
inline constexpr const char* kSetAllPressedColor = "SetAllPressedColor";
}  // namespace Slots
// First, last and root note come first, then the two fading names, then the pressed note at index
// 5. These are camel-case names and match none of the attributes above.
inline constexpr std::array<const char*, 6> kNameList = {"FirstNote", "LastNote", "RootNote", "LowFading", "HighFading", "NotePressed"};
}  // namespace KeyboardSelector

// ConfirmationButton
namespace ConfirmationButton
{
namespace Attributes
{
// The only name of this family; it is an attribute for a text.
inline constexpr const char* kInfoText = "info-text";
}  // namespace Attributes
}  // namespace ConfirmationButton

// Shadower
namespace Shadower
{
namespace Attributes
{
inline constexpr const char* kRadius = "radius";
// The two offsets shorten the word to "off" and end in the axis, so "offset-x" would not be found.
inline constexpr const char* kOffX = "off-x";
inline constexpr const char* kOffY = "off-y";
// A bare word, unlike "alpha-value" in CurveEditor and "draw-alpha" in the envelope and LFO
// families.
inline constexpr const char* kAlpha = "alpha";
inline constexpr const char* kToggleMode = "toggle-mode";
inline constexpr const char* kClipShadow = "clip-shadow";
}  // namespace Attributes
}  // namespace Shadower

// Glower
namespace Glower
{
namespace Attributes
{
inline constexpr const char* kGlowThickness = "glow-thickness";
// The same text as in SampleWaveformViewer, declared separately.
inline constexpr const char* kGlowColor = "glow-color";
}  // namespace Attributes
}  // namespace Glower

// HighlightContainer, HighlightOverlay
namespace HighlightContainer
{
namespace Attributes
{
// Colour and method both start with "highlight-"; the label has its own method key, whose text
// ends with the whole of the general one.
inline constexpr const char* kHighlightColor = "highlight-color";
inline constexpr const char* kHighlightMethod = "highlight-method";
inline constexpr const char* kLabelHighlightMethod = "label-highlight-method";
inline constexpr const char* kHoverOnly = "hover-only";
inline constexpr const char* kComp = "comp";
inline constexpr const char* kLabel = "label";
// Position and size have one switch each: x, y, w and h. Nothing in the names makes one imply
// another.
inline constexpr const char* kEnableX = "enable-x";
inline constexpr const char* kEnableY = "enable-y";
inline constexpr const char* kEnableW = "enable-w";
inline constexpr const char* kEnableH = "enable-h";
inline constexpr const char* kLeds = "leds";
}  // namespace Attributes
namespace Signals
{
// Signal and slot are not inverse names: one reports that a highlight exists, the other asks for
// its removal.
inline constexpr const char* kHasHighlight = "HasHighlight";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kRemoveHighlight = "RemoveHighlight";
}  // namespace Slots
namespace Other
{
// Both overlay names contain spaces and capitals, so they cannot be mixed up with the hyphenated
// entries in the lists below.
inline constexpr const char* kHighlightOverlay = "Highlight Overlay";
inline constexpr const char* kSDTipsOverlay = "SD Tips Overlay";
}  // namespace Other
// The order is on, edit, hover at 0, 1 and 2. kNameList2 starts with the same three, so an index
// from here is valid there too.
inline constexpr std::array<const char*, 3> kNameList = {"highlight-on", "highlight-edit", "highlight-hover"};
// The three entries of kNameList plus "highlighted-region" at index 3. Add a common name to both
// lists at the same place, or their positions no longer agree.
inline constexpr std::array<const char*, 4> kNameList2 = {"highlight-on", "highlight-edit", "highlight-hover", "highlighted-region"};
}  // namespace HighlightContainer

// CopyBlockComponent
namespace CopyBlockComponent
{
namespace Attributes
{
inline constexpr const char* kBlockName = "block-name";
inline constexpr const char* kIndex = "index";
// A count, while "index" above picks one; whether counting starts at 0 or 1 is not stated by
// either name.
inline constexpr const char* kNbBlocks = "nb-blocks";
inline constexpr const char* kUseLetters = "use-letters";
}  // namespace Attributes
namespace Signals
{
// The next signal ends in "Void", as "FileDroppedVoid" of FileDropTarget does; this one does not.
inline constexpr const char* kPerformCopyPaste = "PerformCopyPaste";
inline constexpr const char* kCopyItemClickedVoid = "CopyItemClickedVoid";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSetIndex = "SetIndex";
}  // namespace Slots
}  // namespace CopyBlockComponent

// VuMeter
namespace VuMeter
{
namespace Attributes
{
// IVuMeter has the same text, and so has ZoomableComponent, where it stands beside "vertical". The
// meters have no vertical key.
inline constexpr const char* kHorizontal = "horizontal";
inline constexpr const char* kGoBackToZero = "go-back-to-zero";
// IVuMeter calls its times "release-time" and "peak-release-time", so a meter definition cannot be
// moved between the two families unchanged.
inline constexpr const char* kTimeToZero = "time-to-zero";
inline constexpr const char* kShowPeak = "show-peak";
inline constexpr const char* kPeakCursorSize = "peak-cursor-size";
inline constexpr const char* kTimeShowPeak = "time-show-peak";
inline constexpr const char* kEdgeSize = "edge-size";
inline constexpr const char* kEdgeColor = "edge-color";
// This key and the next three reappear in ImageVuMeter with the same texts, as separate literals.
inline constexpr const char* kFgImage = "fg-image";
inline constexpr const char* kImageNb = "image-nb";
inline constexpr const char* kPeakImage = "peak-image";
inline constexpr const char* kPeakImageOverlap = "peak-image-overlap";
inline constexpr const char* kUseParamMapping = "use-param-mapping";
inline constexpr const char* kInvert = "invert";
}  // namespace Attributes
}  // namespace VuMeter

// VuMeterPeakDisplay
namespace VuMeterPeakDisplay
{
namespace Attributes
{
// VuMeterClip repeats this text for itself.
inline constexpr const char* kResetTime = "reset-time";
// Capital B in "dB", whereas Spectrum writes "db" in its attribute names. An exact match depends
// on the case.
inline constexpr const char* kDisplayDB = "display-dB";
}  // namespace Attributes
}  // namespace VuMeterPeakDisplay

// IVuMeter
namespace IVuMeter
{
namespace Attributes
{
inline constexpr const char* kHorizontal = "horizontal";
// Meter and peak each have a release key, and the peak also has a hold key. None of the three
// names carries a unit.
inline constexpr const char* kReleaseTime = "release-time";
inline constexpr const char* kPeakHoldTime = "peak-hold-time";
inline constexpr const char* kPeakCursorSize = "peak-cursor-size";
inline constexpr const char* kPeakReleaseTime = "peak-release-time";
inline constexpr const char* kInvert = "invert";
inline constexpr const char* kVuMapping = "vu-mapping";
}  // namespace Attributes
// Two lower-case words, "ppm" at 0 and "param" at 1; both start with p, so an abbreviation to one
// letter would not be unique.
inline constexpr std::array<const char*, 2> kNameList = {"ppm", "param"};
}  // namespace IVuMeter

// SoftVuMeter
namespace SoftVuMeter
{
namespace Attributes
{
inline constexpr const char* kBacklight = "backlight";
inline constexpr const char* kGlow = "glow";
inline constexpr const char* kSeparationThickness = "separation-thickness";
inline constexpr const char* kOptionnalcolor = "optionnalcolor";
inline constexpr const char* kColor = "color";
// Unlike the colour keys around it, it names a level and not a colour.
inline constexpr const char* kThreshold = "threshold";
inline constexpr const char* kOptionnalclippingcolor = "optionnalclippingcolor";
}  // namespace Attributes
}  // namespace SoftVuMeter

// ImageVuMeter
namespace ImageVuMeter
{
namespace Attributes
{
// The four image texts are those of VuMeter without its other keys; keep both places in step if a
// text is meant to stay common.
inline constexpr const char* kFgImage = "fg-image";
inline constexpr const char* kImageNb = "image-nb";
inline constexpr const char* kPeakImage = "peak-image";
inline constexpr const char* kPeakImageOverlap = "peak-image-overlap";
}  // namespace Attributes
}  // namespace ImageVuMeter

// VuMeterClip
namespace VuMeterClip
{
namespace Attributes
{
inline constexpr const char* kResetTime = "reset-time";
// The axis comes last, so both margin keys share the prefix "glow-margin-".
inline constexpr const char* kGlowMarginVertical = "glow-margin-vertical";
inline constexpr const char* kGlowMarginHorizontal = "glow-margin-horizontal";
}  // namespace Attributes
namespace Other
{
// Contains a space and capitals, so it differs in form from the attribute "reset-time" above.
inline constexpr const char* kResetMode = "Reset Mode";
inline constexpr const char* kPeak = "Peak";
}  // namespace Other
}  // namespace VuMeterClip

// OpenGLOscilloscope
namespace OpenGLOscilloscope
{
namespace Attributes
{
// A value key by its name; changing the zoom has no signal or slot in this family.
inline constexpr const char* kZoom = "zoom";
}  // namespace Attributes
}  // namespace OpenGLOscilloscope

// FeedbackTracer
namespace FeedbackTracer
{
namespace Attributes
{
inline constexpr const char* kFeedbackColor = "feedback-color";
// All three keys with this prefix describe the feedback; the size has no unit in its name, and the
// type is a separate key beside the keywords below.
inline constexpr const char* kFeedbackHistorySize = "feedback-history-size";
inline constexpr const char* kFeedbackDataType = "feedback-data-type";
inline constexpr const char* kLineThickness = "line-thickness";
inline constexpr const char* kCenterColor = "center-color";
inline constexpr const char* kGraduationColor = "graduation-color";
// Stands alone here, whereas the envelope families have "pretty-alpha"; "with-alpha" is a separate
// key in this one.
inline constexpr const char* kPretty = "pretty";
inline constexpr const char* kWithAlpha = "with-alpha";
inline constexpr const char* kBipolar = "bipolar";
inline constexpr const char* kGraduationGradient = "graduation-gradient";
}  // namespace Attributes
namespace Keywords
{
// Two lower-case type words in a group of their own, so they are not mistaken for attribute names.
inline constexpr const char* kFloat = "float";
inline constexpr const char* kByte = "byte";
}  // namespace Keywords
namespace Slots
{
inline constexpr const char* kSetFeedbackColor = "SetFeedbackColor";
// The one attribute "bipolar" has two slots, one for each state, so there is no slot that takes
// the state by name.
inline constexpr const char* kSetBipolar = "SetBipolar";
inline constexpr const char* kSetUnipolar = "SetUnipolar";
inline constexpr const char* kShowFeedback = "ShowFeedback";
}  // namespace Slots
}  // namespace FeedbackTracer

// StreamFeedbackTracer
namespace StreamFeedbackTracer
{
namespace Attributes
{
inline constexpr const char* kNbSecondsShown = "nb-seconds-shown";
// Audio and value streams are counted by separate keys, so the total is the sum of two attributes.
inline constexpr const char* kNbAudioStreams = "nb-audio-streams";
inline constexpr const char* kNbValStreams = "nb-val-streams";
inline constexpr const char* kBipolar = "bipolar";
// Relative by its name, a share and not a pixel distance, as opposed to the thickness key at the
// end of the group.
inline constexpr const char* kYRelativePadding = "y-relative-padding";
inline constexpr const char* kXGridLines = "x-grid-lines";
inline constexpr const char* kYGridLines = "y-grid-lines";
inline constexpr const char* kGridLinesColor = "grid-lines-color";
inline constexpr const char* kGridLinesThickness = "grid-lines-thickness";
}  // namespace Attributes
}  // namespace StreamFeedbackTracer

// CircularBandsViewer
namespace CircularBandsViewer
{
namespace Attributes
{
// A separate literal with the same text as in SampleWaveformViewer.
inline constexpr const char* kCurveColor = "curve-color";
inline constexpr const char* kNbBands = "nb-bands";
}  // namespace Attributes
namespace Other
{
// Capitalised; MultiBandEQ's attribute is "band" in lower case, and the two are not equal.
inline constexpr const char* kBand = "Band";
}  // namespace Other
}  // namespace CircularBandsViewer

// Spectrum
namespace Spectrum
{
namespace Attributes
{
inline constexpr const char* kSpectrumColor = "spectrum-color";
inline constexpr const char* kSpectrumOutlineColor = "spectrum-outline-color";
inline constexpr const char* kGridColor = "grid-color";
inline constexpr const char* kGridHighlightColor = "grid-highlight-color";
// The unit is in the key: samples here, milliseconds in the next one. At 48000 samples per second,
// 2048 samples last about 42.7 ms, so the two numbers cannot be compared directly.
inline constexpr const char* kWindowSizeSamples = "window-size-samples";
inline constexpr const char* kHopSizeMs = "hop-size-ms";
inline constexpr const char* kOverlapFactor = "overlap-factor";
// Lower-case "db", unlike "display-dB" in the meter family and the slot "SetdBScale" below.
inline constexpr const char* kMinDb = "min-db";
inline constexpr const char* kMaxDb = "max-db";
inline constexpr const char* kDbAutoScale = "db-auto-scale";
// The keywords "log" and "lin" are in the Keywords group below, apart from the attribute names.
inline constexpr const char* kFrequencyAxis = "frequency-axis";
inline constexpr const char* kDisplayMode = "display-mode";
inline constexpr const char* kFlipCurve = "flip-curve";
inline constexpr const char* kDisplayFrequencyLabels = "display-frequency-labels";
inline constexpr const char* kDisplayAmplitudeLabels = "display-amplitude-labels";
// Places the frequency labels and has no counterpart for the amplitude labels, although both have
// a display key.
inline constexpr const char* kFrequencyLabelsOnTop = "frequency-labels-on-top";
inline constexpr const char* kMinFrequency = "min-frequency";
inline constexpr const char* kMaxFrequency = "max-frequency";
inline constexpr const char* kDbLinesInterval = "db-lines-interval";
inline constexpr const char* kWantExpAlphaMapping = "want-exp-alpha-mapping";
inline constexpr const char* kAlphaMappingOrder = "alpha-mapping-order";
inline constexpr const char* kPullPeriodMs = "pull-period-ms";
inline constexpr const char* kSpectrumCurveThickness = "spectrum-curve-thickness";
inline constexpr const char* kTimeAvgMs = "time-avg-ms";
inline constexpr const char* kClipCurveInBounds = "clip-curve-in-bounds";
// Relevant to the key in samples: the same number of samples lasts half as long at 96000 per
// second as at 48000.
inline constexpr const char* kWindowSizeFollowsSampleRate = "window-size-follows-sample-rate";
inline constexpr const char* kTiltAmount = "tilt-amount";
inline constexpr const char* kTiltCenterFrequency = "tilt-center-frequency";
}  // namespace Attributes
namespace Keywords
{
inline constexpr const char* kLog = "log";
inline constexpr const char* kLin = "lin";
// Begins "curve-gradient", and "plain-curve" in the same way begins "plain-curve-outlined". Code
// that tests prefixes would need the longer words first; exact matching needs no order.
inline constexpr const char* kCurve = "curve";
inline constexpr const char* kGradient = "gradient";
inline constexpr const char* kCurveGradient = "curve-gradient";
inline constexpr const char* kPlainCurve = "plain-curve";
inline constexpr const char* kPlainCurveOutlined = "plain-curve-outlined";
}  // namespace Keywords
namespace Slots
{
inline constexpr const char* kSetSpectrumColor = "SetSpectrumColor";
inline constexpr const char* kDisplaySpectrum = "DisplaySpectrum";
// Mixed case with a small d and a capital B directly after Set; "SetDbScale" is a different name.
inline constexpr const char* kSetdBScale = "SetdBScale";
}  // namespace Slots
}  // namespace Spectrum

// EQSpectrum
namespace EQSpectrum
{
namespace Attributes
{
inline constexpr const char* kNbSpectrumStreams = "nb-spectrum-streams";
inline constexpr const char* kNbFilterFeedbacks = "nb-filter-feedbacks";
inline constexpr const char* kFilterColor = "filter-color";
// The filter has its own limits beside "min-db" and "max-db" of Spectrum, so the two curves can
// have different ranges.
inline constexpr const char* kFilterMinDb = "filter-min-db";
inline constexpr const char* kFilterMaxDb = "filter-max-db";
inline constexpr const char* kFilterCurveThickness = "filter-curve-thickness";
inline constexpr const char* kFilterLegendColor = "filter-legend-color";
inline constexpr const char* kFilterCurveType = "filter-curve-type";
// The slot below has the same identifier but the text "FillBetweenFilters". Two more keys here
// start with this whole text and add a colour or a fade.
inline constexpr const char* kFillBetweenFilters = "fill-between-filters";
inline constexpr const char* kFillBetweenFiltersColor = "fill-between-filters-color";
inline constexpr const char* kFillBetweenFiltersFadein = "fill-between-filters-fadein";
inline constexpr const char* kFilterUseFillingAlpha = "filter-use-filling-alpha";
inline constexpr const char* kFeedback = "feedback";
// The two force keys are independent texts; an element could carry both, and the names do not say
// which would win.
inline constexpr const char* kForceEq = "force-eq";
inline constexpr const char* kForceFilter = "force-filter";
inline constexpr const char* kEnableRightClickControl = "enable-right-click-control";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kDisplayFilter = "DisplayFilter";
// The small d follows Min directly, so the text reads "MindB"; splitting it by capitals would give
// the wrong words.
inline constexpr const char* kSetFilterMindB = "SetFilterMindB";
inline constexpr const char* kSetFilterMaxdB = "SetFilterMaxdB";
inline constexpr const char* kFillBetweenFilters = "FillBetweenFilters";
inline constexpr const char* kSetFilterColor = "SetFilterColor";
inline constexpr const char* kSetFillBetweenFiltersColor = "SetFillBetweenFiltersColor";
}  // namespace Slots
}  // namespace EQSpectrum

// CableInput, StackableCableInput
namespace CableInput
{
namespace Attributes
{
// The index keys are repeated in CableManager with equal texts. They are plain literals, though
// that family aliases its submenu keys.
inline constexpr const char* kNoneIndex = "none-index";
inline constexpr const char* kBypassIndex = "bypass-index";
}  // namespace Attributes
}  // namespace CableInput

// CableManager
namespace CableManager
{
namespace Attributes
{
// An alias of the shared constant. The slots below write SubMenu with a capital M, so they are not
// derived from this text.
inline constexpr const char* kInputSubmenu = SharedFamilies::kInputSubmenu;
inline constexpr const char* kOutputSubmenu = SharedFamilies::kOutputSubmenu;
inline constexpr const char* kNbInputs = "nb-inputs";
inline constexpr const char* kNbOutputs = "nb-outputs";
inline constexpr const char* kNoneIndex = "none-index";
inline constexpr const char* kBypassIndex = "bypass-index";
// From here on, the keys made of several words use underscores, unlike the hyphenated ones above,
// and the change of style is part of the names.
inline constexpr const char* kGravity = "gravity";
// Two damping keys differ only in the first word, spring or air, and both end in "_damping".
inline constexpr const char* kSpringDamping = "spring_damping";
inline constexpr const char* kAirDamping = "air_damping";
inline constexpr const char* kSpringStrength = "spring_strength";
inline constexpr const char* kDeltaTime = "delta_time";
inline constexpr const char* kFingerActive = "finger_active";
inline constexpr const char* kFingerSize = "finger_size";
inline constexpr const char* kFingerStrength = "finger_strength";
inline constexpr const char* kCableTension = "cable_tension";
inline constexpr const char* kMass = "mass";
}  // namespace Attributes
namespace Slots
{
// Four slots from two choices: input or output, and menu item or submenu. The word Enabled ends
// each of them, so one name serves both states.
inline constexpr const char* kSetInputMenuItemEnabled = "SetInputMenuItemEnabled";
inline constexpr const char* kSetInputSubMenuEnabled = "SetInputSubMenuEnabled";
inline constexpr const char* kSetOutputMenuItemEnabled = "SetOutputMenuItemEnabled";
inline constexpr const char* kSetOutputSubMenuEnabled = "SetOutputSubMenuEnabled";
}  // namespace Slots
namespace Other
{
// The leading and trailing spaces belong to the text. Put between two words it needs no further
// separator: "A" and "B" give "A In B".
inline constexpr const char* kIn = " In ";
inline constexpr const char* kOut = " Out ";
}  // namespace Other
}  // namespace CableManager

// CableOutput, StackableCableOutput
namespace CableOutput
{
namespace Attributes
{
// Says "out" where the family name says output; the two forms are not interchangeable.
inline constexpr const char* kOutTarget = "out-target";
inline constexpr const char* kCableColor = "cable-color";
}  // namespace Attributes
}  // namespace CableOutput

// StackableCableOutput
namespace StackableCableOutput
{
namespace Attributes
{
// The noun comes first here, so it does not match the "max-" style of the other families.
inline constexpr const char* kStackMax = "stack-max";
}  // namespace Attributes
}  // namespace StackableCableOutput

// EffectPedals
namespace EffectPedals
{
namespace Attributes
{
// Each of the six cable images has its own path key, all with the ending "img-path". The direct
// and plain output images differ by the word "direct" in the middle.
inline constexpr const char* kCableInImgPath = "cable-in-img-path";
inline constexpr const char* kCableOutImgPath = "cable-out-img-path";
inline constexpr const char* kCableDirectOutImgPath = "cable-direct-out-img-path";
inline constexpr const char* kCableLinkImgPath = "cable-link-img-path";
// The two keys without a stomp write "nostomp" as one word, and the direct one adds "direct"
// before the ending.
inline constexpr const char* kCableNostompImgPath = "cable-nostomp-img-path";
inline constexpr const char* kCableNostompDirectImgPath = "cable-nostomp-direct-img-path";
inline constexpr const char* kNbSlots = "nb-slots";
inline constexpr const char* kSlotWidth = "slot-width";
}  // namespace Attributes
}  // namespace EffectPedals

// Stomps
namespace Stomps
{
namespace Attributes
{
// Two ends of a slot range as separate keys; the names do not say whether the upper end is
// included.
inline constexpr const char* kFromSlot = "from-slot";
inline constexpr const char* kToSlot = "to-slot";
inline constexpr const char* kNbEffects = "nb-effects";
// ModuleManager declares the same text for itself.
inline constexpr const char* kEmptyIndex = "empty-index";
}  // namespace Attributes
namespace Other
{
// Start and stop texts with spaces and capitals; they differ only in the first word, so a
// comparison of the endings would treat them as equal.
inline constexpr const char* kStartLoadingStomps = "Start Loading Stomps";
inline constexpr const char* kStopLoadingStomps = "Stop Loading Stomps";
}  // namespace Other
}  // namespace Stomps

// MatrixHighlight
namespace MatrixHighlight
{
namespace Attributes
{
// Plural and without "nb", whereas MatrixLine counts with "nb-column" in the singular.
inline constexpr const char* kColumns = "columns";
inline constexpr const char* kHlColor = "hl-color";
inline constexpr const char* kColor = "color";
}  // namespace Attributes
}  // namespace MatrixHighlight

// MatrixLine
namespace MatrixLine
{
namespace Attributes
{
// On and off images have a key each, and "img-path" is a third key beside them, not a prefix for
// them.
inline constexpr const char* kImgOn = "img-on";
inline constexpr const char* kImgOff = "img-off";
inline constexpr const char* kImgPath = "img-path";
inline constexpr const char* kMask = "mask";
inline constexpr const char* kMouseToParent = "mouse-to-parent";
inline constexpr const char* kNbColumn = "nb-column";
}  // namespace Attributes
}  // namespace MatrixLine

// ModuleManager
namespace ModuleManager
{
namespace Attributes
{
// The same text as in Stomps, kept as a literal here.
inline constexpr const char* kEmptyIndex = "empty-index";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kModuleChanged = "ModuleChanged";
}  // namespace Signals
}  // namespace ModuleManager

// ParamEQ
namespace ParamEQ
{
namespace Attributes
{
// The first seven keys of this group are repeated in DeprecatedParamEQ with the same texts; only
// "inverted-q" is not.
inline constexpr const char* kColor = "color";
inline constexpr const char* kPointSize = "point-size";
// Capital B, as in the meter key "display-dB"; Spectrum writes its line key as
// "db-lines-interval", in lower case.
inline constexpr const char* kDBLines = "dB-lines";
inline constexpr const char* kFreqLines = "freq-lines";
inline constexpr const char* kDrawGrid = "draw-grid";
inline constexpr const char* kDrawGlow = "draw-glow";
inline constexpr const char* kPinImage = "pin-image";
inline constexpr const char* kInvertedQ = "inverted-q";
}  // namespace Attributes
}  // namespace ParamEQ

// DeprecatedParamEQ
namespace DeprecatedParamEQ
{
namespace Attributes
{
// Seven texts equal those of ParamEQ, and this family adds the frequency limits and four numbered
// pairs. Nothing links the two sets, so a rename has to be decided for each.
inline constexpr const char* kColor = "color";
inline constexpr const char* kPointSize = "point-size";
inline constexpr const char* kMinFreq = "min-freq";
inline constexpr const char* kMaxFreq = "max-freq";
inline constexpr const char* kDBLines = "dB-lines";
inline constexpr const char* kFreqLines = "freq-lines";
inline constexpr const char* kDrawGrid = "draw-grid";
inline constexpr const char* kDrawGlow = "draw-glow";
inline constexpr const char* kPinImage = "pin-image";
// The number follows without a hyphen, unlike "min-freq" above. The keys run in pairs from 1 to 4,
// so they can be built as "min" or "max" plus the number.
inline constexpr const char* kMin1 = "min1";
inline constexpr const char* kMax1 = "max1";
inline constexpr const char* kMin2 = "min2";
inline constexpr const char* kMax2 = "max2";
inline constexpr const char* kMin3 = "min3";
inline constexpr const char* kMax3 = "max3";
inline constexpr const char* kMin4 = "min4";
inline constexpr const char* kMax4 = "max4";
}  // namespace Attributes
}  // namespace DeprecatedParamEQ

// ReverbScreen
namespace ReverbScreen
{
namespace Attributes
{
inline constexpr const char* kColor = "color";
}  // namespace Attributes
}  // namespace ReverbScreen

// VocalFilterComponentXY, XYParameterPinTimer
namespace VocalFilterComponentXY
{
namespace Attributes
{
// Written as one lower-case word without separators, while the next key has a hyphen and its unit,
// milliseconds.
inline constexpr const char* kInitcurrentxy = "initcurrentxy";
inline constexpr const char* kTimeMs = "time-ms";
}  // namespace Attributes
}  // namespace VocalFilterComponentXY

// VoiceModulator
namespace VoiceModulator
{
namespace Attributes
{
// The same text as in SCList and CopyIcon, each with its own literal.
inline constexpr const char* kActiveColor = "active-color";
}  // namespace Attributes
}  // namespace VoiceModulator

// ModulableButton
namespace ModulableButton
{
namespace Attributes
{
inline constexpr const char* kModColor = "mod-color";
// Two images for the assigned state, on and off; the group has no keys here for the state without
// an assignment.
inline constexpr const char* kImgAssignedOn = "img-assigned-on";
inline constexpr const char* kImgAssignedOff = "img-assigned-off";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kHasModulation = "HasModulation";
}  // namespace Signals
}  // namespace ModulableButton

// MultiBandEQ
namespace MultiBandEQ
{
namespace Attributes
{
// Lower case, while the names in the lists below are capitalised; "Band" of CircularBandsViewer is
// another text again.
inline constexpr const char* kBand = "band";
inline constexpr const char* kType = "type";
inline constexpr const char* kGridColor = "grid-color";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kSetPointsColor = "SetPointsColor";
}  // namespace Slots
// "Freq" at 0, "Gain" at 1, "Q" at 2 and "Active" at 3: four names in a fixed order that code
// using positions must follow.
inline constexpr std::array<const char*, 4> kNameList = {"Freq", "Gain", "Q", "Active"};
// One entry, still held as an array, so it can be walked in the same way as the four-name list
// beside it.
inline constexpr std::array<const char*, 1> kNameList2 = {"EditedBand"};
}  // namespace MultiBandEQ

// CombFilterScreen, MultiModeBiquadScreen
namespace CombFilterScreen
{
namespace Attributes
{
inline constexpr const char* kWithQ = "with-q";
inline constexpr const char* kDrawShadows = "draw-shadows";
inline constexpr const char* kDrawGlow = "draw-glow";
// ResizableCornerComponent has a key with the same text; only the namespace tells which set of
// values applies.
inline constexpr const char* kMode = "mode";
}  // namespace Attributes
}  // namespace CombFilterScreen

// LfoShapeScreen
namespace LfoShapeScreen
{
namespace Attributes
{
// Not equal to "Unipolar" in the list below, which has a capital letter.
inline constexpr const char* kUnipolar = "unipolar";
inline constexpr const char* kDrawAlpha = "draw-alpha";
inline constexpr const char* kDrawGlow = "draw-glow";
inline constexpr const char* kFadeColor = "fade-color";
inline constexpr const char* kLineThickness = "line-thickness";
// Plural and without an inner capital, unlike "WaveForm" in WaveformDisplay.
inline constexpr const char* kWaveforms = "waveforms";
}  // namespace Attributes
namespace Slots
{
// Showing and hiding the fade curve are two slots instead of one with a flag.
inline constexpr const char* kDisplayFadeCurve = "DisplayFadeCurve";
inline constexpr const char* kHideFadeCurve = "HideFadeCurve";
}  // namespace Slots
// The edit forms of the first two names follow two places later: "Shape" at 0 and "ShapeEdit" at
// 2, "Symmetry" at 1 and "SymmetryEdit" at 3. An entry inserted among them breaks that distance.
inline constexpr std::array<const char*, 12> kNameList = {"Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar", "Phase", "Setting", "Smooth", "KeyTrack", "Fade", "PhaseFeedback", "ValueFeedback"};
// "SampleAndHold" stands at index 3, between the square and the two slopes, so the last wave names
// have indexes 4 and 5. Keep the order if an index is ever stored.
inline constexpr std::array<const char*, 6> kNameList2 = {"Sine", "Triangle", "Square", "SampleAndHold", "Saw", "Ramp"};
}  // namespace LfoShapeScreen

// TutoFocusComponent, TutoZoneSelection
namespace TutoFocusComponent
{
namespace Attributes
{
// The slot "ViewportScrolled" starts with the same word but with a capital letter.
inline constexpr const char* kViewport = "viewport";
inline constexpr const char* kFocusColor = "focus-color";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kViewportScrolled = "ViewportScrolled";
}  // namespace Slots
namespace Other
{
// Two names with spaces and capitals, kept in Other because they are neither attributes nor slots
// of this family.
inline constexpr const char* kRoutingHelp = "Routing Help";
inline constexpr const char* kUnknownHost = "Unknown Host";
}  // namespace Other
}  // namespace TutoFocusComponent


}  // namespace Quarvin::JuceQuarvinLib::Names
