/*
 * Pins the texts of the interface files to compile-time constants, so a misspelt constant in C++
 * stops the build, where a misspelt literal would merely match nothing at run time. Each family is
 * a namespace split by role, and the tables hold no code and no mutable state. Shared comes first
 * because its constants initialise entries of Button, Combobox, Slider and MessagePopup, which
 * then hold the same pointer. The values are plain const char*, so == between two of them compares
 * addresses; comparing text needs strcmp or a string_view. Attributes and keywords are lower case,
 * while signals, slots and component names are capitalised words.
 */
#pragma once
// The names by which the interface files address the basic widgets and
// dialogs: attributes, signals, slots, keyword values and component names,
// one table per family. Names match byte for byte (case included); the same
// text in two families is two independent names. The "Shared" names are one
// constant for the whole program, used by the families that list them.

#include <array>

namespace Quarvin::JuceQuarvinLib::Names
{

namespace Shared
{
// inline gives each constant one address across the translation units that include this header;
// without it a namespace-scope constexpr has internal linkage and one copy per unit. The literals
// have static storage, so a pointer taken from here may be kept for the whole run.
inline constexpr const char* kImgOff = "img-off";
inline constexpr const char* kImgHoverOff = "img-hover-off";
inline constexpr const char* kTextColorActive = "text-color-active";
inline constexpr const char* kTextColorHover = "text-color-hover";
// Both Button and Combobox are initialised from this constant, so a new text here renames the
// attribute in the two families at once. A family that spells its text as its own literal has to
// be edited separately.
inline constexpr const char* kBgActiveColor = "bg-active-color";
inline constexpr const char* kIsIcon = "is-icon";
// A slot name among attribute names. It is a separate string from text-color-active, so renaming
// either one leaves the other unchanged.
inline constexpr const char* kSetTextColorActive = "SetTextColorActive";
inline constexpr const char* kDisplayOrder = "display-order";
inline constexpr const char* kSubmenu = "submenu";
inline constexpr const char* kImage = "image";
inline constexpr const char* kMessagePopup = "MessagePopup";
}  // namespace Shared

// ATopLevelComponent
namespace ATopLevelComponent
{
namespace Attributes
{
// ComboboxCustom repeats this text as a literal of its own. Neither comes from Shared, so a rename
// here must be made there too if one spelling is to serve both.
inline constexpr const char* kCloseOnClick = "close-on-click";
inline constexpr const char* kCloseOnEscape = "close-on-escape";
// QuarvinDialog also lists this text, but darkening-color appears in this family alone.
inline constexpr const char* kDarkeningParent = "darkening-parent";
inline constexpr const char* kCenterOnOpening = "center-on-opening";
inline constexpr const char* kDarkeningColor = "darkening-color";
}  // namespace Attributes
}  // namespace ATopLevelComponent

// AWindow
namespace AWindow
{
namespace Attributes
{
// The same constant name and text occur in QuarvinDialog and OkCancelDialog. Pulling two of these
// Attributes namespaces into one scope with using directives makes an unqualified kWindowTitle
// ambiguous, so keep the family in front of it.
inline constexpr const char* kWindowTitle = "window-title";
inline constexpr const char* kTitleHeight = "title-height";
inline constexpr const char* kShowCloseButton = "show-close-button";
inline constexpr const char* kTitleBgColor = "title-bg-color";
inline constexpr const char* kTitleTextColor = "title-text-color";
inline constexpr const char* kTitleSeparatorColor = "title-separator-color";
inline constexpr const char* kTitleTextX = "title-text-x";
inline constexpr const char* kCloseButtonHoverColor = "close-button-hover-color";
inline constexpr const char* kCloseButtonSize = "close-button-size";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kCloseOrOpenCloseButton = "CloseOrOpenCloseButton";
}  // namespace Slots
}  // namespace AWindow

// QuarvinDialog
namespace QuarvinDialog
{
namespace Attributes
{
inline constexpr const char* kWindowTitle = "window-title";
inline constexpr const char* kPaddingW = "padding-w";
inline constexpr const char* kEditLength = "edit-length";
inline constexpr const char* kModal = "modal";
inline constexpr const char* kDarkeningParent = "darkening-parent";
}  // namespace Attributes
namespace Signals
{
// The word order is Button, Close, where AWindow's slot ends in CloseButton. Under exact matching
// the two orders are different names.
inline constexpr const char* kButtonClosePressed = "ButtonClosePressed";
}  // namespace Signals
}  // namespace QuarvinDialog

// MessagePopup
namespace MessagePopup
{
namespace ComponentNames
{
// The Shared qualifier is required. A variable is already in scope inside its own initialiser, so
// an unqualified kMessagePopup would refer to itself and not be a constant expression.
inline constexpr const char* kMessagePopup = Shared::kMessagePopup;
}  // namespace ComponentNames
}  // namespace MessagePopup

// OkCancelDialog
namespace OkCancelDialog
{
namespace Attributes
{
inline constexpr const char* kWindowTitle = "window-title";
inline constexpr const char* kLabel = "label";
}  // namespace Attributes
namespace Signals
{
// The table has a signal name for the OK side only; there is no constant for a cancel signal to
// bind to.
inline constexpr const char* kOkPressed = "OkPressed";
}  // namespace Signals
}  // namespace OkCancelDialog

// SampleMissingPopup
namespace SampleMissingPopup
{
namespace Attributes
{
// The one attribute of this family without the sample- prefix, so a search by that prefix misses
// it.
inline constexpr const char* kCopyNoRelocate = "copy-no-relocate";
inline constexpr const char* kSampleBgColor = "sample-bg-color";
inline constexpr const char* kSampleFont = "sample-font";
inline constexpr const char* kSampleTextColor = "sample-text-color";
// Both textbox and fontsize are written as single words. A version with more hyphens, such as
// sample-text-box-font-size, would be another name.
inline constexpr const char* kSampleTextboxFontsize = "sample-textbox-fontsize";
inline constexpr const char* kSampleButtonHover = "sample-button-hover";
inline constexpr const char* kSampleButtonFontsize = "sample-button-fontsize";
}  // namespace Attributes
namespace ComponentNames
{
inline constexpr const char* kSampleMissingPopup = "SampleMissingPopup";
}  // namespace ComponentNames
}  // namespace SampleMissingPopup

// Button
namespace Button
{
namespace Attributes
{
inline constexpr const char* kImgPath = "img-path";
inline constexpr const char* kNoHoverImg = "no-hover-img";
// On and off, plain and hovered, give four image names: img-on, img-off, img-hover-on and
// img-hover-off. The hover part precedes the state, so img-on-hover matches nothing. The two off
// names come from Shared, the two on names are local literals.
inline constexpr const char* kImgOn = "img-on";
inline constexpr const char* kImgOff = Shared::kImgOff;
inline constexpr const char* kImgDisable = "img-disable";
inline constexpr const char* kImgHoverOn = "img-hover-on";
inline constexpr const char* kImgHoverOff = Shared::kImgHoverOff;
inline constexpr const char* kMonostable = "monostable";
// One unbroken word, unlike the hyphenated names around it. Inserting hyphens would change the
// name, and interface files with the present spelling would stop matching.
inline constexpr const char* kIstrigonmousedown = "istrigonmousedown";
// This and left-click-only are two independent names. The table does not make them exclusive, so
// the code that reads them has to decide what both together mean.
inline constexpr const char* kRightClickOnly = "right-click-only";
inline constexpr const char* kLeftClickOnly = "left-click-only";
inline constexpr const char* kTextColorActive = Shared::kTextColorActive;
inline constexpr const char* kTextActive = "text-active";
inline constexpr const char* kTextColorHover = Shared::kTextColorHover;
// The place of the state word varies: it comes last in text-color-active but before color in
// bg-active-color and border-active-color. Look the spelling up here instead of deriving it from a
// neighbour.
inline constexpr const char* kBgActiveColor = Shared::kBgActiveColor;
inline constexpr const char* kBorderHoverColor = "border-hover-color";
inline constexpr const char* kBorderActiveColor = "border-active-color";
inline constexpr const char* kHoverActiveColor = "hover-active-color";
inline constexpr const char* kTextGlowActive = "text-glow-active";
inline constexpr const char* kInnerShadowActive = "inner-shadow-active";
inline constexpr const char* kIsIcon = Shared::kIsIcon;
// This text is also the beginning of icon-text-active, just as icon-margin begins
// icon-margin-before and icon-margin-after. A lookup has to compare whole names, since a prefix
// test would confuse them.
inline constexpr const char* kIconText = "icon-text";
inline constexpr const char* kIconTextActive = "icon-text-active";
inline constexpr const char* kIconFont = "icon-font";
inline constexpr const char* kIconFontsize = "icon-fontsize";
inline constexpr const char* kIconMargin = "icon-margin";
inline constexpr const char* kIconMarginBefore = "icon-margin-before";
inline constexpr const char* kIconMarginAfter = "icon-margin-after";
inline constexpr const char* kIconRotation = "icon-rotation";
// Like is-icon and text-before-icon, this does not start with icon-, so code that gathers the icon
// attributes by that prefix would leave these three out.
inline constexpr const char* kVerticalIcon = "vertical-icon";
inline constexpr const char* kTextBeforeIcon = "text-before-icon";
inline constexpr const char* kIconX = "icon-x";
inline constexpr const char* kIconY = "icon-y";
inline constexpr const char* kIconW = "icon-w";
inline constexpr const char* kIconH = "icon-h";
}  // namespace Attributes
namespace Signals
{
// ToggleStateChanged begins ToggleStateChangedInverted, and ToggleStatus begins
// ToggleStatusInverted. Each pair is two separate signals, so connecting to one does not connect
// to the other.
inline constexpr const char* kToggleStateChanged = "ToggleStateChanged";
inline constexpr const char* kToggleStateChangedInverted = "ToggleStateChangedInverted";
inline constexpr const char* kToggleOn = "ToggleOn";
inline constexpr const char* kToggleOff = "ToggleOff";
inline constexpr const char* kToggleStatus = "ToggleStatus";
inline constexpr const char* kToggleStatusInverted = "ToggleStatusInverted";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kChangeToggleState = "ChangeToggleState";
// The ending is Reversed here, Inverted in the signals, and the slot below that flips the state
// starts with Inverse. A name built by appending one fixed word would miss some of them.
inline constexpr const char* kChangeToggleStateReversed = "ChangeToggleStateReversed";
inline constexpr const char* kChangeToggleStateBasedOnMiddle = "ChangeToggleStateBasedOnMiddle";
inline constexpr const char* kSwitchOn = "SwitchOn";
inline constexpr const char* kSwitchOff = "SwitchOff";
inline constexpr const char* kInverseToggleState = "InverseToggleState";
// From here four setters come in Inactive and Active pairs: text, text colour, background colour
// and border colour. The attribute table has no name ending in inactive, so the Inactive slots
// have no attribute of matching wording.
inline constexpr const char* kSetTextInactive = "SetTextInactive";
inline constexpr const char* kSetTextActive = "SetTextActive";
inline constexpr const char* kSetTextColorInactive = "SetTextColorInactive";
inline constexpr const char* kSetTextColorActive = Shared::kSetTextColorActive;
// Slots spell Background in full where the attribute is bg-active-color. Slot names therefore
// cannot be produced from attribute names by changing case and dropping hyphens.
inline constexpr const char* kSetBackgroundColorInactive = "SetBackgroundColorInactive";
inline constexpr const char* kSetBackgroundColorActive = "SetBackgroundColorActive";
inline constexpr const char* kSetBorderColorInactive = "SetBorderColorInactive";
inline constexpr const char* kSetBorderColorActive = "SetBorderColorActive";
inline constexpr const char* kSetIconText = "SetIconText";
inline constexpr const char* kDisplayHoverImage = "DisplayHoverImage";
}  // namespace Slots
}  // namespace Button

// ButtonControlled
namespace ButtonControlled
{
namespace Attributes
{
// Slider has the same text as a separate literal. The ms is part of the matched name, so it cannot
// be dropped as if it were only a unit note.
inline constexpr const char* kAutomaticResetMs = "automatic-reset-ms";
inline constexpr const char* kInvert = "invert";
// Two states times two forms give four names. The word discrete goes in front of value, as in
// state-on-discrete-value.
inline constexpr const char* kStateOnValue = "state-on-value";
inline constexpr const char* kStateOnDiscreteValue = "state-on-discrete-value";
inline constexpr const char* kStateOffValue = "state-off-value";
inline constexpr const char* kStateOffDiscreteValue = "state-off-discrete-value";
inline constexpr const char* kMidiOnly = "midi-only";
}  // namespace Attributes
}  // namespace ButtonControlled

// CircularButton
namespace CircularButton
{
namespace Attributes
{
inline constexpr const char* kStep = "step";
inline constexpr const char* kWrap = "wrap";
}  // namespace Attributes
}  // namespace CircularButton

// Combobox
namespace Combobox
{
namespace Attributes
{
inline constexpr const char* kNbCharMax = "nb-char-max";
// Also the beginning of header-name, which is a separate attribute; compare the full text.
inline constexpr const char* kHeader = "header";
inline constexpr const char* kHeaderName = "header-name";
inline constexpr const char* kDisplayOrder = Shared::kDisplayOrder;
inline constexpr const char* kExcludeElements = "exclude-elements";
inline constexpr const char* kDisableElements = "disable-elements";
// This one is a participle, while its neighbours are the imperatives exclude-elements and
// disable-elements. A text of rename-elements would match nothing.
inline constexpr const char* kRenamedElements = "renamed-elements";
inline constexpr const char* kShowPopup = "show-popup";
inline constexpr const char* kUsesIcon = "uses-icon";
inline constexpr const char* kBgActiveColor = Shared::kBgActiveColor;
inline constexpr const char* kDefaultText = "default-text";
inline constexpr const char* kTextDisplayed = "text-displayed";
inline constexpr const char* kItemHeight = "item-height";
inline constexpr const char* kDisplayDropDown = "display-drop-down";
inline constexpr const char* kDropDownColor = "drop-down-color";
inline constexpr const char* kDropDownFont = "drop-down-font";
inline constexpr const char* kDropDownSize = "drop-down-size";
inline constexpr const char* kUpdateSelectedText = "update-selected-text";
inline constexpr const char* kForceNotifyParam = "force-notify-param";
// Here dropdown is one word, but the other names of this family write drop-down with a hyphen.
inline constexpr const char* kCustomDropdownIcon = "custom-dropdown-icon";
inline constexpr const char* kResponsiveDropDown = "responsive-drop-down";
inline constexpr const char* kSubmenu = Shared::kSubmenu;
}  // namespace Attributes
namespace Signals
{
// The signal SwitchIdx and the slot SwitchToIdx differ by a single To. Both constants are const
// char*, so exchanging them compiles and fails only when the name is looked up.
inline constexpr const char* kSwitchIdx = "SwitchIdx";
inline constexpr const char* kClickOnItem = "ClickOnItem";
inline constexpr const char* kClickOnItemString = "ClickOnItemString";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSwitchToIdx = "SwitchToIdx";
inline constexpr const char* kSetNextItem = "SetNextItem";
inline constexpr const char* kSetPreviousItem = "SetPreviousItem";
inline constexpr const char* kSetItemDisabled = "SetItemDisabled";
// Item stays singular after All, so SetAllItemsDisabled is not this slot.
inline constexpr const char* kSetAllItemDisabled = "SetAllItemDisabled";
inline constexpr const char* kSetItemText = "SetItemText";
inline constexpr const char* kOpenDropDown = "OpenDropDown";
}  // namespace Slots
}  // namespace Combobox

// ComboboxCustom
namespace ComboboxCustom
{
namespace Attributes
{
inline constexpr const char* kCustomComp = "custom-comp";
inline constexpr const char* kChangeCompPos = "change-comp-pos";
// Combobox has a slot constant also called kSetItemText, but its text is SetItemText. This one is
// an attribute with the text set-item-text, so taking the constant from the wrong family still
// compiles and then matches nothing.
inline constexpr const char* kSetItemText = "set-item-text";
inline constexpr const char* kCustomCompText = "custom-comp-text";
// The names with -rel extend custom-comp-x and custom-comp-y, which are separate attributes listed
// below. An element may carry both forms, and this table sets no precedence between them.
inline constexpr const char* kCustomCompXRel = "custom-comp-x-rel";
inline constexpr const char* kCustomCompYRel = "custom-comp-y-rel";
inline constexpr const char* kCustomCompX = "custom-comp-x";
inline constexpr const char* kCustomCompY = "custom-comp-y";
inline constexpr const char* kCustomCompPlacement = "custom-comp-placement";
inline constexpr const char* kPaddingAroundComp = "padding-around-comp";
inline constexpr const char* kCloseOnClick = "close-on-click";
inline constexpr const char* kCloseOnDoubleClick = "close-on-double-click";
inline constexpr const char* kCloseTimer = "close-timer";
}  // namespace Attributes
namespace Slots
{
inline constexpr const char* kOpenCustomComp = "OpenCustomComp";
inline constexpr const char* kCloseCustomComp = "CloseCustomComp";
}  // namespace Slots
}  // namespace ComboboxCustom

// TextBox, TextBoxControlled
namespace TextBox
{
namespace Attributes
{
inline constexpr const char* kPasswordChar = "password-char";
inline constexpr const char* kEditable = "editable";
inline constexpr const char* kShowScrollbar = "show-scrollbar";
inline constexpr const char* kHighlightColor = "highlight-color";
inline constexpr const char* kHighlightedTextColor = "highlighted-text-color";
inline constexpr const char* kFocusedBorderColor = "focused-border-color";
inline constexpr const char* kDataType = "data-type";
inline constexpr const char* kMultiline = "multiline";
inline constexpr const char* kReturnStartsNewLine = "return-starts-new-line";
inline constexpr const char* kImmediateTextUpdate = "immediate-text-update";
inline constexpr const char* kMaxLength = "max-length";
inline constexpr const char* kEmptyText = "empty-text";
// Slider's similar attribute is discrete-value-offset; the two texts are not interchangeable.
inline constexpr const char* kDiscreteOffset = "discrete-offset";
inline constexpr const char* kEllipsize = "ellipsize";
inline constexpr const char* kHideEditorIfNotFocused = "hide-editor-if-not-focused";
// Written without an apostrophe, which is part of the exact match.
inline constexpr const char* kDontEditOnSimpleClick = "dont-edit-on-simple-click";
inline constexpr const char* kFitToText = "fit-to-text";
}  // namespace Attributes
namespace Keywords
{
// The texts of this group are values, not names of attributes. Since limited-string ends in
// string, a search for a substring cannot tell the two apart.
inline constexpr const char* kDec = "dec";
inline constexpr const char* kHex = "hex";
inline constexpr const char* kString = "string";
inline constexpr const char* kFilename = "filename";
inline constexpr const char* kLimitedString = "limited-string";
}  // namespace Keywords
namespace Signals
{
inline constexpr const char* kReturnKeyPressed = "ReturnKeyPressed";
inline constexpr const char* kEscapeKeyPressed = "EscapeKeyPressed";
inline constexpr const char* kTextValidatedSuccessfully = "TextValidatedSuccessfully";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kSetTextBoxText = "SetTextBoxText";
inline constexpr const char* kSetEditable = "SetEditable";
inline constexpr const char* kOpenEditor = "OpenEditor";
}  // namespace Slots
}  // namespace TextBox

// FileNavigator
namespace FileNavigator
{
namespace Attributes
{
inline constexpr const char* kWildcard = "wildcard";
inline constexpr const char* kFileNavigatorTitle = "file-navigator-title";
// Multifile is one lower-case word here, but the signals and slots write MultiFile with a capital
// F.
inline constexpr const char* kMultifileNavigatorTitle = "multifile-navigator-title";
inline constexpr const char* kFolderNavigatorTitle = "folder-navigator-title";
inline constexpr const char* kDefaultPath = "default-path";
inline constexpr const char* kSelectorName = "selector-name";
}  // namespace Attributes
namespace Signals
{
inline constexpr const char* kFileChanged = "FileChanged";
// The chosen file's name, without its folder: what a label shows.
inline constexpr const char* kFileNameChanged = "FileNameChanged";
inline constexpr const char* kMultiFileChanged = "MultiFileChanged";
inline constexpr const char* kFolderChanged = "FolderChanged";
// A separate signal whose text begins with FileChanged. Whole-name comparison is what keeps it
// apart from kFileChanged.
inline constexpr const char* kFileChangedVoid = "FileChangedVoid";
}  // namespace Signals
namespace Slots
{
inline constexpr const char* kOpenFileBrowser = "OpenFileBrowser";
inline constexpr const char* kOpenMultiFileBrowser = "OpenMultiFileBrowser";
inline constexpr const char* kOpenFolderBrowser = "OpenFolderBrowser";
inline constexpr const char* kUseDefaultPath = "UseDefaultPath";
}  // namespace Slots
}  // namespace FileNavigator

// Slider, DoubleSlider
namespace Slider
{
namespace Attributes
{
inline constexpr const char* kAutomaticResetMs = "automatic-reset-ms";
inline constexpr const char* kStyle = "style";
inline constexpr const char* kStyleReverse = "style-reverse";
inline constexpr const char* kFaderCursorSize = "fader-cursor-size";
// Taken from Shared, whereas image-nb right below is a local literal that merely starts with the
// same word.
inline constexpr const char* kImage = Shared::kImage;
inline constexpr const char* kImageNb = "image-nb";
inline constexpr const char* kDiscreteValueOffset = "discrete-value-offset";
inline constexpr const char* kFineTune = "fine-tune";
inline constexpr const char* kCircular = "circular";
inline constexpr const char* kShowGhost = "show-ghost";
inline constexpr const char* kInnerWidth = "inner-width";
inline constexpr const char* kShiftPx = "shift-px";
inline constexpr const char* kFollowMouse = "follow-mouse";
inline constexpr const char* kUnboundedDrag = "unbounded-drag";
inline constexpr const char* kMapping = "mapping";
inline constexpr const char* kMappingMin = "mapping-min";
inline constexpr const char* kMappingMax = "mapping-max";
inline constexpr const char* kMappingPrecision = "mapping-precision";
// The ending finetune has no hyphen, although the attribute fine-tune above has one.
inline constexpr const char* kMappingPrecisionFinetune = "mapping-precision-finetune";
inline constexpr const char* kOrigin = "origin";
inline constexpr const char* kFocusedBgColor = "focused-bg-color";
// TextBox has this text too, as an independent literal; focused-bg-color above belongs to this
// family alone.
inline constexpr const char* kFocusedBorderColor = "focused-border-color";
inline constexpr const char* kTypeValue = "type-value";
inline constexpr const char* kCroppingMin = "cropping-min";
inline constexpr const char* kCroppingMax = "cropping-max";
}  // namespace Attributes
namespace Slots
{
// Distinct from the attribute style-reverse: this is a slot name, and neither text is derived from
// the other.
inline constexpr const char* kReverse = "Reverse";
inline constexpr const char* kSetNbDiscretizationSteps = "SetNbDiscretizationSteps";
inline constexpr const char* kSetImage = "SetImage";
}  // namespace Slots
}  // namespace Slider


}  // namespace Quarvin::JuceQuarvinLib::Names
