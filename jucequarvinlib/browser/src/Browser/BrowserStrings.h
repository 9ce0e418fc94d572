/*
 * Gives one spelling to each text that several parts of the browser must agree on. Most constants
 * are inline constexpr pointers or arrays, which need no start-up code and can be used in other
 * initialisers; the strings and maps marked extern are built in BrowserStrings.cpp from the values
 * here. A constant does not connect anything by itself: a signal or slot exists once a component
 * registers the same text. Compare the values as text, since comparing two pointers compares
 * addresses. The nested namespaces let owners reuse a name, as Filter and Search do with IsEmpty.
 */
#pragma once
// The preset browser's vocabulary: the characters its text fields accept,
// the messages of the preset checks, and the names of the signals, slots,
// XML attributes, preference keys, SQL texts and playlist files that its
// widgets, controllers and database code share. Everything here is a
// read-only constant, ready before any widget exists and safe to read from
// any thread. Two constants with the same text are kept apart on purpose:
// they belong to different owners.

#include <array>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib::BrowserStrings
{

// ---- character sets of the text fields
// Names and searches: letters, digits and ._- (){}[]&' (74 characters).
inline constexpr const char* AllowedTextCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// Appended to the above for free-text fields (comments).
inline constexpr const char* ExtraFreeTextCharacters = ",;:!?=<>#/\\\"";
// The two joined, as the free-text fields take them.
extern const std::string FreeTextCharacters;

// ---- the messages of the preset checks, by check code (0 to 36, no 31)
extern const std::map<int, std::string> PresetValidationMessages;
// The message of a code; empty for a code without one.
std::string PresetValidationMessage(int code);

// ---- the preset toolbar
namespace Toolbar
{
inline constexpr const char* LoadAnyPreset = "LoadAnyPreset";
inline constexpr const char* LoadPresetFromPlaylist = "LoadPresetFromPlaylist";
// This text is also the beginning of LoadPresetFromPlaylist and LoadPresetMulti, so a name has to
// be compared whole and never by its first letters.
inline constexpr const char* LoadPreset = "LoadPreset";
inline constexpr const char* LoadPresetMulti = "LoadPresetMulti";
inline constexpr const char* ChangeCurrentPresetName = "ChangeCurrentPresetName";
inline constexpr const char* ChangeCurrentPresetMultiName = "ChangeCurrentPresetMultiName";
inline constexpr const char* StartLoadPresetMulti = "StartLoadPresetMulti";
inline constexpr const char* StopLoadPresetMulti = "StopLoadPresetMulti";
inline constexpr const char* StartLoadPreset = "StartLoadPreset";
inline constexpr const char* StopLoadPreset = "StopLoadPreset";
inline constexpr const char* OpenAudioSettings = "OpenAudioSettings";
inline constexpr const char* OpenAbout = "OpenAbout";
inline constexpr const char* ImportSuccessful = "ImportSuccessful";
// SaveSlot below has the same text. Both sit in one namespace, so they need different identifiers,
// and which one to use depends on whether a signal or a slot is meant.
inline constexpr const char* SaveSignal = "Save";
inline constexpr const char* SaveDone = "SaveDone";
inline constexpr const char* TutoClicked = "TutoClicked";
inline constexpr const char* ZoomIn = "ZoomIn";
inline constexpr const char* ZoomOut = "ZoomOut";
inline constexpr const char* PresetLoadedAllDone = "PresetLoadedAllDone";
inline constexpr const char* DeletePreset = "DeletePreset";
inline constexpr const char* PresetAddedToPlaylist = "PresetAddedToPlaylist";
inline constexpr const char* IsStandalone = "IsStandalone";
inline constexpr const char* SetAudioSettingsEnabled = "SetAudioSettingsEnabled";
inline constexpr const char* ResultListChanged = "ResultListChanged";
inline constexpr const char* NewPresetToLoad = "NewPresetToLoad";
inline constexpr const char* ExportPack = "ExportPack";
inline constexpr const char* SaveSlot = "Save";
inline constexpr const char* SaveAs = "SaveAs";
inline constexpr const char* ConvertSingleToMulti = "ConvertSingleToMulti";
// The text starts with all of ConvertSingleToMulti, so a prefix test would take this conversion
// for the one that lacks the "without duplicating" part.
inline constexpr const char* ConvertSingleToMultiWithoutDuplicatingChild = "ConvertSingleToMultiWithoutDuplicatingChild";
inline constexpr const char* ConvertMultiToSingle = "ConvertMultiToSingle";
inline constexpr const char* PresetInfoMenuClicked = "PresetInfoMenuClicked";
// XML attributes of the toolbar and its simple variant.
inline constexpr const char* AttrExtension = "extension";
// Attributes are written in lower case with hyphens, unlike the camel-case signals and slots
// above. XML names are case-sensitive, so the text must equal the one in the interface description
// letter for letter.
inline constexpr const char* AttrInlineDelete = "inline-delete";
inline constexpr const char* AttrShowPlaylistIO = "show-playlist-io";
inline constexpr const char* AttrEnableSave = "enable-save";
inline constexpr const char* AttrSelectAfterImport = "select-after-import";
inline constexpr const char* AttrInstrumentsImgPath = "instruments-img-path";
inline constexpr const char* AttrPresetLoadDelay = "preset-load-delay";
} // namespace Toolbar

// ---- the preset browser panel's signals and slots
inline constexpr std::array<const char*, 32> PanelSignalsAndSlots = {
    "NewPresetToDisplay", "ResultListSelectionChanged", "ShowHideBanksPanel", "SetBankName", "SetBankImage",
    "CloseFilterPanels", "OpenGuiPageLibrary", "OpenGuiPageExplore", "ShowHideResultButton", "OpenSidePanelSettings",
    "CloseSidePanelSettings", "SetSelectedPreset", "ClearAllFilters", "UpdateSearchBar",
    "UpdateResultListToCurrentPreset", "SelectPackInBrowser", "SelectVariation", "ScrollToCurrentPresetOnResultList",
    "SetRandomPresetMode", "SwitchToFilterModePreset", "SetFavoriteMode", "SetRecentlyPlayedMode",
    "SetUserPresetsMode", "SetHomeMode", "SetExploreMode", "SetMyBanksMode", "SelectFirstPreset",
    "SetVariationsFilterVisible", "SetTypesFilterVisible", "SetCharacteristicsFilterVisible",
    "SetPacksFilterVisible", "SetDesignersFilterVisible"};

// ---- the editable button and the filter item
inline constexpr const char* AttrEditable = "editable";
inline constexpr const char* AttrRespectTextDisplay = "respect-text-display";

// ---- the preset information panel
namespace Info
{
// Info::Save and Info::SaveAs repeat texts of the Toolbar group. The namespace tells the reader
// whose name is meant; at run time the texts alone cannot.
inline constexpr const char* Save = "Save";
inline constexpr const char* SaveAs = "SaveAs";
inline constexpr const char* DisableEdit = "DisableEdit";
// Characteristics and tags each have a View and a Set name. The four differ only in those words,
// so choosing the wrong one still compiles and yields another valid name.
inline constexpr const char* AddOrRemoveCharacteristicsView = "AddOrRemoveCharacteristicsView";
inline constexpr const char* AddOrRemoveCharacteristicsSet = "AddOrRemoveCharacteristicsSet";
inline constexpr const char* AddOrRemoveTagsView = "AddOrRemoveTagsView";
inline constexpr const char* AddOrRemoveTagsSet = "AddOrRemoveTagsSet";
inline constexpr const char* UpdateInfo = "UpdateInfo";
inline constexpr const char* SaveChanges = "SaveChanges";
inline constexpr const char* SavePreset = "SavePreset";
// The arguments differ between the two events: a handler for this one takes a text and an int, one
// for delete-preset a single int.
inline constexpr const char* ComponentEvent = "component-event"; // (text, int)
inline constexpr const char* DeletePresetEvent = "delete-preset"; // (int)
// SavePopupEditableCharacteristics further down holds the same text for the save popup; renaming
// the attribute for both owners means changing both constants.
inline constexpr const char* AttrEditableCharacteristics = "editable-characteristics";
// What the fields show while two or more presets are selected.
inline constexpr const char* MultipleSelection = "Multiple Selection";
// The information of the selected presets; the caller appends the keys
// and the closing parenthesis.
inline constexpr const char* SelectPresetInfo =
    "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName,  pack AS pack_id, i.key_id AS iName, sd.name AS sdName, "
    "pi.type_v2 AS type_id, t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, pi.file_path AS pPath, "
    "pi.subtype_v2 AS subtype_id, st.name AS subtype_name FROM Preset_Id pi "
    "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (";
// The statement stops after its FROM clause and ends with a space, so a JOIN or WHERE can be
// appended directly. DISTINCT gives a tag name once even when joined rows repeat it.
inline constexpr const char* SelectTagNamesStart = "SELECT DISTINCT ta.name FROM Tags ta ";
} // namespace Info

// ---- the filter views
namespace Filter
{
inline constexpr const char* AddOrRemoveNames = "AddOrRemoveNames";
inline constexpr const char* SelectedNames = "SelectedNames";
inline constexpr const char* ElementClicked = "ElementClicked";
inline constexpr const char* LastAdditionalElementClicked = "LastAdditionalElementClicked";
inline constexpr const char* UpdateListenersColor = "UpdateListenersColor";
// Search::IsEmpty has the same text, so code that uses both groups should keep the namespace in
// front instead of importing them.
inline constexpr const char* IsEmpty = "IsEmpty";
inline constexpr const char* Reorganized = "Reorganized";
inline constexpr const char* ComponentChanged = "ComponentChanged";
inline constexpr const char* DisablePrevious = "DisablePrevious";
inline constexpr const char* DisableNext = "DisableNext";
inline constexpr const char* FillWithNames = "FillWithNames";
// This is the slot of the same text as the signal SelectedNames above; the suffix exists only in
// the identifier and is not part of the name.
inline constexpr const char* SelectedNamesSlot = "SelectedNames";
inline constexpr const char* ClearSelection = "ClearSelection";
inline constexpr const char* ScrollPrevious = "ScrollPrevious";
inline constexpr const char* ScrollNext = "ScrollNext";
inline constexpr const char* ShowAll = "ShowAll";
// The count is written by hand. A 48th entry without a higher count does not compile, but a
// removed entry with the count left at 47 compiles and leaves a null pointer at the end, which a
// loop over the array would then read.
inline constexpr std::array<const char*, 47> Attributes = {
    "elem-by-row", "max-rows", "padding", "bottom-padding", "text-color-hover", "text-color-active",
    "border-color-active", "not-matching", "item-active-color", "item-bg-color", "item-hover-color",
    "item-disable-color", "item-h", "multiple-selection", "multiple-selection-using-command", "enable-icon",
    "nb-char-before-ellipsize", "item-bg-img-on", "item-bg-img-off", "item-bg-img-on-hover",
    "item-bg-img-off-hover", "item-bg-img-disable", "title-text-color", "title-text-selected-color",
    "default-selected", "last-element", "last-element-name", "dynamic-width", "display-title-out-of-element",
    "title-bounds", "title-fontsize-ratio", "title-justification", "element-resize", "element-bounds",
    "image-path", "image-type", "separator", "separator-color", "cross", "highlight-alpha", "hover-panel",
    "close-on-click", "is-title-button", "adapt-to-children-width", "show", "obscure", "hide"};
// This attribute and the three image ones after it are not in the Attributes array, so a loop over
// that array does not reach them.
inline constexpr const char* AttrEditWidth = "edit-width";
inline constexpr const char* AttrImageHorizontalPadding = "image-horizontal-padding";
inline constexpr const char* AttrImageTopPadding = "image-top-padding";
inline constexpr const char* AttrImageCorner = "image-corner";
// The text begins with a small letter, unlike the other names of this group; a capital P would
// make it a different name.
inline constexpr const char* PackRename = "packRename";
inline constexpr const char* BankExportPack = "ExportPack";
} // namespace Filter

// ---- the live playlist
namespace LivePlaylist
{
// Some of these texts, such as "item-hover-color", also stand in Filter::Attributes. The lists are
// independent, and a change in one does not reach the other.
inline constexpr std::array<const char*, 6> ItemAttributes = {"item-text-color-active", "item-text-color-inactive",
                                                              "item-bg-color-active",   "item-hover-color",
                                                              "item-height",            "item-text-x-pos"};
// Positions 0 to 4 are the "changed" names and 5 to 8 the previous and next ones. Code that picks
// an entry by index depends on this order, so a new name belongs at the end, with the count
// raised.
inline constexpr std::array<const char*, 9> PanelNames = {
    "song-name-changed", "song-notes-changed", "preset-name-changed", "preset-comments-changed",
    "song-preset-name-changed", "previous-preset", "next-preset", "previous-song", "next-song"};
} // namespace LivePlaylist

// ---- the playlist editor and the playlist files
namespace Playlist
{
// The text differs from ResultList::RowPresetDrag, which lets a drag from the playlists be told
// apart from a drag of result rows.
inline constexpr const char* DragPresetsFromPlaylists = "DRAG_PRESETS_FROM_PLAYLISTS";
// The leading dot is part of the text, so it goes straight after a base name: "Set" becomes
// "Set.tqplaylist".
inline constexpr const char* ArchiveExtension = ".tqplaylist";
inline constexpr const char* AttrDraggingLineColor = "dragging-line-color";
inline constexpr const char* ItemDropped = "ItemDropped";
inline constexpr const char* PlaylistAdded = "PlaylistAdded";
inline constexpr const char* PlaylistNbChanged = "PlaylistNbChanged";
inline constexpr const char* DisplayPlaylistNotes = "DisplayPlaylistNotes";
inline constexpr const char* SetPlaylistNotesText = "SetPlaylistNotesText";
inline constexpr const char* SetPlaylistNotesLabel = "SetPlaylistNotesLabel";
inline constexpr const char* CreateNewPlaylist = "CreateNewPlaylist";
inline constexpr const char* DeleteCurrent = "DeleteCurrent";
inline constexpr const char* SetSelectedPlaylistNotes = "SetSelectedPlaylistNotes";
// The two folder names carry no separators; whoever builds a path has to add them. PlaylistFolder
// differs from XmlPlaylist below only in its capital letter, which matters on a case-sensitive
// file system.
inline constexpr const char* UserFolder = "User";
inline constexpr const char* PlaylistFolder = "Playlist";
// This and the next constant are whole file names with their extension, so nothing is to be
// appended as with ArchiveExtension.
inline constexpr const char* LegacyConcertFile = "plugin.concert.xml";
inline constexpr const char* LegacyPlaylistFile = "plugin.playlist.xml";
// Each "%" becomes a random small hexadecimal digit.
inline constexpr const char* UniqueNameTemplate = "%%%%%%%%%%";
inline constexpr const char* SampleExportSuffix = ".SampleExport";
// These six are names inside the playlist XML. Files already saved keep the old spelling, so a
// changed text would no longer match them.
inline constexpr const char* XmlPlaylist = "playlist";
inline constexpr const char* XmlSamples = "samples";
inline constexpr const char* XmlPreset = "preset";
inline constexpr const char* XmlPath = "path";
inline constexpr const char* XmlNotes = "notes";
inline constexpr const char* XmlName = "name";
} // namespace Playlist

// ---- the search bar and its result dialog
namespace Search
{
inline constexpr const char* SearchChanged = "SearchChanged";
// The text extends SearchChanged, and FilterValidatedVoid extends FilterValidated in the same way.
// They are separate names, so connecting to one does not connect to the other.
inline constexpr const char* SearchChangedString = "SearchChangedString";
inline constexpr const char* IsEmpty = "IsEmpty";
inline constexpr const char* ClearSearchBar = "ClearSearchBar";
inline constexpr const char* FilterValidatedVoid = "FilterValidatedVoid";
inline constexpr const char* FilterValidated = "FilterValidated";
inline constexpr const char* AttrRefreshDelay = "refresh-delay";
// The item attributes here share texts with other groups: "item-bg-color" is in Filter::Attributes
// and "item-text-color-active" in LivePlaylist::ItemAttributes. Each owner's copy has to be
// changed separately.
inline constexpr const char* AttrItemBgColor = "item-bg-color";
inline constexpr const char* AttrItemTextColor = "item-text-color";
inline constexpr const char* AttrItemTextColorActive = "item-text-color-active";
inline constexpr const char* AttrSearchResultWidth = "search-result-width";
inline constexpr const char* ResultDialogName = "SearchResultDialog";
// Section titles and the tables that fill them, in parallel.
inline constexpr std::array<const char*, 8> SectionTitles = {
    "Instrument", "Type", "Subtype", "Style", "Bank", "Store (Bank)", "Store (Preset)", "Designer"};
// Only the position ties a table to its title, as the words differ: index 3 pairs "Style" with
// Characteristics and index 4 pairs "Bank" with Packs. Insert into both arrays at the same index;
// the compiler checks each count but not the pairing.
inline constexpr std::array<const char*, 8> SectionTables = {
    "Variations", "Types_V2", "Subtypes_V2", "Characteristics", "Packs", "Purchasable_Packs",
    "Purchasable_Packs_Presets", "Sound_Designers"};
} // namespace Search

// ---- the preset drop target
namespace Drop
{
// DropPresetComponent registers this signal and the others of the group with literals of its own,
// so a text changed here must be changed there too. This one carries the preset's path and the
// slot number.
inline constexpr const char* SlotToLoad = "SlotToLoad";
inline constexpr const char* DragEnteredOnDragOnly = "DragEnteredOnDragOnly";
inline constexpr const char* DragEnter = "DragEnter";
inline constexpr const char* DragExit = "DragExit";
// The int is a flag: DropPresetComponent sends 1 when a drag enters and 0 when it leaves.
inline constexpr const char* DragIsOver = "DragIsOver";
inline constexpr const char* StartDraggingPreset = "StartDraggingPreset";
inline constexpr const char* AttrSlot = "slot";
// This attribute and the next are spelt with underscores, where the other groups use hyphens.
// DropPresetComponent::Create looks them up in exactly this form.
inline constexpr const char* AttrFgDragColor = "fg_drag_color";
inline constexpr const char* AttrDragOnly = "drag_only";
} // namespace Drop

// ---- the result list and its header
namespace ResultList
{
inline constexpr const char* NumSelectedText = "NumSelectedText";
inline constexpr const char* NumSelectedShowResultsText = "NumSelectedShowResultsText";
inline constexpr const char* AttrDisplayOnlyTwoColumns = "display-only-two-columns";
inline constexpr const char* RowPresetDrag = "ROW_PRESET_DRAG";
inline constexpr const char* StartDraggingPresetList = "StartDraggingPresetList";
inline constexpr const char* PresetDropped = "PresetDropped";
inline constexpr const char* OpenRecommendation = "OpenRecommendation";
// The text equals OpenRecommendation above; the prefix is needed because both constants live in
// the same namespace.
inline constexpr const char* HeaderOpenRecommendation = "OpenRecommendation";
inline constexpr const char* EscapePressed = "EscapePressed";
} // namespace ResultList

// ---- the save popup and the browser combobox
inline constexpr const char* PresetSavePopupName = "PresetSavePopup";
inline constexpr const char* SavePopupEditableCharacteristics = "editable-characteristics";
// The two slot names match the BrowserCombobox methods SetEllipsis and SetNoEllipsis.
inline constexpr const char* ComboSetEllipsis = "SetEllipsis";
inline constexpr const char* ComboSetNoEllipsis = "SetNoEllipsis";
inline constexpr const char* ComboAttrItemType = "item-type";

// ---- preference keys
inline constexpr const char* PrefSoundStorePacksViewedCount = "Pref_SoundStore_PacksViewedCount";
// A preference is found again by its key, so changing one of these texts leaves a user's stored
// value behind under the old key.
inline constexpr const char* PrefResultListColumn2Type = "Pref_presetbrowserresultlist_column2_type";
inline constexpr const char* PrefResultListFavorites = "Pref_presetbrowserresultlist_favorites";
inline constexpr const char* PrefResultListFeatured = "Pref_presetbrowserresultlist_featured";
inline constexpr const char* PrefWarnAboutPresetDuplication = "Pref_WarnAboutPresetDuplication";
// This key and the next lack the "Pref_" prefix of the others. The prefix is part of a key, so
// adding it for uniformity would address a different preference.
inline constexpr const char* PrefBypassPlaylistPresetAutosave = "BypassPlaylistPresetAutosave";
inline constexpr const char* PrefSoundDesignExportFolderPath = "SoundDesign_export_folder_path";

// ---- the database's set-up
inline constexpr const char* CountTables = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'";
inline constexpr const char* DBUpdate = "DBUpdate";
inline constexpr const char* UpdateCounter = "UpdateCounter";

// ---- easing curves of the layout animations
inline constexpr std::array<const char*, 31> EasingCurves = {
    "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart",
    "InOutQuart", "InQuint", "OutQuint", "InOutQuint", "SineEaseIn", "SineEaseOut", "SineEaseInOut",
    "CircularEaseIn", "CircularEaseOut", "CircularEaseInOut", "ExponentialEaseIn", "ExponentialEaseOut",
    "ExponentialEaseInOut", "ElasticEaseIn", "ElasticEaseOut", "ElasticEaseInOut", "BackEaseIn", "BackEaseOut",
    "BackEaseInOut", "BounceEaseIn", "BounceEaseOut", "BounceEaseInOut"};

// ---- tutorial text styles (their numbers are their positions) and switch states
inline constexpr std::array<const char*, 10> TutorialTextStyles = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle"};
// The keys run from 0 to 9. The map is const, so read it with find, or with at, which throws
// std::out_of_range for another number.
extern const std::map<int, std::string> TutorialStyleNames;
// Lookups need the exact lower-case text: "header2" gives 3, while "Header2" has no entry.
extern const std::map<std::string, int> TutorialStyleNumbers;
// Each style number maps to itself, so a lookup here tells whether a number is a valid style.
extern const std::map<int, int> TutorialStyleIdentity;
// The states are 1 and 2, so neither is zero. Compare with the constants: tested as a boolean,
// TutorialSwitchOff would count as true too.
inline constexpr int TutorialSwitchOn = 1;
inline constexpr int TutorialSwitchOff = 2;
// The two switch maps are each other's reverse but are written out separately in
// BrowserStrings.cpp, so a new state has to be added to both.
extern const std::map<int, std::string> TutorialSwitchNames;
extern const std::map<std::string, int> TutorialSwitchNumbers;

} // namespace Quarvin::JuceQuarvinLib::BrowserStrings
